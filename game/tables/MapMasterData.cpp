/*
 * Selects the records of one road cell by scanning a level's lists and comparing spawnIndex.
 */
#include "game/tables/MapMasterData.h"

namespace game {

std::vector<EnemyMasterData> MapMasterData::GetEnemyDataByIndex(int i) const {
  std::vector<EnemyMasterData> found;
  for (const EnemyMasterData& enemy : EnemyDatas) {
    if (enemy.spawnIndex == i) found.push_back(enemy);
  }
  return found;
}

// The pointer leads into TruckEnemyDatas, so it holds only until that list changes or the level
// goes away.
const TruckEnemyMasterData* MapMasterData::GetTruckEnemyDataByIndex(int i) const {
  for (const TruckEnemyMasterData& truck : TruckEnemyDatas) {
    if (truck.spawnIndex == i) return &truck;
  }
  return nullptr;
}

std::vector<BarrelBonusMasterData> MapMasterData::GetBarrelDataByIndex(int i) const {
  std::vector<BarrelBonusMasterData> found;
  for (const BarrelBonusMasterData& barrel : BarrelBonusDatas) {
    if (barrel.spawnIndex == i) found.push_back(barrel);
  }
  return found;
}

}  // namespace game
