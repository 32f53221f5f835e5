/*
 * Turns the text of the units table into UnitData records and finds one by ID. Loading returns a
 * new list and leaves records alone, while lookups scan records in table order.
 */
#include "game/level/UnitCollection.h"

#include "game/level/TableText.h"

namespace game {

UnitData UnitData::FromFields(const std::vector<std::string>& f) {
  // Indexes without a bounds check, which is why ReadRows is given kColumnCount.
  return {f[0], f[1], TableText::FloatOr0(f[2]), TableText::FloatOr0(f[3]), TableText::FloatOr0(f[4]), f[5]};
}

std::optional<std::vector<UnitData>> UnitCollection::LoadDataFromText(const std::string& text,
                                                                      engine::Logger& log) const {
  std::optional<std::vector<TableText::TableRow>> rows = TableText::ReadRows(text, UnitData::kColumnCount, log);
  if (!rows) return std::nullopt;
  std::vector<UnitData> units;
  for (const TableText::TableRow& row : *rows) units.push_back(UnitData::FromFields(row.fields));
  return units;
}

const UnitData* UnitCollection::GetUnitDataByID(std::string_view id) const {
  for (const UnitData& unit : records) {
    if (unit.ID == id) return &unit;
  }
  return nullptr;
}

}  // namespace game
