#pragma once

#include "engine/core/SceneSingleton.h"
#include "engine/routines/Routine.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {
class AttributionSdk;
}

namespace Corvane::Utils {

// The initial-settings file "BuildGame/BuildSetting.json".
struct InitialSettingData {
  std::string ironsrc_android_key;
  std::string ironsrc_ios_key;
  bool is_banner_active = true;
  bool is_intertitial_reward_active = true;
  std::string appsflyer_dev_key;
  std::string appsflyer_ios_itune_app_id;
  bool enable_appsflyer = false;
  bool enable_log_analytics = true;
  std::string ios_team_developer_id;
  bool enable_adjust = true;
  std::string adjust_token;
  bool enable_adjust_production_env = false;
  std::string admobID;
  std::string termsPrivacyUrl;
  std::string aboutUsUrl;

  template <class V>
  void VisitFields(V& v) {
    v("ironsrc_android_key", ironsrc_android_key);
    v("ironsrc_ios_key", ironsrc_ios_key);
    v("is_banner_active", is_banner_active);
    v("is_intertitial_reward_active", is_intertitial_reward_active);
    v("appsflyer_dev_key", appsflyer_dev_key);
    v("appsflyer_ios_itune_app_id", appsflyer_ios_itune_app_id);
    v("enable_appsflyer", enable_appsflyer);
    v("enable_log_analytics", enable_log_analytics);
    v("ios_team_developer_id", ios_team_developer_id);
    v("enable_adjust", enable_adjust);
    v("adjust_token", adjust_token);
    v("enable_adjust_production_env", enable_adjust_production_env);
    v("admobID", admobID);
    v("termsPrivacyUrl", termsPrivacyUrl);
    v("aboutUsUrl", aboutUsUrl);
  }
};

// Brings the outside services up when the first scene starts: remote config,
// analytics and messaging at once, the ads and the attribution SDK 0.1 s
// later; A/B tests and the ad pacing's remote values whenever a fetch ends.
class GameInitialManager : public engine::SceneSingleton<GameInitialManager> {
 public:
  static constexpr const char* kSettingsPath = "BuildGame/BuildSetting.json";

  // The settings text; nothing when the file is not there.
  std::optional<std::string> settingJson;
  std::optional<InitialSettingData> initSettingData;
  bool errorConfig = false;
  bool isInitial = false;

  // The ad helper's Initialize and InitAdsConfig, wired by the game.
  std::function<void()> initializeAds;
  std::function<void()> initAdsConfig;

  // The attribution SDK started 0.1 s in (not owned); may be absent.
  void SetAttribution(platform::AttributionSdk* sdk) { attribution = sdk; }

  // settingJson from the content root's settings file.
  void LoadSettingsAsset();

  const std::optional<InitialSettingData>& InitSettingData() const { return initSettingData; }
  bool IsCanShowLog() const;
  void ShowLog(const std::string& text);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  engine::Routine InitialServices();
  void ParseSettings();
  void Subscribe();
  void Unsubscribe();
  void OnDependencyFinished(bool available);
  void OnRemoteConfigFetched(bool success);

  platform::AttributionSdk* attribution = nullptr;
  int dependencySubscription = 0;
  int fetchSubscription = 0;
};

}  // namespace Corvane::Utils
