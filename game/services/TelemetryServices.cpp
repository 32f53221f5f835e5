/*
 * Builds the telemetry part of a scene and takes it apart again. One host component owns the
 * platform services, and the manager components created after it borrow raw pointers to them, so
 * the host has to come first. The save point is created last and flushes the analytics when the
 * application pauses or quits. When the host is destroyed it clears the borrowed pointers before
 * its own members free the services. The struct handed back to the caller holds plain pointers to
 * components that belong to the world.
 */
#include "game/services/TelemetryServices.h"

#include "engine/assets/Assets.h"
#include "engine/core/World.h"
#include "engine/random/RandomSource.h"
#include "engine/storage/KeyValueStore.h"
#include "game/services/abtest/ABTestManager.h"
#include "game/services/analytics/AdjustTrackingFilter.h"
#include "game/services/analytics/AnalyticService.h"
#include "game/services/analytics/UserPropertiesTracker.h"
#include "game/services/notifications/NotificationManager.h"
#include "game/services/startup/FirebaseManager.h"
#include "game/services/startup/GameInitialManager.h"
#include "game/services/tracking/GameTrackingManager.h"
#include "game/util/CheckScreenAPI.h"
#include "game/util/DoOnMainThread.h"
#include "game/services/tracking/FPSCounter.h"
#include "platform/analytics/AnalyticsService.h"
#include "platform/analytics/EngineAnalytics.h"
#include "platform/attribution/AttributionSdk.h"
#include "platform/benchmark/HardwareBenchmark.h"
#include "platform/messaging/Messaging.h"
#include "platform/notifications/LocalNotifications.h"

#include <fmt/format.h>

namespace game {

namespace {

constexpr const char* kDefaultsPath = "config/remote_config_defaults.json";
constexpr const char* kDeviceIdKey = "DeviceUniqueIdentifier";

// A stable id for this install, made once from the run's seed and kept in the store.
std::string DeviceIdentifier(engine::World& world, uint64_t seed) {
  // An id already in the store wins, so a different seed in a later run does not change the id of
  // an existing install.
  auto& store = world.GetStore();
  std::string id = store.GetString(kDeviceIdKey);
  if (!id.empty()) return id;
  // The constant gives this draw a different start from a source made with the plain seed. With an
  // empty store, the same seed leads to the same id.
  engine::RandomSource random(seed ^ 0x646576696365ull);
  // Each of the four numbers is padded with zeros to at least eight hex digits, so the id has at
  // least 32 characters.
  id = fmt::format("{:08x}{:08x}{:08x}{:08x}", random.NextUInt(), random.NextUInt(), random.NextUInt(), random.NextUInt());
  // Saved at once, so the id does not depend on a later save being reached.
  store.SetString(kDeviceIdKey, id);
  store.Save();
  return id;
}

// Gives each component a node of its own under the given name. The world owns both, and the
// reference is only for wiring them up.
template <class T>
T& AddSingleton(engine::World& world, const char* name) {
  return world.CreateNode(name).AddComponent<T>();
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares several
// service types, and unique_ptr needs the complete type to delete its object.
TelemetryServicesHost::TelemetryServicesHost() = default;
TelemetryServicesHost::~TelemetryServicesHost() = default;

// Only going into the background flushes; the call with paused false, on resume, does nothing.
void AnalyticsSavePoint::OnApplicationPause(bool paused) {
  if (paused && analytics != nullptr) analytics->Flush();
}

void AnalyticsSavePoint::OnApplicationQuit() {
  if (analytics != nullptr) analytics->Flush();
}

// Runs while the unique_ptr members still exist, so the pointers cleared here are valid up to that
// moment.
void TelemetryServicesHost::OnDestroy() {
  // Whoever is still alive lets go of the services before they are freed.
  auto& world = GetWorld();
  // Each manager is looked up again and checked for null, because it may already be gone when the
  // scene is torn down. The empty struct replaces all the service pointers in one call.
  if (auto* firebase = Corvane::Utils::FirebaseManager::Instance(world)) firebase->SetServices({});
  if (auto* start = Corvane::Utils::GameInitialManager::Instance(world)) start->SetAttribution(nullptr);
  if (auto* notificationsManager = DUroreduvi::LocalPush::NotificationManagerBase::Instance(world)) {
    notificationsManager->SetService(nullptr);
  }
  if (auto* hub = Corvane::Utils::AnalyticService::Instance(world)) hub->SetEngineAnalytics(nullptr);
  // Filters are searched by type, so this reaches every one found and not just the one installed
  // below.
  for (auto* filter : world.FindObjectsOfType<AdjustTrackingFilter>(true)) filter->SetAttribution(nullptr);
}

// Creates the services first, then the components that use them, and sets each component's options
// right after adding it. A new service that others borrow belongs in the host, with a matching
// release in OnDestroy.
TelemetryServices InstallTelemetryServices(engine::World& world, const TelemetryOptions& options) {
  TelemetryServices out;
  auto& log = world.GetLog();

  auto& host = AddSingleton<TelemetryServicesHost>(world, "[TelemetryServices]");
  out.host = &host;
  host.dependencyChecker = std::make_unique<platform::DependencyChecker>(options.dependencyStatus);
  platform::AnalyticsServiceOptions analyticsOptions;
  // The path is set only when there is a folder; joining an empty folder would give a relative
  // "analytics.db" in the working directory.
  if (!options.writableFolder.empty()) analyticsOptions.databaseFile = options.writableFolder / "analytics.db";
  analyticsOptions.eventsFile = options.eventsFile;
  host.analytics = std::make_unique<platform::AnalyticsService>(analyticsOptions, log);
  host.engineAnalytics = std::make_unique<platform::EngineAnalytics>();
  platform::RemoteConfigOptions remoteOptions;
  remoteOptions.source = options.remoteConfigSource;
  remoteOptions.forced = options.forcedFetch;
  if (!options.writableFolder.empty()) remoteOptions.cacheFile = options.writableFolder / "remote_config_cache.json";
  host.remoteConfig = std::make_unique<platform::RemoteConfigService>(remoteOptions, log, world.GetDispatcher());
  host.messaging = std::make_unique<platform::Messaging>(platform::MessagingOptions{options.seed, {}});
  host.attribution = std::make_unique<platform::AttributionSdk>(&log);
  host.notifications = std::make_unique<platform::LocalNotifications>();
  host.reachability = std::make_unique<platform::Reachability>();
  // An empty optional is passed on as well, which means no reachability is forced.
  host.reachability->SetOverride(options.reachability);
  host.benchmark = std::make_unique<platform::HardwareBenchmark>();

  game::DoOnMainThread::Ensure(world);

  auto& firebase = AddSingleton<Corvane::Utils::FirebaseManager>(world, "FirebaseManager");
  firebase.remoteConfigFetchTimeExpire = options.remoteConfigFetchTimeExpire;
  // When the defaults cannot be read, an empty JSON object stands in, so the manager still gets
  // text that parses.
  firebase.firebaseRemoteDefaultResources = world.GetAssets().ReadText(kDefaultsPath).value_or("{}");
  Corvane::Utils::FirebaseServices services;
  services.dependencyChecker = host.dependencyChecker.get();
  services.analytics = host.analytics.get();
  services.remoteConfig = host.remoteConfig.get();
  services.messaging = host.messaging.get();
  // The id is a string held in the struct itself, unlike the pointers above it, which stay the
  // host's.
  services.deviceUniqueIdentifier = DeviceIdentifier(world, options.seed);
  firebase.SetServices(std::move(services));
  out.firebase = &firebase;

  // The filter and the hub share one node, and the filter is added first so that the hub can be
  // pointed at it.
  auto& hubNode = world.CreateNode("AnalyticService");
  auto& filter = hubNode.AddComponent<AdjustTrackingFilter>();
  filter.SetAttribution(host.attribution.get());
  auto& hub = hubNode.AddComponent<Corvane::Utils::AnalyticService>();
  hub.m_adjustEventFilter = &filter;
  hub.SetEngineAnalytics(host.engineAnalytics.get());
  out.analytics = &hub;
  out.trackingFilter = &filter;

  out.userProperties = &AddSingleton<UserPropertiesTracker>(world, "UserPropertiesTracker");

  auto& abTest = AddSingleton<ABTestManager>(world, "ABTestManager");
  abTest.applicationVersion = options.applicationVersion;
  out.abTest = &abTest;

  // Added before the start-up manager, so its notice listeners exist first.
  auto& start = AddSingleton<Corvane::Utils::GameInitialManager>(world, "GameInitialManager");
  start.LoadSettingsAsset();
  start.SetAttribution(host.attribution.get());
  start.initializeAds = options.initializeAds;
  start.initAdsConfig = options.initAdsConfig;
  out.gameInitial = &start;

  auto& notifications = AddSingleton<NotificationManager>(world, "NotificationManager");
  notifications.SetService(host.notifications.get());
  out.notifications = &notifications;

  out.tracking = &GameTrackingManager::Instance(world);
  out.fpsCounter = &AddSingleton<FPSCounter>(world, "FPSCounter");
  out.checkScreen = &AddSingleton<CheckScreenAPI>(world, "CheckScreenAPI");
  // Last, so it hears a pause or quit after the services that log on it.
  world.CreateNode("[AnalyticsSavePoint]").AddComponent<AnalyticsSavePoint>().analytics = host.analytics.get();
  return out;
}

// Having no host or no analytics service counts as success, since no events are waiting then.
// Otherwise the result is that of the flush itself.
bool TelemetryServices::FlushAnalytics() const {
  return host == nullptr || host->analytics == nullptr || host->analytics->Flush();
}

// Here a missing host or service counts as offline, the opposite default to FlushAnalytics.
bool TelemetryServices::IsInternetReachable() const {
  return host != nullptr && host->reachability &&
         host->reachability->InternetReachability() != platform::NetworkReachability::NotReachable;
}

}  // namespace game
