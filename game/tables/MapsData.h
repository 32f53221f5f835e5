#pragma once

#include "game/tables/MapMasterData.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Logger;
}

namespace game {

// One row of the level table, fields in column order.
struct MapsData {
  static constexpr size_t kColumnCount = 36;  // Level … CoinEarn, then S1 … S30
  static constexpr std::string_view kTable = "tables/levels.csv";

  int Level = 0;          // must equal the row's 1-based position
  bool Loop = false;      // part of the loop section replayed after the last group
  std::string LevelType;  // "Bonus" / "Boss" anywhere in it make those kinds
  int ThemeID = 0;
  std::string GroupID;  // "G" and at least two digits: G01 … G09, G10 …
  int CoinEarn = 0;
  std::array<std::string, MapMasterData::kCellCount> cells;  // S1 … S30

  // A row from its (trimmed) fields; at least kColumnCount of them.
  static MapsData FromFields(const std::vector<std::string>& fields);

  bool IsBonus() const { return LevelType.find("Bonus") != std::string::npos; }
  bool IsBoss() const { return LevelType.find("Boss") != std::string::npos; }

  // The level this row describes. `numberStart` is accepted and not used. An
  // object text that cannot be read is logged and dropped on its own.
  MapMasterData GetMapData(int numberStart, engine::Logger& log) const;
};

}  // namespace game
