#pragma once

#include "engine/log/Logger.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The reader every text table shares: comma-separated, two header lines, no
// quoting, fields trimmed, unparsable numbers read as 0.
namespace game::TableText {

// "\r\n" becomes "\n", then the text is split on "\n" (a trailing newline
// gives a last, empty line).
std::vector<std::string> SplitLines(std::string_view text);
// Every piece between separators, empty ones included.
std::vector<std::string> Split(std::string_view text, char separator);
std::string Trim(std::string_view text);

// Strict readers: the whole (trimmed) text must be the number.
std::optional<int> ParseInt(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);  // "." decimals, finite only
// The table columns' lenient forms.
int IntOr0(std::string_view text);
float FloatOr0(std::string_view text);
// "True" or "False" in any letter case; anything else is false.
bool ReadBool(std::string_view text);
bool IsBool(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

struct TableRow {
  int line = 0;                     // 1-based line in the file
  std::vector<std::string> fields;  // every field of the line, trimmed
};

struct ShortRow {
  int line = 0;
  size_t fieldCount = 0;
};

struct TableRead {
  bool tooFewLines = false;         // fewer than 3 lines: not a table
  std::vector<TableRow> rows;       // rows with all the columns, file order
  std::vector<ShortRow> shortRows;  // rows with fewer fields than the columns
};

// Splits a table text into rows of at least `columns` fields (blank lines and
// the two header lines skipped) and lists the rows that are too short.
TableRead ReadTable(std::string_view text, size_t columns);

// The common load rule: the rows, or none (with "Shit!Parse error! " and the
// reason logged) when the text is not a table or any row is short.
std::optional<std::vector<TableRow>> ReadRows(std::string_view text, size_t columns, engine::Logger& log);

// Why a table text is too large to load (ContentLimits::kMaxTableBytes); empty when it is not.
std::string SizeProblem(std::string_view text);

// The message of a short row, as logged and as the checker reports it.
std::string ShortRowMessage(const ShortRow& row, size_t columns);

// The numbers a column may hold. A value outside makes the row unusable: the
// loader drops it with the message, check-tables reports it at file:line:cell.
// The value is the one the game reads: IntOr0 for a whole-number column,
// FloatOr0 for the others, so unparsable text counts as 0.
struct FieldRange {
  size_t column = 0;
  std::string_view name;
  bool whole = false;  // read as a whole number
  double min = 0.0;
  double max = 0.0;
  bool minExcluded = false;  // "above min" rather than "at least min"
};

// Why `field` breaks `range` ("Speed 0 must be above 0"); none when it keeps it.
std::optional<std::string> RangeProblem(const std::string& field, const FieldRange& range);

// Drops every row with a field out of its range, logging which and why, and
// keeps the rest. `table` names the file in the messages.
void DropRowsOutOfRange(std::vector<TableRow>& rows, const std::vector<FieldRange>& ranges, std::string_view table,
                        engine::Logger& log);

}  // namespace game::TableText
