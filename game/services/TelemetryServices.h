#pragma once

#include "engine/core/Component.h"
#include "platform/reachability/Reachability.h"
#include "platform/remoteconfig/DependencyChecker.h"
#include "platform/remoteconfig/RemoteConfigService.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class World;
}

namespace platform {
class AnalyticsService;
class AttributionSdk;
class EngineAnalytics;
class HardwareBenchmark;
class LocalNotifications;
class Messaging;
}  // namespace platform

namespace Corvane::Utils {
class AnalyticService;
class FirebaseManager;
class GameInitialManager;
}  // namespace Corvane::Utils

namespace game {

class ABTestManager;
class AdjustTrackingFilter;
class CheckScreenAPI;
class FPSCounter;
class GameTrackingManager;
class NotificationManager;
class UserPropertiesTracker;

// How a run sets up the telemetry services.
struct TelemetryOptions {
  // The analytics database ("analytics.db") and the remote-config cache
  // ("remote_config_cache.json") go here; empty keeps both in memory.
  std::filesystem::path writableFolder;
  // --events FILE: every analytics event as one JSON line, in sending order.
  std::filesystem::path eventsFile;
  // --remote-config FILE_OR_URL: a JSON object of key -> value; empty: none.
  std::string remoteConfigSource;
  uint64_t seed = 1;
  // Tests and tools: force what a fetch ends in, or what the service check says.
  platform::ForcedFetch forcedFetch = platform::ForcedFetch::None;
  platform::DependencyStatus dependencyStatus = platform::DependencyStatus::Available;
  // Tests and tools: pretend the network is (un)reachable.
  std::optional<platform::NetworkReachability> reachability;
  std::string applicationVersion = "1.0.0";
  float remoteConfigFetchTimeExpire = 12.0f;  // hours
  // The ad helper's Initialize and InitAdsConfig.
  std::function<void()> initializeAds;
  std::function<void()> initAdsConfig;
};

// Owns the desktop stand-ins of the outside services for as long as the scene
// lives. Going away, it takes them from everything that still holds them.
class TelemetryServicesHost : public engine::Component {
 public:
  std::unique_ptr<platform::DependencyChecker> dependencyChecker;
  std::unique_ptr<platform::AnalyticsService> analytics;
  std::unique_ptr<platform::EngineAnalytics> engineAnalytics;
  std::unique_ptr<platform::RemoteConfigService> remoteConfig;
  std::unique_ptr<platform::Messaging> messaging;
  std::unique_ptr<platform::AttributionSdk> attribution;
  std::unique_ptr<platform::LocalNotifications> notifications;
  std::unique_ptr<platform::Reachability> reachability;
  std::unique_ptr<platform::HardwareBenchmark> benchmark;

  TelemetryServicesHost();
  ~TelemetryServicesHost() override;

 protected:
  void OnDestroy() override;
};

// Going to the background and quitting are the analytics' save points: the
// events logged so far reach analytics.db in one transaction. Added after the
// services, so it hears the pause or quit after those that log on it.
class AnalyticsSavePoint : public engine::Component {
 public:
  platform::AnalyticsService* analytics = nullptr;  // the host's; outlives this

 protected:
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
};

// What InstallTelemetryServices put into the World. Every pointer is owned
// by the scene.
struct TelemetryServices {
  TelemetryServicesHost* host = nullptr;
  Corvane::Utils::FirebaseManager* firebase = nullptr;
  Corvane::Utils::GameInitialManager* gameInitial = nullptr;
  Corvane::Utils::AnalyticService* analytics = nullptr;
  AdjustTrackingFilter* trackingFilter = nullptr;
  UserPropertiesTracker* userProperties = nullptr;
  ABTestManager* abTest = nullptr;
  NotificationManager* notifications = nullptr;
  GameTrackingManager* tracking = nullptr;
  FPSCounter* fpsCounter = nullptr;
  CheckScreenAPI* checkScreen = nullptr;

  // Commits the analytics events waiting in memory to analytics.db in one
  // transaction (the run calls it at the end of a level; the host does at
  // pause and quit). False when they could not be stored.
  bool FlushAnalytics() const;
  // "online" when any network is reachable, else "offline".
  bool IsInternetReachable() const;
};

// Adds the telemetry scene singletons and their stand-ins to a World: the
// main-thread dispatcher, the start-up manager (settings from
// "BuildGame/BuildSetting.json" in the content root), the remote-config /
// analytics / messaging manager (defaults from "config/remote_config_defaults.json"),
// the analytics hub with its attribution filter, the user-property tracker,
// the A/B tests, the notification manager, the product and first-time-user
// trackers, the frame-rate counter and the resolution check. Everything starts
// on the World's first frame.
TelemetryServices InstallTelemetryServices(engine::World& world, const TelemetryOptions& options);

}  // namespace game
