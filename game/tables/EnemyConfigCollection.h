#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The enemy kind behind a unit: which pool its objects come from.
struct EnemyConfig {
  std::string ID;        // one or more unit codes
  std::string poolName;  // object pool of the unit
  std::string prefab;    // the unit template the pool is filled from
};

class EnemyConfigCollection {
 public:
  // The codes a unit id is matched by, in the order they are tried.
  static constexpr std::array<std::string_view, 7> kUnitCodes{"C", "B", "D", "S0", "S1", "N", "V"};

  std::vector<EnemyConfig> EnemyConfigs;

  // The first config, in list order, that shares a unit code with the unit
  // id (both contain it); none when no config does. The code order only
  // decides between codes of one config, never between configs.
  const EnemyConfig* GetEnemyConfig(std::string_view unitId) const;
};

}  // namespace game
