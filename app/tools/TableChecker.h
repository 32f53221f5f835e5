#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace game {

struct AuthoredTables;

// One content problem: where it is and what is wrong.
struct TableProblem {
  std::string file;  // content-relative, e.g. "tables/levels.csv"
  int line = 0;      // 1-based; 0 for the file as a whole
  std::string cell;  // column name ("GroupID", "S7"); empty for a whole row or file
  std::string message;
};

// "file:line:cell: message"
std::string FormatProblem(const TableProblem& problem);

// Reads every shipped table (and the remote-config defaults) under the content
// folder and reports what the game would trip over: rows it cannot load,
// numbers that do not parse, cells whose objects cannot be read, ids that no
// table or template knows, objects past the finish, rows whose Level is not
// their position, groups the level advance can never reach, and levels that
// cannot be won even through the best gate halves with the crowd shooting
// every group down as well as it can with the upgrades a typical player has
// bought by that row (the coins the rows before it pay, spent cheapest first).
std::vector<TableProblem> CheckTables(const std::filesystem::path& contentDir);
std::vector<TableProblem> CheckTables(const std::filesystem::path& contentDir, const AuthoredTables& authored);

}  // namespace game
