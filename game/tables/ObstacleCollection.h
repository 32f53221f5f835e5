#pragma once

#include "game/tables/ConfigBase.h"

#include <optional>
#include <string>
#include <vector>

namespace game {

// One trap or bridge obstacle kind of the obstacles table. The game reads
// the templates from the obstacle configs; this table names the kinds.
struct ObstacleData {
  static constexpr size_t kColumnCount = 2;

  std::string ID;
  std::string Description;
};

class ObstacleCollection : public ConfigBase<ObstacleData> {
 public:
  std::optional<std::vector<ObstacleData>> LoadDataFromText(const std::string& text,
                                                            engine::Logger& log) const override;
  std::unique_ptr<ConfigTable> NewEmpty() const override { return std::make_unique<ObstacleCollection>(); }
};

}  // namespace game
