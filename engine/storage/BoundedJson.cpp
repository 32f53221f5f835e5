/*
 * Checks size first, then bracket depth in one scan; malformed text can pass, since bracket kinds
 * are not matched.
 */
#include "engine/storage/BoundedJson.h"

namespace engine {

std::string JsonLimitProblem(std::string_view text, const JsonLimits& limits) {
  if (text.size() > limits.maxBytes) {
    return "the text is " + std::to_string(text.size()) + " bytes, more than the " + std::to_string(limits.maxBytes) +
           " allowed";
  }
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Steps over the escaped character, so the quote in \" does not end the string.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limits.maxDepth) {
        return "arrays and objects nest more than " + std::to_string(limits.maxDepth) + " deep";
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      // Unmatched closers are not counted, so "]][" still reaches depth 1, not -1.
      --depth;
    }
  }
  return {};
}

}  // namespace engine
