#include "game/content/GamePrefabs.h"

#include "game/content/CombatPrefabs.h"
#include "game/content/EnemyPrefabs.h"
#include "game/content/LevelPrefabs.h"
#include "game/content/TrapPrefabs.h"
#include "game/content/UnitPrefabs.h"

namespace game {

void RegisterGamePrefabs(engine::World& world) {
  RegisterUnitPrefabs(world);
  RegisterCombatPrefabs(world);
  RegisterEnemyPrefabs(world);
  RegisterLevelPrefabs(world);
  RegisterTrapPrefabs(world);
}

}  // namespace game
