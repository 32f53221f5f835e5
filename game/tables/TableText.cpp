/*
 * Reads comma-separated tables and the values in their fields. ReadRows checks the size of the
 * text, has ReadTable split it into lines and trimmed fields, and passes on the rows only if none
 * is short. The number and bool readers then interpret single fields, and the range functions use
 * the same readers, so a value is checked exactly as it will be loaded. No state is kept between
 * calls.
 */
#include "game/tables/TableText.h"

#include "game/tables/ContentLimits.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

namespace game::TableText {

namespace {

// from_chars takes no leading '+'; tables may write one ("+5"), but not "+-5".
std::string_view WithoutPlus(std::string_view number) {
  if (number.empty() || number.front() != '+') return number;
  number.remove_prefix(1);
  // A second sign makes the result empty, which the parsers treat as no number.
  if (!number.empty() && (number.front() == '-' || number.front() == '+')) return {};
  return number;
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
  std::string unified;
  unified.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a '\r' directly before '\n' is dropped; a lone one stays in the line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    unified.push_back(text[i]);
  }
  return Split(unified, '\n');
}

// Empty parts are kept: "a,,b" gives three parts, and an empty text gives one empty part.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

std::string Trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(begin, end - begin));
}

std::optional<int> ParseInt(std::string_view text) {
  // Needs to be a named string, because digits is a view into it.
  const std::string trimmed = Trim(text);
  const std::string_view digits = WithoutPlus(trimmed);
  if (digits.empty()) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Reading stops at the first character that doesn't fit, so the end check is what refuses
  // "12abc". A number too large for int comes back as an error.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::optional<float> ParseFloat(std::string_view text) {
  const std::string trimmed = Trim(text);
  const std::string_view digits = WithoutPlus(trimmed);
  if (digits.empty()) return std::nullopt;
  float value = 0.0f;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
  // from_chars accepts "inf" and "nan", so finiteness is tested separately.
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// An unreadable field and a written 0 look the same here; callers that must tell them apart use
// ParseInt.
int IntOr0(std::string_view text) { return ParseInt(text).value_or(0); }
float FloatOr0(std::string_view text) { return ParseFloat(text).value_or(0.0f); }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for negative values other than EOF, hence the casts to unsigned char.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Any text other than "true" reads as false, even "1"; IsBool tells a real "false" from other
// text.
bool ReadBool(std::string_view text) { return EqualsIgnoreCase(Trim(text), "true"); }
bool IsBool(std::string_view text) {
  const std::string trimmed = Trim(text);
  return EqualsIgnoreCase(trimmed, "true") || EqualsIgnoreCase(trimmed, "false");
}

TableRead ReadTable(std::string_view text, size_t columns) {
  TableRead read;
  const std::vector<std::string> lines = SplitLines(text);
  // The first two lines are never read as rows. Two lines ending in a newline split into three, so
  // such a table is valid and simply has no rows.
  if (lines.size() < 3) {
    read.tooFewLines = true;
    return read;
  }
  for (size_t i = 2; i < lines.size(); ++i) {
    // A line of blanks counts as empty: a stray space at the end of a file
    // must not sink the whole table.
    if (Trim(lines[i]).empty()) continue;
    TableRow row;
    row.line = static_cast<int>(i) + 1;
    // Quotes have no special meaning, so a comma always ends a field. Fields beyond the needed
    // columns are kept.
    for (const std::string& field : Split(lines[i], ',')) row.fields.push_back(Trim(field));
    if (row.fields.size() < columns) {
      read.shortRows.push_back({row.line, row.fields.size()});
      continue;
    }
    read.rows.push_back(std::move(row));
  }
  return read;
}

std::string ShortRowMessage(const ShortRow& row, size_t columns) {
  return "line " + std::to_string(row.line) + " has " + std::to_string(row.fieldCount) + " fields, " +
         std::to_string(columns) + " needed";
}

std::string SizeProblem(std::string_view text) {
  constexpr size_t kMax = ContentLimits::kMaxTableBytes;
  if (text.size() <= kMax) return {};
  return "the table is " + std::to_string(text.size()) + " bytes, more than the " + std::to_string(kMax) +
         " a table may hold; no row is loaded";
}

std::optional<std::vector<TableRow>> ReadRows(std::string_view text, size_t columns, engine::Logger& log) {
  if (const std::string tooBig = SizeProblem(text); !tooBig.empty()) {
    log.Error("Shit!Parse error! {}", tooBig);
    return std::nullopt;
  }
  TableRead read = ReadTable(text, columns);
  if (read.tooFewLines) return std::nullopt;
  if (!read.shortRows.empty()) {
    // One short row refuses the whole table, and only the first is reported.
    log.Error("Shit!Parse error! {}", ShortRowMessage(read.shortRows.front(), columns));
    return std::nullopt;
  }
  // rows is a member of read, so without the move the list would be copied.
  return std::move(read.rows);
}

std::optional<std::string> RangeProblem(const std::string& field, const FieldRange& range) {
  // Text that doesn't parse is checked as 0, the value IntOr0 and FloatOr0 give for it.
  const double value = range.whole ? static_cast<double>(IntOr0(field)) : static_cast<double>(FloatOr0(field));
  const bool low = range.minExcluded ? value <= range.min : value < range.min;
  if (!low && value <= range.max) return std::nullopt;
  const auto number = [](double v) {
    std::string text = std::to_string(v);
    // to_string writes six decimals: "500.000000" is cut to "500." and then "500", while
    // "0.500000" becomes "0.5".
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
  };
  return std::string(range.name) + " '" + field + "' must be " + (range.minExcluded ? "above " : "at least ") +
         number(range.min) + " and at most " + number(range.max);
}

void DropRowsOutOfRange(std::vector<TableRow>& rows, const std::vector<FieldRange>& ranges, std::string_view table,
                        engine::Logger& log) {
  std::erase_if(rows, [&](const TableRow& row) {
    for (const FieldRange& range : ranges) {
      // Each range's column must lie within the row's fields; the index isn't checked here. The
      // first problem drops the row, so a row logs at most one message.
      if (const std::optional<std::string> problem = RangeProblem(row.fields[range.column], range)) {
        log.Error("{} line {}: {}; the row is not loaded", table, row.line, *problem);
        return true;
      }
    }
    return false;
  });
}

}  // namespace game::TableText
