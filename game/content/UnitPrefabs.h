#pragma once

namespace engine {
class World;
}

namespace game {

// Registers the templates of soldier, neutral stick-man, gates, gun pick-ups, coin in the World's prefab registry.
void RegisterUnitPrefabs(engine::World& world);

}  // namespace game
