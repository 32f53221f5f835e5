/*
 * Matches a unit id to an enemy config by case-sensitive substring search, so a code counts
 * anywhere in either id.
 */
#include "game/tables/EnemyConfigCollection.h"

namespace game {

const EnemyConfig* EnemyConfigCollection::GetEnemyConfig(std::string_view unitId) const {
  for (const EnemyConfig& config : EnemyConfigs) {
    for (std::string_view code : kUnitCodes) {
      if (unitId.find(code) != std::string_view::npos && config.ID.find(code) != std::string::npos) return &config;
    }
  }
  return nullptr;
}

}  // namespace game
