#pragma once

#include "engine/core/Component.h"
#include "game/services/analytics/AnalyticService.h"

#include <map>
#include <string>
#include <vector>

namespace platform {
class AttributionSdk;
}

namespace game {

// One remote-configured rule: when `eventName` is logged and its parameter
// `paramName` compares to `paramValue` by `comparisonMethod`, the attribution
// SDK tracks `adjustEventToken`.
struct EventFilterConfig {
  std::string eventName;
  std::string paramName;
  std::string paramValue;
  std::string comparisonMethod;
  std::string appsflyerEventName;  // carried, not used
  std::string adjustEventToken;
};

// Turns chosen analytics events into attribution events. The rules are data
// from remote config: they pick events and tokens, nothing more.
class AdjustTrackingFilter : public engine::Component {
 public:
  std::map<std::string, std::vector<EventFilterConfig>> m_configDict;

  // The SDK events go to (not owned); without one, matches go nowhere.
  void SetAttribution(platform::AttributionSdk* sdk) { attribution = sdk; }

  // Replaces every rule with the JSON array in `json`; empty or malformed text
  // leaves none.
  void Initialize(const std::string& json);
  void OnEventLogged(const std::string& eventName, const Corvane::Utils::AnalyticParams& parameters);
  void OnPushNotificationRefreshed(const std::string& token);

  // Whether `left` (the event's value) compares to `right` (the rule's text).
  static bool Compare(const Corvane::Utils::AnalyticValue& left, const std::string& right, const std::string& method);

 private:
  platform::AttributionSdk* attribution = nullptr;
};

}  // namespace game
