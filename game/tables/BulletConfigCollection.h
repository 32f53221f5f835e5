#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace game {

// A bullet kind: the pool its objects come from.
struct BulletConfig {
  std::string ID;
  std::string ObjectPool;
  std::string prefab;  // the bullet template the pool is filled from
};

class BulletConfigCollection {
 public:
  std::vector<BulletConfig> records;

  // The first entry with that ID, or none.
  const BulletConfig* GetConfigByID(std::string_view id) const {
    for (const BulletConfig& config : records) {
      if (config.ID == id) return &config;
    }
    return nullptr;
  }
};

}  // namespace game
