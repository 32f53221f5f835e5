#pragma once

#include "game/tables/TableText.h"

#include <string_view>
#include <vector>

// What the tables may ask for. Everything here is read from files a player
// or a modder can edit, and each count becomes objects in the scene: a
// "Neutral:1000000" cell would build a million soldiers. Values past these
// limits are refused where the table is read (the row or the object text is
// dropped with a message) and check-tables reports them at file:line:cell.
// The shipped tables stay well inside every limit.
namespace game::ContentLimits {

// Object texts in one road cell ("_"-separated) and entries in one object
// text (";"-separated enemies, barrels or riders).
inline constexpr int kMaxObjectsPerCell = 16;
inline constexpr int kMaxEntriesPerObject = 32;
// One group: enemies of an entry, soldiers of a neutral line or ring, a
// truck's riders, a bridge's jumpers.
inline constexpr int kMaxGroup = 500;
// Sides of a neutral block and of a barrel grid.
inline constexpr int kMaxGridSide = 30;
// The +N of an Add gate and the xN of a Mul gate.
inline constexpr int kMaxGateAdd = 1000;
inline constexpr int kMaxGateMultiplier = 10;
// Units one level may place in all (enemies, riders, jumpers, barrels and
// neutrals together).
inline constexpr int kMaxUnitsPerLevel = 5000;
// Soldiers at the start of a level (upgrade_character.csv Number).
inline constexpr int kMaxStartCrowd = 500;
// The text of one table file; a larger one loads no rows.
inline constexpr size_t kMaxTableBytes = 4u * 1024u * 1024u;

// The numeric columns of a table and their ranges, by the table's content
// path ("tables/units.csv"); empty for a table with none.
const std::vector<TableText::FieldRange>& FieldRanges(std::string_view tablePath);

}  // namespace game::ContentLimits
