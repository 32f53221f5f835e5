/*
 * Counts each analytics event, stamps the running count on its parameters and passes it to the
 * sinks its module selects. The LogEvent overloads all end in LogEventImpl, which raises the count
 * in userAnalyticsData, prints the event, then feeds the engine sink, Firebase and the attribution
 * filter in that order. The counts are read from the store once on enable and handed back on pause
 * and quit, so in between they live in memory only.
 */
#include "game/services/analytics/AnalyticService.h"

#include "engine/storage/KeyValueStore.h"
#include "game/services/analytics/AdjustTrackingFilter.h"
#include "game/services/startup/FirebaseManager.h"
#include "platform/analytics/EngineAnalytics.h"
#include "engine/storage/BoundedJson.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace Corvane::Utils {

std::string AnalyticValueText(const AnalyticValue& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(const std::string& text) const { return text; }
    std::string operator()(int32_t number) const { return std::to_string(number); }
    std::string operator()(int64_t number) const { return std::to_string(number); }
    // fmt writes the shortest text that reads back as the same number: 0.1f gives "0.1", where
    // std::to_string would give "0.100000".
    std::string operator()(float number) const { return fmt::format("{}", number); }
    std::string operator()(double number) const { return fmt::format("{}", number); }
    std::string operator()(bool flag) const { return flag ? "True" : "False"; }
  };
  return std::visit(Visitor{}, value);
}

// Goes through Set, so a repeated key keeps its first place and its last value: a=1, b=2, a=3
// becomes a=3, b=2.
AnalyticParams::AnalyticParams(std::initializer_list<Entry> list) {
  for (const auto& entry : list) Set(entry.first, entry.second);
}

AnalyticParams& AnalyticParams::Set(std::string key, AnalyticValue value) {
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.first == key; });
  if (found != entries.end()) {
    found->second = std::move(value);
  } else {
    entries.emplace_back(std::move(key), std::move(value));
  }
  return *this;
}

bool AnalyticParams::Remove(std::string_view key) {
  const auto before = entries.size();
  std::erase_if(entries, [&](const Entry& e) { return e.first == key; });
  return entries.size() != before;
}

// The pointer leads into the entry vector, so a later Set or Remove may invalidate it.
const AnalyticValue* AnalyticParams::Find(std::string_view key) const {
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.first == key; });
  return found != entries.end() ? &found->second : nullptr;
}

// The pair is {engineAnalytics, analyticsService}. A module with both off still has its event
// counted and shown to the attribution filter, because LogEventImpl does that outside the route.
AnalyticRoute RouteOf(ANALYTIC_MODULE module) {
  switch (module) {
    case ANALYTIC_MODULE::TALLO:
    case ANALYTIC_MODULE::TALLO_APPFLYER:
    case ANALYTIC_MODULE::TALLO_APPFLYER_FACEBOOK:
      return {true, false};
    case ANALYTIC_MODULE::FIREBASE:
    case ANALYTIC_MODULE::FIREBASE_COUNTLY:
    case ANALYTIC_MODULE::FIREBASE_APPSLYER:
      return {false, true};
    case ANALYTIC_MODULE::APPSFLYER:
    case ANALYTIC_MODULE::TALLO_FACEBOOK:
      return {false, false};
    default:
      return {true, true};
  }
}

std::string UserAnalyticsData::ToJSonString() const {
  nlohmann::ordered_json json;
  json["name"] = name;
  nlohmann::ordered_json counts = nlohmann::ordered_json::object();
  for (const auto& [event, count] : accumulatedCountDics) counts[event] = count;
  json["accumulatedCountDics"] = std::move(counts);
  // The replace handler substitutes invalid UTF-8 in an event name; the default handler would
  // throw and the save would fail.
  return json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// A usable record comes back in every case. The error is set only when the text as a whole is not
// a JSON object; a missing or wrongly typed field silently keeps its default.
UserAnalyticsData UserAnalyticsData::FromJSonString(std::string_view text, std::string* error) {
  UserAnalyticsData record;
  std::string why;
  const auto json = engine::ParseBoundedJson<nlohmann::ordered_json>(text, &why);
  if (json.is_discarded() || !json.is_object()) {
    if (error) *error = json.is_discarded() ? why : "the text is not a JSON object";
    return record;
  }
  if (const auto found = json.find("name"); found != json.end() && found->is_string()) record.name = found->get<std::string>();
  if (const auto found = json.find("accumulatedCountDics"); found != json.end() && found->is_object()) {
    for (const auto& [event, count] : found->items()) {
      // A count that is not a 32-bit number is dropped alone; the others stay.
      if (count.is_number_integer() && count.get<int64_t>() >= 0 && count.get<int64_t>() <= INT32_MAX) {
        // The range check above makes this cast exact. An event whose count was dropped starts
        // over, so its next stamp is 1.
        record.accumulatedCountDics[event] = static_cast<int32_t>(count.get<int64_t>());
      }
    }
  }
  return record;
}

UserAnalyticsData UserAnalyticsData::Load(engine::KeyValueStore& store, engine::Logger& log) {
  if (!store.HasKey(kKey)) return {};
  const std::string text = store.GetString(kKey);
  log.Debug("sJSonData Load: {} {}", kKey, text);
  std::string error;
  UserAnalyticsData record = FromJSonString(text, &error);
  if (!error.empty()) log.Error("Stored record {} is not valid JSON, using defaults: {}", kKey, error);
  return record;
}

// Used only for the name sent to Firebase. "level-up 2" becomes "level_up_2", while counts, the
// engine sink and the filter keep the raw name, so "a b" and "a-b" are counted apart but reach
// Firebase as one name.
std::string AnalyticService::CleanName(std::string_view name) {
  std::string out(name);
  std::replace(out.begin(), out.end(), ' ', '_');
  std::replace(out.begin(), out.end(), '-', '_');
  return out;
}

std::string AnalyticService::ParameterDump(const AnalyticParams* parameters) {
  if (parameters == nullptr) return "empty";
  std::string out = "{\n";
  for (const auto& [key, value] : *parameters) {
    // The empty value is spelled out here because AnalyticValueText would give a blank, which
    // looks the same as an empty string.
    const std::string text = std::holds_alternative<std::monostate>(value) ? "null" : AnalyticValueText(value);
    // The widths are minimums: short texts are padded into columns and longer ones are printed
    // whole. Doubled braces print as single ones.
    out += fmt::format("    {{ {:<40},  {:<60} }},\n", key, text);
  }
  out += "}";
  return out;
}

void AnalyticService::Awake() {
  SceneSingleton::Awake();
}

void AnalyticService::OnEnable() {
  // The loaded flag keeps a second enable from replacing counts raised since the last save with
  // the older stored ones.
  if (IsDuplicate() || loaded) return;
  userAnalyticsData = UserAnalyticsData::Load(GetWorld().GetStore(), GetWorld().GetLog());
  loaded = true;
}

void AnalyticService::LogEvent(std::string_view eventName, AnalyticParams& parameters, ANALYTIC_MODULE module) {
  LogEventImpl(eventName, parameters, module);
}

// The named parameter is an lvalue here, so temporaries share the same path and the stamped set is
// simply discarded afterwards.
void AnalyticService::LogEvent(std::string_view eventName, AnalyticParams&& parameters, ANALYTIC_MODULE module) {
  LogEventImpl(eventName, parameters, module);
}

void AnalyticService::LogEvent(std::string_view eventName, ANALYTIC_MODULE module) {
  AnalyticParams parameters;
  LogEventImpl(eventName, parameters, module);
}

void AnalyticService::LogEventImpl(std::string_view eventName, AnalyticParams& parameters, ANALYTIC_MODULE module) {
  // Returns before counting, so events logged while analytics is off neither raise the count nor
  // reach the filter.
  if (!isEnableAnalytics) return;
  const std::string name(eventName);
  // Set alone would replace an existing stamp in place; removing it first puts the count last in
  // the order.
  parameters.Remove(GameTrackingGlobalConst::ACCUMULATED_COUNT);
  int32_t& count = userAnalyticsData.accumulatedCountDics[name];
  // A new event starts at 0 from the map lookup, so its first stamp is 1. At INT32_MAX the count
  // stays put, as signed overflow is undefined.
  count = count < INT32_MAX ? count + 1 : count;
  // Stored as int32_t, which lets filter rules test the count; Compare never matches a 64-bit
  // value.
  parameters.Set(GameTrackingGlobalConst::ACCUMULATED_COUNT, count);

  auto& log = GetWorld().GetLog();
  if (isShowDebugLog) log.Debug("==========  Event name:    {}  ==========\n{}", name, ParameterDump(&parameters));

  const AnalyticRoute route = RouteOf(module);
  if (route.engineAnalytics && engineAnalytics != nullptr) {
    std::vector<std::pair<std::string, std::string>> texts;
    texts.reserve(parameters.size());
    for (const auto& [key, value] : parameters) texts.emplace_back(key, AnalyticValueText(value));
    // This sink takes every value as text, whereas Firebase below receives the typed parameters.
    engineAnalytics->CustomEvent(name, std::move(texts));
  }
  if (route.analyticsService) {
    auto* firebase = FirebaseManager::Instance(GetWorld());
    // An event logged before Firebase analytics has started is not queued here for later, though
    // its count has already gone up.
    if (firebase != nullptr && firebase->IsFirebaseAnalyticInitSuccess()) firebase->LogEvent(CleanName(name), parameters);
  }
  // Runs whatever the module, with the raw name and after stamping, so rules must name events as
  // the game logs them.
  if (m_adjustEventFilter != nullptr) m_adjustEventFilter->OnEventLogged(name, parameters);
}

void AnalyticService::OnFirebaseRemoteConfigLoaded(const std::string& rulesJson) {
  if (m_adjustEventFilter != nullptr) m_adjustEventFilter->Initialize(rulesJson);
}

void AnalyticService::OnPushNotificationTokenRefresh(const std::string& token) {
  if (m_adjustEventFilter != nullptr) m_adjustEventFilter->OnPushNotificationRefreshed(token);
}

void AnalyticService::SetUserProperties(const std::map<std::string, std::string>& properties) {
  auto* firebase = FirebaseManager::Instance(GetWorld());
  if (firebase == nullptr) return;
  for (const auto& [key, value] : properties) firebase->SetUserProperty(key, value);
}

void AnalyticService::SaveCounts() {
  // A duplicate never loaded the stored counts, so saving its record would put its own in their
  // place.
  if (IsDuplicate()) return;
  userAnalyticsData.SaveData(GetWorld().GetStore(), GetWorld().GetLog());
}

void AnalyticService::OnApplicationPause(bool paused) {
  if (paused) SaveCounts();
}

void AnalyticService::OnApplicationQuit() { SaveCounts(); }

}  // namespace Corvane::Utils
