/*
 * Converts a level table row from text fields to a MapsData, and that row to the MapMasterData the
 * level is built from. GetMapData copies the plain columns, then lets CellGrammar split each cell
 * and add every object it reads to the level.
 */
#include "game/tables/MapsData.h"

#include "engine/log/Logger.h"
#include "game/tables/CellGrammar.h"
#include "game/tables/TableText.h"

namespace game {

MapsData MapsData::FromFields(const std::vector<std::string>& f) {
  MapsData map;
  map.Level = TableText::IntOr0(f[0]);
  map.Loop = TableText::ReadBool(f[1]);
  map.LevelType = f[2];
  map.ThemeID = TableText::IntOr0(f[3]);
  map.GroupID = f[4];
  map.CoinEarn = TableText::IntOr0(f[5]);
  // S1 is f[6] and S30 is f[35], the last of the 36 columns.
  for (size_t k = 0; k < map.cells.size(); ++k) map.cells[k] = f[6 + k];
  return map;
}

MapMasterData MapsData::GetMapData(int /*numberStart*/, engine::Logger& log) const {
  MapMasterData level;
  level.ThemeID = ThemeID;
  level.LevelType = LevelType;
  level.CoinRewards = CoinEarn;
  level.AllCell.assign(cells.begin(), cells.end());
  level.EndIndex = 0;
  for (int i = 0; i < MapMasterData::kCellCount; ++i) {
    const std::string& cell = cells[static_cast<size_t>(i)];
    if (cell.empty()) continue;
    std::string tooMany;
    const std::vector<std::string> objects = CellGrammar::SplitObjects(cell, &tooMany);
    // Cells are counted from 0 in the code but named from S1 in messages, hence i + 1.
    if (!tooMany.empty()) log.Error("level {} S{}: {}", Level, i + 1, tooMany);
    for (const std::string& object : objects) {
      const CellGrammar::ObjectResult result = CellGrammar::ReadObject(object, i, level);
      if (result.read == CellGrammar::ObjectRead::Failed) {
        log.Error(result.error);
        log.Error("error parse cell data {}", object);
      }
    }
  }
  return level;
}

}  // namespace game
