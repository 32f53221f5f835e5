/*
 * Reads the obstacles table into ID and Description pairs in file order.
 */
#include "game/tables/ObstacleCollection.h"

#include "game/tables/TableText.h"

namespace game {

std::optional<std::vector<ObstacleData>> ObstacleCollection::LoadDataFromText(const std::string& text,
                                                                              engine::Logger& log) const {
  // Rows that come back have at least two fields, which keeps both indexes below in range.
  std::optional<std::vector<TableText::TableRow>> rows = TableText::ReadRows(text, ObstacleData::kColumnCount, log);
  if (!rows) return std::nullopt;
  std::vector<ObstacleData> obstacles;
  for (const TableText::TableRow& row : *rows) obstacles.push_back({row.fields[0], row.fields[1]});
  return obstacles;
}

}  // namespace game
