#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "engine/routines/Routine.h"
#include "game/level/CircleLayerInfo.h"
#include "game/tables/MapMasterData.h"

#include <string>
#include <vector>

namespace engine {
class Node;
class Prefab;
}  // namespace engine

namespace game {

class EndGameTrigger;
class EnemyConfigCollection;
class GunConfigCollection;
class ObstacleConfigCollection;
class QB_BarrelTrap;
class QB_GateController;
class QB_GunItem;
class QB_LevelObjectAnchor;
class QB_TrapBase;
struct UnitData;
class UnitCollection;
class ThemeData;

// The level object: lays the road of one level row, places everything on its
// anchors, spawns opponents when the crowd reaches an anchor, and owns all of it
// (destroying the level object takes everything placed here with it).
class QB_LevelController : public engine::Component {
 public:
  // --- Scene settings (the level template fills them) ---
  engine::Node* spawnPoint = nullptr;
  engine::Node* endPoint = nullptr;  // children "Finish", "Wall", "Wall1"
  EndGameTrigger* endGameTrigger = nullptr;
  std::string neutralSoldierPrefab = "NeutralSoldier";
  const ObstacleConfigCollection* obstacleConfigs = nullptr;
  const GunConfigCollection* gunConfigs = nullptr;
  const EnemyConfigCollection* EnemyConfigs = nullptr;
  const ThemeData* themes = nullptr;  // the road pieces of each theme
  // The road and the spawning the level builds with; the table checker's
  // winnability estimate reads the same values.
  static constexpr float kCellLength = 10.0f;     // one table cell of road
  static constexpr float kSpawnAhead = 25.0f;     // an enemy group starts this far beyond its anchor
  static constexpr float kSpawnInterval = 0.1f;   // seconds between the enemies of a group
  static constexpr int kBarrelCellsAhead = 3;     // barrel grids are set up this many anchors ahead
  float roadWidth = 8.0f;
  float sizePerCell = kCellLength;
  // The multiplier stair at the finish (built only when content asks for it).
  engine::Node* stepRoot = nullptr;
  std::string stepPrefab = "StepStair";
  std::vector<glm::vec4> colors;

  // --- Set by code ---
  MapMasterData masterData;
  std::vector<std::string> allCellMap;
  std::vector<QB_LevelObjectAnchor*> levelObjectAnchors;
  std::vector<QB_GateController*> allGates;
  std::vector<QB_TrapBase*> allObstacles;  // traps and bridge obstacles, in build order
  std::vector<QB_GunItem*> allGuns;
  std::vector<QB_BarrelTrap*> allBarrel;  // barrels spawned on this level
  std::vector<engine::Node*> allStep;
  std::string gatePrefab = "Gate";  // copied from the level manager at Init
  float totalMapLength = 0.0f;
  float timeToSpawnEnemy = 0.5f;
  std::vector<CircleLayerInfo> listLayer;
  // Every road piece laid, in laying order (lead-in pieces included).
  std::vector<engine::Node*> roadPieces;

  // --- Read-only views ---
  float TotalMapLength() const { return totalMapLength; }
  glm::vec3 SpawnPoint() const;
  glm::vec3 EndPoint() const;
  EndGameTrigger* GetEndGameTrigger() const { return endGameTrigger; }
  const MapMasterData& MasterData() const { return masterData; }
  int CoinReward() const { return masterData.CoinRewards; }
  bool IsLevelBonus() const { return masterData.LevelType.find("Bonus") != std::string::npos; }
  bool IsLevelBoss() const { return masterData.LevelType.find("Boss") != std::string::npos; }

  // Builds the whole level from its description.
  void Init(const MapMasterData& mapData);

  // --- Spawner ---
  // The callback of every anchor: the crowd reached anchor `anchorIndex`.
  void OnTriggerSpawnEnemy(int anchorIndex);
  // Starts the barrel grids of one anchor.
  void InitDataSpawnBarrel(int anchorIndex);
  // Returns every spawned barrel to its pool.
  void ClearBarrel();
  // Every frame of play: every trap and bridge obstacle's update, in build order.
  void OnUpdate();
  // Stops every spawn routine of this level.
  void StopSpawnEnemy();

  // Neutral soldier layouts around an anchor (`spawner`).
  void CreateNeutralSoldier(engine::Node& spawner, int number);
  void CreateNeutralRectSoldier(engine::Node& spawner, int numberX, int numberY);
  void CreateNeutralCircleSoldier(engine::Node& spawner, int number);

  // The multiplier stair of `number` steps behind the finish.
  void CreateStep(int number);

 private:
  void GenerateRoad();
  void GenerateGate();
  void GenerateObstacleBridgeEnemy();
  void GenerateObstacle();
  // An obstacle's template on its anchor, or null with a logged content error.
  QB_TrapBase* CreateObstacle(const std::string& id, int spawnIndex);
  void GenerateGun();
  void GenerateNeutral();
  void GenerateNeutralRect();
  void GenerateNeutralCircle();
  void GenerateEndGame();

  // The anchor of a cell, or null with a logged content error.
  QB_LevelObjectAnchor* AnchorAt(int index, const char* what);
  // A copy of a registered template, or null with a logged content error.
  engine::Node* Create(const std::string& prefab, glm::vec3 position, glm::quat rotation, engine::Node* parent);
  engine::Node* CreateNeutral(engine::Node& parent, glm::vec3 position, glm::quat rotation);

  engine::Routine SpawnEnemyRoutine(engine::Node* spawner, int number, const UnitData* unit);
  engine::Routine SpawnTruckRoutine(engine::Node* spawner, int number, const UnitData* unit);
  engine::Routine SpawnBarrelRoutine(engine::Node* spawner, BarrelBonusMasterData entry, const UnitData* unit,
                                     float offset);

  const UnitCollection* Units() const;
};

// Where the neutral soldiers of each layout stand, in the anchor's frame, in
// creation order.
std::vector<glm::vec3> NeutralLinePositions(int number);
std::vector<glm::vec3> NeutralRectPositions(int numberX, int numberY);
// Where a barrel grid's barrels stand in the anchor's frame (x along its
// right, z along its forward), in spawning order, for a sideways start
// `offset` (0 counts as 0.2).
std::vector<glm::vec3> BarrelGridOffsets(int numRow, int numCol, float offset);

}  // namespace game
