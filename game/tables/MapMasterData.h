#pragma once

#include "engine/math/MathTypes.h"

#include <string>
#include <vector>

namespace game {

// The kind of a gate side or crowd change.
enum class ItemType { Add = 0, Mul = 1 };

enum class ForkDirection { Left = 0, Right = 1 };

// Every record of a level carries the cell (road slot) it came from.
struct GateMasterData {
  float LeftSize = 0.0f;  // share of the gate width taken by the left half, 0 to 1
  ItemType LeftType = ItemType::Add;
  std::string ColorNameLeft;
  int LeftNumber = 0;
  ItemType RightType = ItemType::Add;
  std::string ColorNameRight;
  int RightNumber = 0;
  engine::Vector3 Position = engine::kZero;  // not written by the cell reader
  int spawnIndex = 0;
};

struct EnemyMasterData {
  std::string id;  // unit id (units table)
  int number = 0;
  int spawnIndex = 0;  // not set for truck passengers and bridge jumpers
};

struct TruckEnemyMasterData {
  std::string idTruck;  // unit id of the truck
  std::vector<EnemyMasterData> listEnemies;
  int spawnIndex = 0;
};

struct BarrelBonusMasterData {
  std::string id;               // unit id
  float positionInCell = 0.0f;  // 0 … 1 across the road
  int numRow = 0;
  int numCol = 0;
  int spawnIndex = 0;
};

struct ObstacleMasterData {
  std::string id;  // trap id (obstacle configs)
  int spawnIndex = 0;
};

struct ObstacleBridgeEnemyMasterData {
  std::string id;  // bridge obstacle id: the whole head of the object text
  std::vector<EnemyMasterData> enemies;
  int spawnIndex = 0;
};

struct NeutralMasterData {
  int number = 0;
  int spawnIndex = 0;
};

struct NeutralRectMasterData {
  int x = 0;  // columns
  int y = 0;  // rows
  int spawnIndex = 0;
};

struct NeutralCircleMasterData {
  int number = 0;
  int spawnIndex = 0;
};

struct GunMasterData {
  std::string id;               // gun id (gun configs)
  float positionInCell = 0.0f;  // 0 … 1 across the road
  int spawnIndex = 0;
};

struct ForkMasterData {
  ForkDirection Direction = ForkDirection::Right;
  int spawnIndex = 0;
};

enum class CrowdType { Rect = 0, Circle = 1 };

// A ready-made neutral crowd. No cell writes one and the builder places none;
// it is part of the level description only.
struct CrowdMasterData {
  CrowdType Type = CrowdType::Rect;
  int TotalNumber = 0;
  int NumberX = 0;
  int NumberY = 0;
  std::vector<int> AngleNumber;  // angular share per colour, degrees
  std::vector<int> RectColumnNumber;
  std::vector<std::string> Colors;
  engine::Vector3 Position = engine::kZero;
};

// One level as the builder reads it, made from one level table row. Every
// list is in cell order, and within a cell in the order the objects are
// written.
struct MapMasterData {
  static constexpr int kCellCount = 30;

  int ThemeID = 0;
  std::string LevelType;
  int CoinRewards = 0;
  std::vector<std::string> AllCell;  // the 30 cells, empty ones included
  int EndIndex = 0;                  // cell of the finish; 0 when no cell names one
  std::vector<GateMasterData> GateDatas;
  std::vector<EnemyMasterData> EnemyDatas;
  std::vector<TruckEnemyMasterData> TruckEnemyDatas;
  std::vector<BarrelBonusMasterData> BarrelBonusDatas;
  std::vector<ObstacleMasterData> ObstacleDatas;
  std::vector<ObstacleBridgeEnemyMasterData> ObstacleBridgeEnemy;
  std::vector<NeutralMasterData> NeutralDatas;
  std::vector<NeutralRectMasterData> NeutralRectDatas;
  std::vector<NeutralCircleMasterData> NeutralCircleDatas;
  std::vector<GunMasterData> GunDatas;
  std::vector<ForkMasterData> ForkDatas;

  // Every enemy record of cell i, in list order (a new list each call).
  std::vector<EnemyMasterData> GetEnemyDataByIndex(int i) const;
  // The first truck of cell i, or none.
  const TruckEnemyMasterData* GetTruckEnemyDataByIndex(int i) const;
  // Every barrel record of cell i, in list order.
  std::vector<BarrelBonusMasterData> GetBarrelDataByIndex(int i) const;
};

}  // namespace game
