#pragma once

namespace engine {
class World;
}

namespace game {

// Registers the templates of enemy soldier, bullets and their pools, gun models in the World's prefab registry.
void RegisterCombatPrefabs(engine::World& world);

}  // namespace game
