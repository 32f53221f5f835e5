#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace game {

enum class UnlockType { Free = 0, Progression = 1 };

// A weapon as the pick-ups, the inventory and the progression bar see it.
struct GunConfig {
  std::string ID;  // gun table UID
  std::string displayName;
  std::string description;
  std::string gunItemPrefab;  // the pick-up template, "GunItem_" + ID
  std::string icon;           // sprite name
  int progressionIndex = -1;  // place on the progression bar; -1 for free weapons
  UnlockType unlockType = UnlockType::Free;
};

class GunConfigCollection {
 public:
  std::vector<GunConfig> records;  // the inventory lists them in this order

  // The first entry with that ID, or none.
  const GunConfig* GetConfigByID(std::string_view id) const {
    for (const GunConfig& config : records) {
      if (config.ID == id) return &config;
    }
    return nullptr;
  }
};

}  // namespace game
