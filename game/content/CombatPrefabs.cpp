#include "game/content/CombatPrefabs.h"

#include "engine/core/World.h"

namespace game {

void RegisterCombatPrefabs(engine::World& /*world*/) {}

}  // namespace game
