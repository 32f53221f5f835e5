#include "game/level/QB_LevelManager.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/storage/KeyValueStore.h"
#include "game/core/RunState.h"
#include "game/data/GSystem.h"
#include "game/data/UserData.h"
#include "game/tables/ConfigManager.h"
#include "game/level/EndGameTrigger.h"
#include "game/tables/MapsCollection.h"
#include "game/level/QB_LevelController.h"

namespace game {

void QB_LevelManager::Awake() { SceneSingleton::Awake(); }

// With no reader installed the flag counts as off, which makes CreateMap pass over bonus and boss
// rows.
bool QB_LevelManager::RemoteFlag(std::string_view key) const { return readRemoteFlag ? readRemoteFlag(key, false) : false; }

void QB_LevelManager::CreateMap(int level, int numberStart) {
  engine::World& world = GetWorld();
  engine::Logger& log = world.GetLog();
  auto* config = DUroreduvi::Config::ConfigManagerBase::Instance(world);
  const MapsCollection* maps = config != nullptr ? config->GetConfig<MapsCollection>() : nullptr;
  if (maps == nullptr || maps->records.empty()) {
    log.Error("QB_LevelManager: no level table; no level is built");
    return;
  }
  GSystem* system = GSystem::Instance(world);
  UserData* user = system != nullptr ? system->userData.get() : nullptr;

  // A saved level outside the table (a damaged or hand-edited save) would
  // otherwise build nothing on every run: it is brought back to the row it
  // plays, and the record keeps that number from here on.
  const int rows = static_cast<int>(maps->records.size());
  if (level < 1 || level > rows) {
    const int inTable = level < 1 ? 1 : maps->GetMapIndexLevelInListRecords(level);
    if (user != nullptr && user->LevelMap == level) {
      world.GetStore().ReportProblem("Saved level " + std::to_string(level) + " is outside the level table (1 to " +
                                     std::to_string(rows) + "); playing level " + std::to_string(inTable));
      user->LevelMap = inTable;
    }
    level = inTable;
  }

  const bool bonusOn = RemoteFlag("enableBonusLevel");
  const bool bossOn = RemoteFlag("enableBossLevel");
  const MapsData* row = nullptr;
  // A table whose every row is switched off would otherwise skip forever;
  // after one full pass over the table the row at hand is built anyway.
  const size_t attempts = maps->records.size();
  for (size_t tried = 0;; ++tried) {
    row = maps->GetMapMasterDataByLevelInGroup(level);
    if (row == nullptr) {
      log.Error("QB_LevelManager: no level row for level {}; no level is built", level);
      return;
    }
    const bool accepted = (bonusOn || !row->IsBonus()) && (bossOn || !row->IsBoss());
    if (accepted) break;
    if (tried + 1 >= attempts) {
      log.Error("QB_LevelManager: every level row is switched off; building level {}", level);
      break;
    }
    if (user != nullptr) {
      user->LevelMap += 1;
      level = user->LevelMap;
    } else {
      level += 1;
    }
  }
  mapMasterData = row;

  const engine::Prefab* prefab = world.GetPrefabs().Find(levelPrefab);
  if (prefab == nullptr) {
    log.Error("QB_LevelManager: no level template named \"{}\"", levelPrefab);
    return;
  }
  engine::Node& levelNode = world.Instantiate(*prefab, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), mapAnchor);
  currentMap = levelNode.GetComponent<QB_LevelController>();
  if (currentMap == nullptr) {
    log.Error("QB_LevelManager: the level template has no level controller");
    world.Destroy(levelNode);
    return;
  }
  // The scene holds one end trigger; each new level takes it over.
  if (currentMap->endGameTrigger == nullptr) currentMap->endGameTrigger = endGameTrigger;
  if (currentMap->endGameTrigger != nullptr) currentMap->endGameTrigger->Arm();
  currentMap->Init(row->GetMapData(numberStart, log));
}

void QB_LevelManager::NextLevel() {
  engine::World& world = GetWorld();
  auto* config = DUroreduvi::Config::ConfigManagerBase::Instance(world);
  const MapsCollection* maps = config != nullptr ? config->GetConfig<MapsCollection>() : nullptr;
  GSystem* system = GSystem::Instance(world);
  if (maps == nullptr || system == nullptr) {
    world.GetLog().Error("QB_LevelManager: NextLevel needs the level table and the player record");
    return;
  }
  // The advance sets the units' speed factor (faster once the groups loop).
  RunState* run = RunState::Find(world);
  float speedMultiplier = run != nullptr ? run->GetSpeedMultiplier() : 1.0f;
  maps->SetToNextLevel(*system, speedMultiplier);
  if (run != nullptr) run->SetSpeedMultiplier(speedMultiplier);
  system->SaveUserData();
}

void QB_LevelManager::ManualReset() {
  if (currentMap == nullptr) return;
  // The node is fetched while the pointer is still set, and the spawn routines are stopped while
  // the controller still exists. The pointer is cleared before the destroy, so later calls cannot
  // reach the dying level.
  engine::Node& node = currentMap->GetNode();
  currentMap->StopSpawnEnemy();
  currentMap = nullptr;
  // The node may already have been destroyed elsewhere; the check avoids destroying it twice.
  if (!node.IsDestroyed()) GetWorld().Destroy(node);
}

void QB_LevelManager::BarrelReset() {
  if (currentMap != nullptr) currentMap->ClearBarrel();
}

void QB_LevelManager::StopSpawnEnemy() {
  if (currentMap != nullptr) currentMap->StopSpawnEnemy();
}

}  // namespace game
