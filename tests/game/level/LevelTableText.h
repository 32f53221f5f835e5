/*
 * Turns Row values into the comma-separated text that the level table parser reads, so a test
 * names only the cells it needs.
 */
#pragma once

// Builds level table texts for tests: two header lines, then 36-field rows.
#include <map>
#include <string>
#include <vector>

namespace leveltest {

struct Row {
  int level = 1;
  std::string group = "G01";
  bool loop = false;
  std::string type = "Normal";
  std::map<int, std::string> cells = {};  // cell index 0 … 29 -> text
  int theme = 1;
  int coins = 20;
};

inline std::string RowText(const Row& row) {
  std::string text = std::to_string(row.level) + "," + (row.loop ? "True" : "False") + "," + row.type + "," +
                     std::to_string(row.theme) + "," + row.group + "," + std::to_string(row.coins);
  // Absent cells become empty fields, which keeps the count at 6 + 30. Cell 10 lands in column
  // S11, and indices outside 0 to 29 are ignored. Text is not quoted, so a comma in a cell would
  // shift the fields after it.
  for (int i = 0; i < 30; ++i) {
    const auto cell = row.cells.find(i);
    text += "," + (cell != row.cells.end() ? cell->second : std::string());
  }
  return text;
}

inline std::string TableText(const std::vector<Row>& rows) {
  std::string text = "Level,Loop,LevelType,ThemeID,GroupID,CoinEarn,S1…S30\nheader two\n";
  for (const Row& row : rows) text += RowText(row) + "\n";
  return text;
}

}  // namespace leveltest
