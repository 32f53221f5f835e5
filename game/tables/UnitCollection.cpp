/*
 * Turns the units table text into UnitData records and finds them by ID. Loading filters in a
 * fixed order: ReadRows refuses the whole text when it is malformed, DropRowsOutOfRange removes
 * single rows by their column limits, and Problem removes rows whose speed does not suit their
 * kind.
 */
#include "game/tables/UnitCollection.h"

#include "game/tables/ContentLimits.h"
#include "game/tables/EnemyConfigCollection.h"
#include "game/tables/TableText.h"

namespace game {

UnitData UnitData::FromFields(const std::vector<std::string>& f) {
  return {f[0], f[1], TableText::FloatOr0(f[2]), TableText::FloatOr0(f[3]), TableText::FloatOr0(f[4]), f[5]};
}

bool UnitData::StandsStill() const {
  // The first code the id holds picks its kind, as the enemy configs match it.
  for (std::string_view code : EnemyConfigCollection::kUnitCodes) {
    // The code may sit anywhere in the ID, so an N inside a longer word counts too, unless a code
    // earlier in kUnitCodes matches first.
    if (ID.find(code) != std::string::npos) return code == "N";
  }
  return false;
}

std::optional<std::string> UnitData::Problem() const {
  // FloatOr0 turns unparsable text into 0, so such a Speed is refused here too for a unit that has
  // to move.
  if (Speed <= 0.0f && !StandsStill()) {
    return "Speed must be above 0: a unit that does not move never reaches the crowd and the fight never ends";
  }
  return std::nullopt;
}

std::optional<std::vector<UnitData>> UnitCollection::LoadDataFromText(const std::string& text,
                                                                      engine::Logger& log) const {
  std::optional<std::vector<TableText::TableRow>> rows = TableText::ReadRows(text, UnitData::kColumnCount, log);
  if (!rows) return std::nullopt;
  TableText::DropRowsOutOfRange(*rows, ContentLimits::FieldRanges(UnitData::kTable), UnitData::kTable, log);
  std::vector<UnitData> units;
  for (const TableText::TableRow& row : *rows) {
    UnitData unit = UnitData::FromFields(row.fields);
    if (const std::optional<std::string> problem = unit.Problem()) {
      log.Error("{} line {}: {}; the row is not loaded", UnitData::kTable, row.line, *problem);
      continue;
    }
    units.push_back(std::move(unit));
  }
  return units;
}

const UnitData* UnitCollection::GetUnitDataByID(std::string_view id) const {
  for (const UnitData& unit : records) {
    if (unit.ID == id) return &unit;
  }
  return nullptr;
}

}  // namespace game
