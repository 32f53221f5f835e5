#pragma once

#include "engine/core/SceneSingleton.h"

#include <functional>
#include <string>
#include <string_view>

namespace engine {
class Node;
}

namespace game {

class EndGameTrigger;
class QB_LevelController;
struct MapsData;

// Chooses the level row for the saved level number and builds the level
// object from the level template; owns the level until the next one.
class QB_LevelManager : public engine::SceneSingleton<QB_LevelManager> {
 public:
  engine::Node* mapAnchor = nullptr;        // levels are built under it
  std::string levelPrefab = "LevelTemplate";  // the level object template
  std::string gatePrefab = "Gate";           // handed to each level
  // The scene's end trigger; every level moves it to its finish and re-arms it.
  EndGameTrigger* endGameTrigger = nullptr;
  const MapsData* mapMasterData = nullptr;  // the row of the current level
  QB_LevelController* currentMap = nullptr;

  // Remote-config switches ("enableBonusLevel", "enableBossLevel"), read
  // through this hook; without one both read false.
  std::function<bool(std::string_view key, bool fallback)> readRemoteFlag;

  // Builds the level for level number `level` (rows switched off by remote
  // config are skipped, and the saved level number moves past them).
  void CreateMap(int level, int numberStart);
  // Advances the saved level number after a won level and saves the record.
  void NextLevel();
  // Tears the current level down.
  void ManualReset();
  void BarrelReset();
  void StopSpawnEnemy();
  QB_LevelController* CurrentMap() const { return currentMap; }

  static QB_LevelManager* Instance(engine::World& world) { return SceneSingleton::Instance(world); }

 protected:
  void Awake() override;

 private:
  bool RemoteFlag(std::string_view key) const;
};

}  // namespace game
