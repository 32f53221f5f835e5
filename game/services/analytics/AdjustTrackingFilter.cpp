/*
 * Holds the attribution rules as a table from event name to rule list and tracks a token for each
 * rule that a logged event satisfies. Initialize rebuilds the table from JSON text, and until it
 * has run OnEventLogged finds nothing. For a rule with a parameter, OnEventLogged hands the
 * event's value to Compare, where the value's own type decides how the rule's text is parsed.
 */
#include "game/services/analytics/AdjustTrackingFilter.h"

#include "engine/core/World.h"
#include "platform/attribution/AttributionSdk.h"
#include "engine/storage/BoundedJson.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>
#include <optional>

namespace game {

namespace {

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// The whole trimmed text must be one number in range: for int32_t, "12abc" and "3.5" both stop
// before the end and give nothing. The leading '+' is skipped by hand because from_chars rejects
// it.
template <class T>
std::optional<T> ParseNumber(const std::string& text) {
  const std::string trimmed = Trim(text);
  T value{};
  const char* begin = trimmed.data();
  const char* end = trimmed.data() + trimmed.size();
  if (begin != end && *begin == '+') ++begin;
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (trimmed.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::optional<bool> ParseBool(const std::string& text) {
  std::string lower = Trim(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "true") return true;
  if (lower == "false") return false;
  return std::nullopt;
}

// Each character of the method is looked for on its own, so "<=" holds when either '<' or '='
// does. A method with none of the three never holds.
template <class T>
bool Holds(const T& left, const T& right, const std::string& method) {
  if (method.find('<') != std::string::npos && left < right) return true;
  if (method.find('>') != std::string::npos && left > right) return true;
  if (method.find('=') != std::string::npos && left == right) return true;
  return false;
}

template <class T>
bool CompareParsed(const T& left, const std::optional<T>& right, const std::string& method) {
  return right.has_value() && Holds(left, *right, method);
}

std::string Text(const nlohmann::json& rule, const char* key) {
  // Numbers and booleans written without quotes read as their text.
  const auto found = rule.find(key);
  if (found == rule.end()) return {};
  if (found->is_string()) return found->get<std::string>();
  if (found->is_number() || found->is_boolean()) return found->dump();
  return {};
}

}  // namespace

// Text is compared untrimmed and in character order, so "10" < "9" holds for strings but not for
// numbers. An int32_t value of 5 against "5.0" is no match, since that text does not parse as an
// integer.
bool AdjustTrackingFilter::Compare(const Corvane::Utils::AnalyticValue& left, const std::string& right,
                                   const std::string& method) {
  if (const auto* text = std::get_if<std::string>(&left)) return Holds(*text, right, method);
  if (const auto* f = std::get_if<float>(&left)) return CompareParsed(*f, ParseNumber<float>(right), method);
  if (const auto* d = std::get_if<double>(&left)) return CompareParsed(*d, ParseNumber<double>(right), method);
  if (const auto* i = std::get_if<int32_t>(&left)) return CompareParsed(*i, ParseNumber<int32_t>(right), method);
  if (const auto* b = std::get_if<bool>(&left)) return CompareParsed(*b, ParseBool(right), method);
  // 64-bit integers and empty values never match.
  return false;
}

void AdjustTrackingFilter::Initialize(const std::string& json) {
  // Cleared before parsing, so a malformed text also drops the rules that were in force.
  m_configDict.clear();
  if (json.empty()) return;
  std::string why;
  const auto parsed = engine::ParseBoundedJson(json, &why);
  if (parsed.is_discarded() || !parsed.is_array()) {
    GetWorld().GetLog().Warning("AdjustTrackingFilter: the tracking rules are not a JSON array ({}); no rules",
        (parsed.is_discarded() ? why : std::string("another JSON value")));
    return;
  }
  for (const auto& item : parsed) {
    if (!item.is_object()) continue;
    EventFilterConfig rule;
    rule.eventName = Text(item, "eventName");
    rule.paramName = Text(item, "paramName");
    rule.paramValue = Text(item, "paramValue");
    rule.comparisonMethod = Text(item, "comparisonMethod");
    rule.appsflyerEventName = Text(item, "appsflyerEventName");
    rule.adjustEventToken = Text(item, "adjustEventToken");
    // Rules for one event keep their array order. The index expression copies the name into the
    // map before push_back moves the rule.
    m_configDict[rule.eventName].push_back(std::move(rule));
  }
}

void AdjustTrackingFilter::OnEventLogged(const std::string& eventName, const Corvane::Utils::AnalyticParams& parameters) {
  const auto found = m_configDict.find(eventName);
  if (found == m_configDict.end()) return;
  for (const auto& rule : found->second) {
    // A rule without a parameter name matches on the event name alone; otherwise a parameter
    // missing from the event means no match. Rules are judged separately, so two matching rules
    // track two tokens.
    bool match = rule.paramName.empty();
    if (!match) {
      const auto* value = parameters.Find(rule.paramName);
      match = value != nullptr && Compare(*value, rule.paramValue, rule.comparisonMethod);
    }
    if (match && attribution != nullptr) attribution->TrackEvent(rule.adjustEventToken);
  }
}

void AdjustTrackingFilter::OnPushNotificationRefreshed(const std::string& token) {
  if (attribution != nullptr) attribution->SetPushToken(token);
}

}  // namespace game
