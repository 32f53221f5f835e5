#include "game/content/LevelPrefabs.h"

#include "engine/core/World.h"

namespace game {

void RegisterLevelPrefabs(engine::World& /*world*/) {}

}  // namespace game
