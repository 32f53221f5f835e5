#pragma once

#include "engine/core/SceneSingleton.h"
#include "game/tables/QB_GameOptions.h"
#include "game/services/analytics/AnalyticService.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
class AnalyticsService;
class RemoteConfigService;
class Messaging;
class DependencyChecker;
struct MessagingMessage;
enum class DependencyStatus;
}  // namespace platform

namespace Corvane::Utils {

// Multicast notification with one bool; listeners run in the order added.
class BoolSignal {
 public:
  int Add(std::function<void(bool)> listener);
  void Remove(int id);
  void Invoke(bool value) const;
  size_t Count() const { return listeners.size(); }

 private:
  std::vector<std::pair<int, std::function<void(bool)>>> listeners;
  int nextId = 1;
};

// The outside services the manager wraps (not owned; any may be absent,
// which reads as that module being unavailable).
struct FirebaseServices {
  platform::DependencyChecker* dependencyChecker = nullptr;
  platform::AnalyticsService* analytics = nullptr;
  platform::RemoteConfigService* remoteConfig = nullptr;
  platform::Messaging* messaging = nullptr;
  // The device's unique identifier, set as the analytics user id.
  std::string deviceUniqueIdentifier;
};

// Brings up analytics, remote config and messaging, offers typed remote
// reads with fallbacks and sends analytics events with clean names and typed
// parameters.
class FirebaseManager : public engine::SceneSingleton<FirebaseManager>, public game::RemoteConfigSource {
 public:
  FirebaseManager();
  ~FirebaseManager() override;

  bool enableFirebaseAnalytic = true;
  bool enableFirebaseCloudMessage = true;
  bool enableFirebaseRemoteConfig = true;
  float remoteConfigFetchTimeExpire = 12.0f;  // hours
  // The remote-config defaults as one JSON object (key -> value).
  std::string firebaseRemoteDefaultResources;
  std::string topic = "VojkPezum";

  BoolSignal onCheckFirebaseDependencyFinish;
  BoolSignal onRemoteConfigFetchComplete;

  // Swapping services re-registers the messaging listeners on the new ones.
  void SetServices(FirebaseServices value);
  const FirebaseServices& Services() const { return services; }

  // Starts the asynchronous service check.
  void Init();

  // Typed reads. A value that is there but does not read as the type (or,
  // for the ranged read, lies outside min … max) gives the fallback and one
  // warning naming the key and the value; a whole number past 32 bits is
  // narrowed as a cast would, with a warning.
  int32_t GetIntValueRemoteConfig(std::string_view key, int32_t fallback);
  int32_t GetIntValueRemoteConfig(std::string_view key, int32_t fallback, int32_t min, int32_t max);
  float GetFloatValueRemoteConfig(std::string_view key, float fallback);
  std::string GetStringValueRemoteConfig(std::string_view key, std::string fallback);
  bool GetBoolValueRemoteConfig(std::string_view key, bool fallback);
  // Every key with its text value, one JSON object of strings.
  std::string GetAllRemoteValue() const override;

  bool isOnlineConfigInitialized() const { return m_isOnlineConfigInitialized; }
  bool IsFirebaseAnalyticInitSuccess() const { return isFirebaseAnalyticInitSuccess.load(); }
  // The last answer of the service check, as the service names it; "" before one.
  std::string DependencyStatusName() const { return dependencyStatusName; }

  void LogEvent(std::string_view eventName);
  void LogEvent(std::string_view eventName, const AnalyticParams& parameters);
  // Both key and value must be non-empty.
  void SetUserProperty(const std::string& key, const std::string& value);
  void DisplayAllKeys();

  // Installs a JSON object (key -> value) as the remote-config defaults.
  void SetDefaultValues(const std::string& defaultsJson);

  // RemoteConfigSource: the game options hear every fetch-complete notice.
  int SubscribeFetchComplete(std::function<void(bool)> listener) override;
  void UnsubscribeFetchComplete(int id) override;

  // A registration token for push messages goes to the analytics hub.
  void OnTokenReceived(const std::string& token);
  void OnMessageReceived(const platform::MessagingMessage& message);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void OnDependencyChecked(platform::DependencyStatus status);
  void InitializeFirebase();
  void FetchDataAsync();
  void OnFetchTaskDone(bool completed, bool cancelled);
  void FetchComplete(bool inError);
  bool RemoteReady() const;
  void QueueOnMainThread(std::function<void()> action);
  void HookMessaging();
  void UnhookMessaging();
  // Warns once per key and value that the remote value is unusable.
  void WarnRemoteValue(std::string_view key, const std::string& value, std::string_view why);

  FirebaseServices services;
  std::set<std::string> warnedValues;  // key + "=" + value already warned about
  std::string dependencyStatusName;
  std::atomic<bool> isFirebaseAnalyticInitSuccess{false};
  bool m_isOnlineConfigInitialized = false;
  bool waitingActivation = false;
  std::atomic<bool> activationEnded{false};
  bool dependencyAvailable = false;
  bool messagingHooked = false;
};

}  // namespace Corvane::Utils
