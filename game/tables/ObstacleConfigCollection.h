#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace game {

// A trap or bridge obstacle kind and its template.
struct ObstacleConfig {
  std::string ID;
  std::string prefab;  // "Obstacle_" + ID
};

class ObstacleConfigCollection {
 public:
  std::vector<ObstacleConfig> records;

  // The first entry with that ID, or none.
  const ObstacleConfig* GetConfigByID(std::string_view id) const {
    for (const ObstacleConfig& config : records) {
      if (config.ID == id) return &config;
    }
    return nullptr;
  }
};

}  // namespace game
