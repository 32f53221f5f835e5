#pragma once

#include "game/tables/MapMasterData.h"

#include <string>
#include <string_view>
#include <vector>

// How one road cell of the level table becomes records. A cell holds object
// texts joined by "_"; each is classified by substring tests, in this order:
//   "Gate" -> gate; "Enemy" -> barrel grids (when it also holds "N"), else a
//   truck (when it holds "|"), else enemies; "ObsBridge" -> bridge obstacle;
//   "Obstacle" -> trap; then a chain: "NeutralRect" -> neutral block, else
//   "NeutralCircle" -> neutral ring, else "Neutral" -> neutral line, else, each
//   on its own: "Gun" -> gun, "End" -> the finish, "Fork" -> fork.
// The first four tests are independent, so one text can give several records.
namespace game::CellGrammar {

enum class ObjectRead {
  Read,    // the text gave its records (or set the finish)
  NoKind,  // the text passed no test, so it gives nothing ("Start")
  Failed,  // a part is missing or a number does not parse; nothing was added
};

struct ObjectResult {
  ObjectRead read = ObjectRead::NoKind;
  std::string error;  // why it failed
};

// The object texts of a cell: the pieces between "_", trimmed. Past
// ContentLimits::kMaxObjectsPerCell the rest are dropped and `*error` says so.
std::vector<std::string> SplitObjects(std::string_view cell, std::string* error = nullptr);

// Reads one object text found in cell `cellIndex` into `level`. All or
// nothing: a text that fails adds no record and leaves EndIndex alone. A
// count past the content limits (ContentLimits.h) fails the text, and so does
// one that would take the level past its unit budget.
ObjectResult ReadObject(std::string_view objectText, int cellIndex, MapMasterData& level);

}  // namespace game::CellGrammar
