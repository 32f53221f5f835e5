/*
 * Fills a World's prefab registry by calling each group's register function in turn, after the
 * game's layers exist.
 */
#include "game/content/GamePrefabs.h"

#include "game/content/CombatPrefabs.h"
#include "game/content/EnemyPrefabs.h"
#include "game/content/LevelPrefabs.h"
#include "game/content/TrapPrefabs.h"
#include "game/content/UnitPrefabs.h"
#include "game/core/GameLayers.h"

#include "engine/core/World.h"

namespace game {

void RegisterGamePrefabs(engine::World& world) {
  // The templates put their nodes on the game's layers.
  GameLayers::Register(world.GetLayers());
  // These calls only register templates; pools are created separately and must come later.
  RegisterUnitPrefabs(world);
  RegisterCombatPrefabs(world);
  RegisterEnemyPrefabs(world);
  RegisterLevelPrefabs(world);
  RegisterTrapPrefabs(world);
}

}  // namespace game
