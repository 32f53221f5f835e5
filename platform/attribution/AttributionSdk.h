#pragma once

#include "platform/common/RecentList.h"

#include <string>
#include <vector>

namespace engine {
class Logger;
}

namespace platform {

struct AttributionConfig {
  std::string appToken;
  std::string environment = "sandbox";  // "sandbox" or "production"
  std::string logLevel = "info";
  bool sendInBackground = false;
  bool eventBufferingEnabled = false;
  bool launchDeferredDeeplink = true;
};

// Desktop stand-in for the attribution SDK: started once with an app token
// and environment, then tracks events by token. The newest events are kept
// for tests (RecentList); events tracked before the start are kept too but
// marked as dropped, as the SDK would drop them.
class AttributionSdk {
 public:
  explicit AttributionSdk(engine::Logger* log = nullptr) : log(log) {}

  struct TrackedEvent {
    std::string token;
    bool delivered = false;  // false when tracked before Start
  };

  void Start(const AttributionConfig& config);
  void TrackEvent(const std::string& eventToken);
  void SetPushToken(const std::string& token);

  bool IsStarted() const { return started; }
  int StartCount() const { return starts; }
  const AttributionConfig& Config() const { return config; }
  const std::vector<TrackedEvent>& TrackedEvents() const { return tracked.Entries(); }
  // The delivered event tokens, in order.
  std::vector<std::string> DeliveredTokens() const;
  const std::string& PushToken() const { return pushToken; }

 private:
  engine::Logger* log;
  AttributionConfig config;
  bool started = false;
  int starts = 0;
  RecentList<TrackedEvent> tracked;
  std::string pushToken;
};

}  // namespace platform
