#include "game/content/UnitPrefabs.h"

#include "engine/core/World.h"

namespace game {

void RegisterUnitPrefabs(engine::World& /*world*/) {}

}  // namespace game
