#pragma once

#include "engine/core/SceneSingleton.h"
#include "game/data/StorageDataBase.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {
class EngineAnalytics;
}

namespace game {
class AdjustTrackingFilter;
}

namespace Corvane::Utils {

// One parameter value of an analytics event. monostate is the empty value:
// such an entry is printed as "null" and never reaches the analytics service.
using AnalyticValue = std::variant<std::monostate, std::string, int32_t, int64_t, float, double, bool>;

// The value's text form: numbers as written, booleans "True"/"False",
// the empty value "".
std::string AnalyticValueText(const AnalyticValue& value);

// Ordered key -> value parameters of one event. Set replaces an existing key
// in place, so the order is the order keys were first added.
class AnalyticParams {
 public:
  using Entry = std::pair<std::string, AnalyticValue>;

  AnalyticParams() = default;
  AnalyticParams(std::initializer_list<Entry> list);

  AnalyticParams& Set(std::string key, AnalyticValue value);
  // A plain string literal is text, not bool.
  AnalyticParams& Set(std::string key, const char* value) { return Set(std::move(key), AnalyticValue(std::string(value))); }
  bool Remove(std::string_view key);
  const AnalyticValue* Find(std::string_view key) const;
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }

  bool empty() const { return entries.empty(); }
  size_t size() const { return entries.size(); }
  auto begin() const { return entries.begin(); }
  auto end() const { return entries.end(); }
  const std::vector<Entry>& Entries() const { return entries; }

 private:
  std::vector<Entry> entries;
};

// Where an event goes. Values outside the named ones go everywhere.
enum class ANALYTIC_MODULE : int32_t {
  ALL = 0,
  TALLO = 1,
  FIREBASE = 2,
  APPSFLYER = 3,
  FACEBOOK = 4,
  FIREBASE_COUNTLY = 5,
  COUNTLY = 6,
  TALLO_FIREBASE = 7,
  TALLO_APPFLYER = 8,
  TALLO_FACEBOOK = 9,
  TALLO_FIREBASE_APPSFLYER = 10,
  TALLO_APPFLYER_FACEBOOK = 11,
  TALLO_FACEBOOK_FIREBASE = 12,
  ALL_EXCLUDE_APPSFLYER = 13,
  FIREBASE_APPSLYER = 14,
};

struct AnalyticRoute {
  bool engineAnalytics = false;
  bool analyticsService = false;
};
AnalyticRoute RouteOf(ANALYTIC_MODULE module);

// Keys and values shared by the ad and product events.
struct GameTrackingGlobalConst {
  static constexpr const char* ACCUMULATED_COUNT = "accumulated_count";
  static constexpr const char* LOCATION = "location";
  static constexpr const char* CONNECTION = "connection";
  static constexpr const char* REWARD = "reward";
  static constexpr const char* GAMEPLAY_FPS = "gameplay_fps";
  static constexpr const char* ONLINE = "online";
  static constexpr const char* OFFLINE = "offline";
};

// The shared tracking texts; one set per World (kept by the hub), all empty at start.
struct GameTrackingGlobalVariables {
  std::string location;
  std::string connection;
  std::string reward;
};

// Running per-event counts of this install, stored under "PocketSalvoAnalytics".
class UserAnalyticsData : public DataStorage::StorageDataBase {
 public:
  static constexpr const char* kKey = "PocketSalvoAnalytics";
  UserAnalyticsData() : StorageDataBase(kKey) {}

  std::string name = kKey;
  std::map<std::string, int32_t> accumulatedCountDics;

  std::string ToJSonString() const override;
  static UserAnalyticsData FromJSonString(std::string_view json, std::string* error = nullptr);
  // A fresh record when the key is absent or its text is not a record.
  static UserAnalyticsData Load(engine::KeyValueStore& store, engine::Logger& log);
};

// The one entry for analytics events: stamps each event with its running
// count, prints it, routes it, and shows it to the attribution filter.
class AnalyticService : public engine::SceneSingleton<AnalyticService> {
 public:
  bool isShowDebugLog = true;
  bool isEnableAnalytics = true;
  // Set in the scene; may be absent.
  game::AdjustTrackingFilter* m_adjustEventFilter = nullptr;
  UserAnalyticsData userAnalyticsData;

  // The engine's own custom-event sink (not owned); may be absent.
  void SetEngineAnalytics(platform::EngineAnalytics* sink) { engineAnalytics = sink; }

  // The caller's set is changed in place: any "accumulated_count" it held is
  // replaced by the stamped count.
  void LogEvent(std::string_view eventName, AnalyticParams& parameters, ANALYTIC_MODULE module);
  void LogEvent(std::string_view eventName, AnalyticParams&& parameters, ANALYTIC_MODULE module);
  void LogEvent(std::string_view eventName, ANALYTIC_MODULE module);

  void OnFirebaseRemoteConfigLoaded(const std::string& rulesJson);
  void OnPushNotificationTokenRefresh(const std::string& token);
  void SetUserProperties(const std::map<std::string, std::string>& properties);

  GameTrackingGlobalVariables& Globals() { return globals; }

  // The dump printed under each event; "empty" for an absent set.
  static std::string ParameterDump(const AnalyticParams* parameters);
  // Every blank and '-' becomes '_'.
  static std::string CleanName(std::string_view name);

  // The counts reach the store here (the app going to the background, or quitting).
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void SaveCounts();

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  void LogEventImpl(std::string_view eventName, AnalyticParams& parameters, ANALYTIC_MODULE module);

  platform::EngineAnalytics* engineAnalytics = nullptr;
  GameTrackingGlobalVariables globals;
  bool loaded = false;
};

}  // namespace Corvane::Utils
