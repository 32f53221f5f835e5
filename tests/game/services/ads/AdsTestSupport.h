#pragma once

#include "engine/core/World.h"
#include "engine/log/LogCapture.h"
#include "game/services/ads/AdHelper.h"
#include "game/services/ads/AdServices.h"
#include "game/services/analytics/AnalyticService.h"
#include "game/services/analytics/UserPropertiesTracker.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace adstest {

inline constexpr const char* kSettings =
    R"({"ironsrc_android_key":"test-app-key-1234","ironsrc_ios_key":"ios-key-0000","admobID":"","is_banner_active":true})";

// Quick, full-fill ads: an interstitial loads in 0.5 s and plays 5 s, a
// rewarded video loads in 0.5 s and plays 20 s, a banner loads in 0.2 s.
inline platform::AdNetworkConfig QuickAds() {
  platform::AdNetworkConfig config;
  config.interstitial.loadLatency = 0.5f;
  config.interstitial.watchTime = 5.0f;
  config.rewarded.loadLatency = 0.5f;
  config.rewarded.watchTime = 20.0f;
  config.banner.loadLatency = 0.2f;
  return config;
}

// A World with the analytics hub, the user-property tracker and the ad
// services; events are read back from the hub's event log lines.
class AdsWorld {
 public:
  explicit AdsWorld(platform::AdNetworkConfig config = QuickAds(), bool windowed = false)
      : world(std::make_unique<engine::World>(testsupport::QuietWorldOptions(7))), log(world->GetLog().AddCapture()) {
    hub = &world->CreateNode("Analytics").AddComponent<Corvane::Utils::AnalyticService>();
    tracker = &world->CreateNode("Tracker").AddComponent<game::UserPropertiesTracker>();
    Corvane::Utils::AdServicesOptions options;
    options.adConfig = config;
    options.providerSettings = kSettings;
    options.windowed = windowed;
    options.deviceUniqueIdentifier = "device-42";
    options.metaData = {true, true, false, 1};
    services = Corvane::Utils::InstallAdServices(*world, options);
    helper = services.adHelper;
    world->Step();
  }

  // The scene goes before the stand-ins it talks to.
  ~AdsWorld() { world.reset(); }

  double Now() const { return world->GetTime().realtimeSinceStartup; }
  platform::AdMediationNetwork& Network() { return services.host->Network(); }

  // Steps frames until the real-time clock reaches `seconds`.
  void RunUntil(double seconds) {
    while (Now() + 1e-9 < seconds) world->Step();
  }

  size_t Mark() const { return log.Entries().size(); }

  // Event names sent through the hub since `mark`, in order.
  std::vector<std::string> Events(size_t mark = 0) const {
    std::vector<std::string> names;
    const std::string prefix = "==========  Event name:    ";
    const auto& entries = log.Entries();
    for (size_t i = mark; i < entries.size(); ++i) {
      const std::string& text = entries[i].text;
      if (text.rfind(prefix, 0) != 0) continue;
      const size_t end = text.find("  ==========", prefix.size());
      names.push_back(text.substr(prefix.size(), end - prefix.size()));
    }
    return names;
  }

  int Count(const std::string& name, size_t mark = 0) const {
    const auto names = Events(mark);
    return static_cast<int>(std::count(names.begin(), names.end(), name));
  }

  // The parameter dump of the last `name` event since `mark`.
  std::string LastDump(const std::string& name, size_t mark = 0) const {
    const std::string head = "==========  Event name:    " + name + "  ==========";
    const auto& entries = log.Entries();
    std::string found;
    for (size_t i = mark; i < entries.size(); ++i) {
      if (entries[i].text.rfind(head, 0) == 0) found = entries[i].text.substr(head.size());
    }
    return found;
  }

  int Stored(const char* key) { return world->GetStore().GetInt(key, 0); }

  std::unique_ptr<engine::World> world;
  engine::LogCapture& log;
  Corvane::Utils::AnalyticService* hub = nullptr;
  game::UserPropertiesTracker* tracker = nullptr;
  Corvane::Utils::AdServices services;
  Corvane::Utils::AdHelper* helper = nullptr;
};

// Only the names in `keep`, in order.
inline std::vector<std::string> Only(const std::vector<std::string>& names, const std::vector<std::string>& keep) {
  std::vector<std::string> out;
  for (const auto& n : names) {
    if (std::find(keep.begin(), keep.end(), n) != keep.end()) out.push_back(n);
  }
  return out;
}

}  // namespace adstest
