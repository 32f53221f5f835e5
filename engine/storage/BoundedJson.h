#pragma once

#include "engine/storage/JsonLimits.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace engine {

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
