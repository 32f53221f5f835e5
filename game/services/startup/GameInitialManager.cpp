/*
 * Reads the build settings and starts the outside services in stages. Start parses the text that
 * LoadSettingsAsset put in settingJson, hooks the two Firebase notices, starts the Firebase check
 * and leaves ads and attribution to a routine that acts 0.1 s later. The notices drive the rest: a
 * good dependency answer installs the remote-config defaults, and a finished fetch starts the A/B
 * tests and the ad configuration. The settings text must be loaded before Start, or errorConfig
 * ends the delayed stage early, though the Firebase part still runs.
 */
#include "game/services/startup/GameInitialManager.h"

#include "engine/assets/Assets.h"
#include "engine/storage/JsonRecord.h"
#include "game/services/abtest/ABTestManagerBase.h"
#include "game/services/startup/FirebaseManager.h"
#include "game/util/DoOnMainThread.h"
#include "platform/attribution/AttributionSdk.h"

namespace Corvane::Utils {

void GameInitialManager::Awake() { SceneSingleton::Awake(); }

void GameInitialManager::LoadSettingsAsset() { settingJson = GetWorld().GetAssets().ReadText(kSettingsPath); }

// Logging stays on while no settings are parsed, so the message about a broken settings file still
// gets out.
bool GameInitialManager::IsCanShowLog() const { return !initSettingData || initSettingData->enable_log_analytics; }

void GameInitialManager::ShowLog(const std::string& text) {
  if (IsCanShowLog()) GetWorld().GetLog().Warning("GameInitialManager->{}", text);
}

void GameInitialManager::ParseSettings() {
  if (!settingJson) {
    errorConfig = true;
    return;
  }
  std::string error;
  // Parsed into a local first, so a failed read leaves initSettingData empty rather than half
  // filled.
  InitialSettingData data;
  if (!engine::RecordFromText(*settingJson, data, &error)) {
    GetWorld().GetLog().Error("Lum GameInitialManager Exception:{}", error);
    errorConfig = true;
    return;
  }
  initSettingData = std::move(data);
}

void GameInitialManager::OnEnable() {
  if (!IsDuplicate()) Subscribe();
}

void GameInitialManager::OnDisable() { Unsubscribe(); }

void GameInitialManager::Start() {
  if (IsDuplicate()) return;
  ParseSettings();
  game::DoOnMainThread::Ensure(GetWorld());
  // Tries again in case OnEnable found no Firebase manager. It must come before Init, or the
  // check's answer could go out with no listener.
  Subscribe();
  if (auto* firebase = FirebaseManager::Instance(GetWorld())) firebase->Init();
  StartRoutine(InitialServices());
  isInitial = true;
}

void GameInitialManager::Subscribe() {
  // Zero means not subscribed, as BoolSignal's ids start at 1. This keeps OnEnable and Start from
  // adding the listeners twice.
  if (dependencySubscription != 0) return;
  auto* firebase = FirebaseManager::Instance(GetWorld());
  if (firebase == nullptr) return;
  dependencySubscription = firebase->onCheckFirebaseDependencyFinish.Add([this](bool ok) { OnDependencyFinished(ok); });
  fetchSubscription = firebase->onRemoteConfigFetchComplete.Add([this](bool ok) { OnRemoteConfigFetched(ok); });
}

void GameInitialManager::Unsubscribe() {
  if (dependencySubscription == 0) return;
  if (auto* firebase = GetWorld().GetSingletons().Find(std::type_index(typeid(FirebaseManager)))) {
    auto& manager = static_cast<FirebaseManager&>(*firebase);
    manager.onCheckFirebaseDependencyFinish.Remove(dependencySubscription);
    manager.onRemoteConfigFetchComplete.Remove(fetchSubscription);
  }
  dependencySubscription = 0;
  fetchSubscription = 0;
}

engine::Routine GameInitialManager::InitialServices() {
  co_await engine::WaitSeconds{0.1f};
  if (errorConfig) {
    ShowLog(
        "Lum Cannot Initial any Service dueto Error setting Json, please drag BuildGame/BuildSetting.json to "
        "GameInitialManager->settingJson");
    co_return;
  }
  ShowLog("GameInitialManager:InitialService");
  if (initializeAds) initializeAds();
  // initSettingData is filled here, because ParseSettings either stores the data or sets
  // errorConfig, which has already ended the routine.
  if (initSettingData->enable_adjust && attribution != nullptr) {
    platform::AttributionConfig config;
    config.appToken = initSettingData->adjust_token;
    config.environment = initSettingData->enable_adjust_production_env ? "production" : "sandbox";
    config.logLevel = "info";
    config.sendInBackground = false;
    config.eventBufferingEnabled = false;
    config.launchDeferredDeeplink = true;
    attribution->Start(config);
  }
  ShowLog("Finish Initilal all third party services");
}

void GameInitialManager::OnDependencyFinished(bool available) {
  if (!available) return;
  GetWorld().GetLog().Info("GameInitialManager->SetDefaultValueForRemoteConfig");
  if (auto* firebase = FirebaseManager::Instance(GetWorld())) firebase->SetDefaultValues(firebase->firebaseRemoteDefaultResources);
}

// The result is ignored, so a failed fetch still starts the A/B tests and the ad configuration.
void GameInitialManager::OnRemoteConfigFetched(bool /*success*/) {
  if (auto* abTest = DUroreduvi::ABTest::ABTestManagerBase::Instance(GetWorld())) {
    abTest->SetCountryCode("US");
    abTest->Initialize();
  }
  if (initAdsConfig) initAdsConfig();
}

}  // namespace Corvane::Utils
