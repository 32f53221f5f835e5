#pragma once

namespace engine {
class World;
}

namespace game {

// Registers the templates of road pieces per theme, forks, decorations, curve markers, level template, effects in the World's prefab registry.
void RegisterLevelPrefabs(engine::World& world);

}  // namespace game
