/*
 * Records attribution events in memory, marking each with whether the SDK had been started when it
 * was tracked.
 */
#include "platform/attribution/AttributionSdk.h"

#include "engine/log/Logger.h"

namespace platform {

void AttributionSdk::Start(const AttributionConfig& value) {
  // Counts ignored starts as well; the first configuration stays in force.
  ++starts;
  if (started) {
    if (log) log->Warning("Attribution: already started; the second start is ignored");
    return;
  }
  config = value;
  started = true;
  // The app token is an account secret: it is not written to the log.
  if (log) log->Info("Attribution: started in the {} environment", config.environment);
}

// The flag is fixed here, so a later Start does not turn earlier events into delivered ones.
void AttributionSdk::TrackEvent(const std::string& eventToken) { tracked.Add(TrackedEvent{eventToken, started}); }

void AttributionSdk::SetPushToken(const std::string& token) { pushToken = token; }

std::vector<std::string> AttributionSdk::DeliveredTokens() const {
  std::vector<std::string> out;
  for (const auto& event : tracked.Entries()) {
    if (event.delivered) out.push_back(event.token);
  }
  return out;
}

}  // namespace platform
