/*
 * Brings up Firebase analytics, messaging and remote config, and gives the game access to them.
 * Init starts the dependency check; when it passes, InitializeFirebase turns on each enabled
 * service and starts a remote config fetch. Update must keep running, since it polls the services
 * and announces the end of activation. Results that arrive through callbacks are queued for the
 * main thread or left as a flag for Update. Until remote config is ready, the typed getters return
 * the caller's fallback.
 */
#include "game/services/startup/FirebaseManager.h"

#include "game/services/analytics/AnalyticService.h"
#include "game/util/DoOnMainThread.h"
#include "platform/analytics/AnalyticsService.h"
#include "platform/messaging/Messaging.h"
#include "platform/remoteconfig/DependencyChecker.h"
#include "platform/remoteconfig/RemoteConfigService.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <ctime>
#include <limits>
#include <exception>

namespace Corvane::Utils {

namespace {

// Clock seconds as a UTC date and time, for the fetch log lines.
std::string TimeText(double seconds) {
  // Rounds down to whole seconds, so 86399.9 gives "1970-01-01 23:59:59". If the time cannot be
  // split into a date, the raw number is returned.
  const std::time_t whole = static_cast<std::time_t>(std::floor(seconds));
  std::tm parts{};
  if (gmtime_r(&whole, &parts) == nullptr) return fmt::format("{}", seconds);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
  return buffer;
}

}  // namespace

// The returned id is what Remove needs. Ids count up and are not reused, so an old id cannot
// remove a newer listener.
int BoolSignal::Add(std::function<void(bool)> listener) {
  listeners.emplace_back(nextId, std::move(listener));
  return nextId++;
}

void BoolSignal::Remove(int id) {
  std::erase_if(listeners, [id](const auto& entry) { return entry.first == id; });
}

void BoolSignal::Invoke(bool value) const {
  // Works on a copy so that listeners may add or remove entries while it runs. One removed during
  // the round is still called in that round; one added waits for the next.
  const auto snapshot = listeners;
  for (const auto& entry : snapshot) {
    if (entry.second) entry.second(value);
  }
}

FirebaseManager::FirebaseManager() = default;
FirebaseManager::~FirebaseManager() = default;

void FirebaseManager::Awake() { SceneSingleton::Awake(); }

void FirebaseManager::SetServices(FirebaseServices value) {
  // Has to run before the services are replaced, because it clears the listeners on the current
  // messaging service. After the move it would reach the new one and leave the old one hooked.
  UnhookMessaging();
  services = std::move(value);
  if (!IsDuplicate() && IsActiveAndEnabled()) HookMessaging();
}

void FirebaseManager::OnEnable() {
  // A duplicate instance must not hook, or it would replace the listeners of the registered one.
  if (!IsDuplicate()) HookMessaging();
}

void FirebaseManager::OnDisable() { UnhookMessaging(); }

void FirebaseManager::OnDestroy() {
  UnhookMessaging();
  SceneSingleton::OnDestroy();
}

void FirebaseManager::HookMessaging() {
  // OnEnable and SetServices can both lead here; messagingHooked makes the second call do nothing.
  if (!enableFirebaseCloudMessage || services.messaging == nullptr || messagingHooked) return;
  services.messaging->SetTokenRegistrationOnInitEnabled(true);
  services.messaging->SetTokenListener([this](const std::string& token) { OnTokenReceived(token); });
  services.messaging->SetMessageListener([this](const platform::MessagingMessage& message) { OnMessageReceived(message); });
  messagingHooked = true;
}

void FirebaseManager::UnhookMessaging() {
  if (!messagingHooked || services.messaging == nullptr) return;
  services.messaging->SetTokenListener({});
  services.messaging->SetMessageListener({});
  messagingHooked = false;
}

void FirebaseManager::QueueOnMainThread(std::function<void()> action) {
  game::DoOnMainThread::Ensure(GetWorld()).QueueOnMainThread(std::move(action));
}

void FirebaseManager::Update() {
  if (services.dependencyChecker != nullptr) services.dependencyChecker->Poll();
  if (services.messaging != nullptr) services.messaging->Poll();
  if (services.remoteConfig != nullptr) services.remoteConfig->Poll();
  // The activation callback only sets activationEnded, and the listeners are called from here.
  // Clearing waitingActivation first makes this happen once per activation, and the initialized
  // flag is already true when listeners look at it.
  if (waitingActivation && activationEnded.load()) {
    waitingActivation = false;
    m_isOnlineConfigInitialized = true;
    onRemoteConfigFetchComplete.Invoke(true);
  }
}

void FirebaseManager::Init() {
  if (services.dependencyChecker == nullptr) {
    // Without a checker the start takes the same path as a failed check: an error in the log and
    // no service started.
    OnDependencyChecked(platform::DependencyStatus::UnavailableOther);
    return;
  }
  services.dependencyChecker->CheckAndFixDependenciesAsync(
      [this](platform::DependencyStatus status) { OnDependencyChecked(status); });
}

void FirebaseManager::OnDependencyChecked(platform::DependencyStatus status) {
  dependencyStatusName = platform::DependencyStatusName(status);
  if (status != platform::DependencyStatus::Available) {
    GetWorld().GetLog().Error("Could not resolve all Firebase dependencies: {}", dependencyStatusName);
    return;
  }
  // Opens the remote config getters through RemoteReady. With any other status this line is not
  // reached and they keep returning fallbacks.
  dependencyAvailable = true;
  InitializeFirebase();
}

void FirebaseManager::InitializeFirebase() {
  auto& log = GetWorld().GetLog();
  log.Info("Corvane InitializeFirebase");
  if (enableFirebaseAnalytic && services.analytics != nullptr) {
    services.analytics->SetAnalyticsCollectionEnabled(true);
    QueueOnMainThread([this] {
      // Checked again because SetServices may have replaced the services by the time the queued
      // action runs.
      if (services.analytics != nullptr) services.analytics->SetUserId(services.deviceUniqueIdentifier);
    });
    isFirebaseAnalyticInitSuccess = true;
  }
  if (enableFirebaseCloudMessage && services.messaging != nullptr) {
    // A failed subscription is caught here so that remote config below still starts.
    try {
      services.messaging->Subscribe(topic);
      log.Info("Firebase Messaging Initialized");
    } catch (const std::exception& error) {
      log.Error("cloud messaging init failed");
      log.Info("Messaging said: {}", error.what());
    }
  }
  if (enableFirebaseRemoteConfig && services.remoteConfig != nullptr) {
    services.remoteConfig->ApplySettings();
    FetchDataAsync();
    log.Info("RemoteConfig configured and ready!");
  }
  // Tells listeners that the start-up calls were made, not that the fetch has ended.
  // SubscribeFetchComplete is for the latter.
  QueueOnMainThread([this] { onCheckFirebaseDependencyFinish.Invoke(true); });
}

void FirebaseManager::FetchDataAsync() {
  GetWorld().GetLog().Info("RemoteConfig Fetching data...");
  // Needs a remote config service; InitializeFirebase checks for one before calling. Cancelled and
  // faulted fetches both count as errors.
  services.remoteConfig->FetchAsync(remoteConfigFetchTimeExpire, [this](platform::TaskStatus status) {
    if (status == platform::TaskStatus::Cancelled) GetWorld().GetLog().Info("RemoteConfig Fetch canceled.");
    if (status == platform::TaskStatus::Faulted) GetWorld().GetLog().Info("RemoteConfig Fetch encountered an error.");
    const bool inError = status != platform::TaskStatus::Completed;
    QueueOnMainThread([this, inError] { FetchComplete(inError); });
  });
}

void FirebaseManager::FetchComplete(bool inError) {
  auto& log = GetWorld().GetLog();
  if (inError) {
    log.Info("Firebase RemoteConfig Fetch Error");
  } else {
    log.Info("Firebase RemoteConfig Fetch completed successfully!, Developer to do with Firebase Remote Config Here");
    const platform::ConfigInfo info = services.remoteConfig->Info();
    switch (info.lastFetchStatus) {
      case platform::LastFetchStatus::Success:
        // Both flags are set before ActivateAsync, since its callback may run at once and a later
        // reset would erase the result. The callback ignores the status, so a failed activation
        // also ends the wait.
        activationEnded = false;
        waitingActivation = true;
        services.remoteConfig->ActivateAsync([this](platform::TaskStatus) { activationEnded = true; });
        log.Info("RemoteConfig Remote data loaded and ready (last fetch time {}).", TimeText(info.fetchTime));
        break;
      case platform::LastFetchStatus::Failure:
        if (info.lastFetchFailureReason == platform::FetchFailureReason::Throttled) {
          log.Info("RemoteConfig Fetch throttled until {}", TimeText(info.throttledEndTime));
        } else if (info.lastFetchFailureReason == platform::FetchFailureReason::Error) {
          log.Info("RemoteConfig Fetch failed for unknown reason");
        }
        onRemoteConfigFetchComplete.Invoke(true);
        break;
      case platform::LastFetchStatus::Pending:
        log.Info("RemoteConfig Latest Fetch call still pending.");
        onRemoteConfigFetchComplete.Invoke(true);
        break;
    }
  }
  // Listeners must accept repeated calls for one fetch. After Success, true goes out here before
  // the new values are known to be active, and again from Update once activation has ended.
  // Failure and Pending signal in the switch and then here too.
  onRemoteConfigFetchComplete.Invoke(!inError);
}

bool FirebaseManager::RemoteReady() const {
  return dependencyAvailable && enableFirebaseRemoteConfig && services.remoteConfig != nullptr;
}

void FirebaseManager::WarnRemoteValue(std::string_view key, const std::string& value, std::string_view why) {
  // Warns once per key and value pair, so a getter called each frame does not flood the log. If
  // the same key later brings a different bad value, that is logged again.
  std::string seen = std::string(key) + "=" + value;
  if (!warnedValues.insert(std::move(seen)).second) return;
  // Long values are cut: the point is which key, not the whole text.
  const std::string shown = value.size() > 80 ? value.substr(0, 80) + "..." : value;
  GetWorld().GetLog().Warning(fmt::format("Remote config value {} = '{}' {}", key, shown, why));
}

int32_t FirebaseManager::GetIntValueRemoteConfig(std::string_view key, int32_t fallback) {
  if (!RemoteReady()) return fallback;
  const platform::ConfigValue config = services.remoteConfig->GetValue(key);
  const auto value = config.LongValue();
  if (!value) {
    // In Firebase Remote Config a static source means the key has neither a fetched nor a default
    // value. That is an ordinary case, so the fallback is used without a warning.
    if (config.source != platform::ValueSource::Static) {
      WarnRemoteValue(key, config.data, fmt::format("is not a whole number; using {}", fallback));
    }
    return fallback;
  }
  // Narrowed as a cast would: the low 32 bits.
  const auto narrowed = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(*value)));
  // For example 4294967297 is read as 1 and 2147483648 as -2147483648, each with a warning.
  if (narrowed != *value) WarnRemoteValue(key, config.data, fmt::format("does not fit 32 bits; read as {}", narrowed));
  return narrowed;
}

int32_t FirebaseManager::GetIntValueRemoteConfig(std::string_view key, int32_t fallback, int32_t min, int32_t max) {
  if (!RemoteReady()) return fallback;
  const platform::ConfigValue config = services.remoteConfig->GetValue(key);
  const auto value = config.LongValue();
  // Compared at full width before the cast, so 4294967297 with a range of 1 to 5 gives the
  // fallback, where the overload without a range would return 1. Both ends are allowed, and the
  // fallback itself is not checked against them.
  if (value && *value >= min && *value <= max) return static_cast<int32_t>(*value);
  if (config.source != platform::ValueSource::Static) {
    WarnRemoteValue(key, config.data,
                    fmt::format("{}; it must be a whole number from {} to {}, using {}",
                                value ? "is out of range" : "is not a whole number", min, max, fallback));
  }
  return fallback;
}

float FirebaseManager::GetFloatValueRemoteConfig(std::string_view key, float fallback) {
  if (!RemoteReady()) return fallback;
  const platform::ConfigValue config = services.remoteConfig->GetValue(key);
  const auto value = config.DoubleValue();
  constexpr double kFloatMax = static_cast<double>(std::numeric_limits<float>::max());
  // Rejects NaN, infinity and numbers beyond float's range before the cast, which would be
  // undefined for them. A value of 1e39 gives the fallback.
  if (value && std::isfinite(*value) && std::abs(*value) <= kFloatMax) return static_cast<float>(*value);
  if (config.source != platform::ValueSource::Static) {
    WarnRemoteValue(key, config.data,
                    fmt::format("{}; using {}", value ? "is out of range for a float" : "is not a number", fallback));
  }
  return fallback;
}

std::string FirebaseManager::GetStringValueRemoteConfig(std::string_view key, std::string fallback) {
  // The fallback serves only while remote config is not ready. After that the service's text is
  // returned as it is, even for a key with no value.
  if (!RemoteReady()) return fallback;
  return services.remoteConfig->GetValue(key).StringValue();
}

bool FirebaseManager::GetBoolValueRemoteConfig(std::string_view key, bool fallback) {
  if (!RemoteReady()) return fallback;
  const platform::ConfigValue config = services.remoteConfig->GetValue(key);
  const auto value = config.BooleanValue();
  if (!value && config.source != platform::ValueSource::Static) {
    WarnRemoteValue(key, config.data, fmt::format("is not true or false; using {}", fallback));
  }
  return value.value_or(fallback);
}

std::string FirebaseManager::GetAllRemoteValue() const {
  nlohmann::ordered_json all = nlohmann::ordered_json::object();
  if (RemoteReady()) {
    for (const auto& [key, value] : services.remoteConfig->AllValues()) all[key] = value;
  }
  // Compact output that keeps the order of AllValues. With the replace handler, invalid UTF-8
  // becomes the replacement character; the default handler would throw. When remote config is not
  // ready the result is "{}".
  return all.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void FirebaseManager::SetDefaultValues(const std::string& defaultsJson) {
  // Needs only the service, not RemoteReady, so defaults can be set before the dependency check
  // has passed.
  if (services.remoteConfig == nullptr) return;
  std::string error;
  if (!services.remoteConfig->SetDefaultsFromJson(defaultsJson, &error)) {
    GetWorld().GetLog().Error("RemoteConfig defaults are not a JSON object: {}", error);
  }
}

void FirebaseManager::DisplayAllKeys() {
  auto& log = GetWorld().GetLog();
  log.Info("RemoteConfig Current Keys:");
  if (!RemoteReady()) return;
  for (const auto& [key, value] : services.remoteConfig->AllValues()) log.Info("Firebase Remotes Key:{}", key);
}

void FirebaseManager::LogEvent(std::string_view eventName) { LogEvent(eventName, AnalyticParams{}); }

void FirebaseManager::LogEvent(std::string_view eventName, const AnalyticParams& parameters) {
  if (services.analytics == nullptr) return;
  // The event name and parameter keys both go through CleanName. An event whose parameters are all
  // empty is still sent, just without them.
  const std::string name = AnalyticService::CleanName(eventName);
  std::vector<platform::AnalyticsParameter> typed;
  typed.reserve(parameters.size());
  for (const auto& [key, value] : parameters) {
    // Empty values are not sent: no value, or an empty text.
    if (std::holds_alternative<std::monostate>(value)) continue;
    if (const auto* text = std::get_if<std::string>(&value); text != nullptr && text->empty()) continue;
    const std::string cleanKey = AnalyticService::CleanName(key);
    if (const auto* wide = std::get_if<int64_t>(&value)) {
      typed.push_back({cleanKey, *wide});
    } else if (const auto* f = std::get_if<float>(&value)) {
      // Widened exactly: -2147483648.0f stays -2147483648.0.
      typed.push_back({cleanKey, static_cast<double>(*f)});
    } else if (const auto* d = std::get_if<double>(&value)) {
      typed.push_back({cleanKey, *d});
    } else {
      // Whatever is not a 64-bit integer, float or double is sent as text.
      typed.push_back({cleanKey, AnalyticValueText(value)});
    }
  }
  try {
    services.analytics->LogEvent(name, typed);
  } catch (const std::exception& error) {
    GetWorld().GetLog().Error("Firebase LogEvent Exception:{}", error.what());
  }
}

void FirebaseManager::SetUserProperty(const std::string& key, const std::string& value) {
  // Empty keys and values are refused here with an error, so a property cannot be cleared by
  // sending an empty text.
  if (key.empty() || value.empty()) {
    GetWorld().GetLog().Error("Firebase SetUserProperty Key or Value null!");
    return;
  }
  if (services.analytics != nullptr) services.analytics->SetUserProperty(key, value);
}

// Keep the returned id for UnsubscribeFetchComplete. A listener added after a fetch has ended is
// not told about it and hears only later signals.
int FirebaseManager::SubscribeFetchComplete(std::function<void(bool)> listener) {
  return onRemoteConfigFetchComplete.Add(std::move(listener));
}

void FirebaseManager::UnsubscribeFetchComplete(int id) { onRemoteConfigFetchComplete.Remove(id); }

void FirebaseManager::OnTokenReceived(const std::string& token) {
  // The token is a credential of this install: log that one came, not what it is.
  GetWorld().GetLog().Info("Received Registration Token");
  // The token is captured by copy because the reference may no longer be valid when the queued
  // action runs. If there is no AnalyticService by then, the token is dropped.
  QueueOnMainThread([this, token] {
    if (auto* hub = AnalyticService::Instance(GetWorld())) hub->OnPushNotificationTokenRefresh(token);
  });
}

void FirebaseManager::OnMessageReceived(const platform::MessagingMessage& message) {
  auto& log = GetWorld().GetLog();
  // The notification part is optional, so its title and body are read only when present. The
  // message is only logged; nothing in the game reacts to it here.
  if (message.notification) {
    log.Info("title: {}", message.notification->title);
    log.Info("body: {}", message.notification->body);
  }
  if (!message.from.empty()) log.Info("from: {}", message.from);
  if (!message.link.empty()) log.Info("link: {}", message.link);
  log.Info("data:");
  for (const auto& [key, value] : message.data) log.Info("  {}: {}", key, value);
}

}  // namespace Corvane::Utils
