#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

// JSON read from outside the game (downloads, the data folder, remote values)
// is checked against these limits before it is parsed. nlohmann's parser
// itself keeps up with deep nesting, but copying, comparing and dumping a
// value recurse once per level, so a text nested 100,000 deep would overflow
// the stack long after the parse said it was fine.
namespace engine {

struct JsonLimits {
  size_t maxBytes = 4u * 1024u * 1024u;
  int maxDepth = 64;  // arrays and objects inside one another
};

// Why `text` breaks the limits; empty when it keeps them. Scans the raw text
// (strings and escapes skipped), so it costs one pass and no allocation.
std::string JsonLimitProblem(std::string_view text, const JsonLimits& limits = {});

// Parses `text` when it keeps the limits and is valid JSON; otherwise returns
// a discarded value and says why in `*error`.
template <class Json = nlohmann::json>
Json ParseBoundedJson(std::string_view text, std::string* error = nullptr, const JsonLimits& limits = {}) {
  if (std::string problem = JsonLimitProblem(text, limits); !problem.empty()) {
    if (error) *error = std::move(problem);
    return Json(nlohmann::detail::value_t::discarded);
  }
  Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded() && error) *error = "not valid JSON";
  return parsed;
}

}  // namespace engine
