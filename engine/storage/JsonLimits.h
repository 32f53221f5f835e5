#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// JSON read from outside the game (downloads, the data folder, remote values)
// is checked against these limits before it is parsed. nlohmann's parser
// itself keeps up with deep nesting, but copying, comparing and dumping a
// value recurse once per level, so a text nested 100,000 deep would overflow
// the stack long after the parse said it was fine. Kept apart from
// BoundedJson.h so headers that only name the limits stay free of the parser.
namespace engine {

struct JsonLimits {
  size_t maxBytes = 4u * 1024u * 1024u;
  int maxDepth = 64;  // arrays and objects inside one another
};

// Why `text` breaks the limits; empty when it keeps them. Scans the raw text
// (strings and escapes skipped), so it costs one pass and no allocation.
std::string JsonLimitProblem(std::string_view text, const JsonLimits& limits = {});

}  // namespace engine
