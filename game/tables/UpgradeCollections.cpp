/*
 * Fills the rows of all four upgrade tables with one template, which picks the integer or float
 * reader for a column from the type of the struct member it lands in. The explicit instantiations
 * at the end supply the loader to code that sees just its declaration.
 */
#include "game/tables/UpgradeCollections.h"

#include "game/tables/ContentLimits.h"
#include "game/tables/TableText.h"

namespace game {

namespace {

void ReadValue(const std::string& field, int& value) { value = TableText::IntOr0(field); }
void ReadValue(const std::string& field, float& value) { value = TableText::FloatOr0(field); }

}  // namespace

template <class Row>
std::optional<std::vector<Row>> UpgradeCollection<Row>::LoadDataFromText(const std::string& text,
                                                                         engine::Logger& log) const {
  std::optional<std::vector<TableText::TableRow>> rows = TableText::ReadRows(text, kColumnCount, log);
  if (!rows) return std::nullopt;
  TableText::DropRowsOutOfRange(*rows, ContentLimits::FieldRanges(Row::kTable), Row::kTable, log);
  std::vector<Row> upgrades;
  for (const TableText::TableRow& tableRow : *rows) {
    Row row{};
    // Level, the upgrade's value, Price: the value is the row's second member.
    auto& [level, value, price] = row;
    // The names are bound to row's own members, so these writes fill row itself; the middle one
    // uses the float overload just for UpgradeRateOfFireData.
    ReadValue(tableRow.fields[0], level);
    ReadValue(tableRow.fields[1], value);
    ReadValue(tableRow.fields[2], price);
    upgrades.push_back(row);
  }
  return upgrades;
}

template class UpgradeCollection<UpgradeCharacterData>;
template class UpgradeCollection<UpgradeCoinsData>;
template class UpgradeCollection<UpgradeDamageData>;
template class UpgradeCollection<UpgradeRateOfFireData>;

}  // namespace game
