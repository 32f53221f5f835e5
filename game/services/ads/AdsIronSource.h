#pragma once

#include "game/services/ads/AdsProvider.h"

#include <functional>
#include <string>

namespace engine {
class Logger;
class World;
}

namespace platform {
class AdMediationNetwork;
struct AdImpressionData;
}  // namespace platform

namespace Corvane::Utils {

// Which of the network's per-platform keys applies.
enum class AdsRuntimePlatform { Android, IPhone, Other };

// What the adapter needs to know of the device and the rest of the game.
struct AdsIronSourceEnvironment {
  AdsRuntimePlatform platform = AdsRuntimePlatform::Android;
  std::string deviceUniqueIdentifier;
  // The start-up settings' own banner switch ("is_banner_active" of the
  // initial-settings file), read when the banner unit would start; the banner
  // needs both. Absent reads as on.
  std::function<bool()> startupBannerActive;
  // Whether the device has a network connection; absent reads as online.
  std::function<bool()> hasNetworkConnection;
  // AdHelper's answer to "is any banner provider ready"; absent reads as no.
  std::function<bool()> isBannerReady;
};

// The provider over the ad mediation network: starts its three units, keeps
// one interstitial loading or loaded, turns its callbacks into the provider
// notices, hands over the privacy flags and reports impressions.
class AdsIronSource : public AdsProvider {
 public:
  static constexpr const char* NAME = "IronSource";
  static constexpr int MAX_INTERSTITIAL_ATTEMPTS = 3;

  AdsIronSource(engine::World& world, platform::AdMediationNetwork& network, AdsMetaData metaData,
                AdsIronSourceEnvironment environment = {});

  std::string APP_KEY;
  float requestISInterval = 5.0f;

  std::string Name() const override { return NAME; }
  engine::Routine Initialize(std::string settings) override;

  // The provider's settings file (content/config/ads/ironsource_settings.json);
  // all empty, with a warning, when it cannot be read.
  struct Settings {
    std::string androidKey;
    std::string iosKey;
    bool isBannerActive = false;
  };
  static Settings ReadSettings(const std::string& text, engine::Logger& log);
  void OnApplicationPaused(bool paused) override;
  void OnEnabled() override {}
  void ShowInterstitial() override;
  void ShowRewardVideo() override;
  void ShowbannerAds(const AdsBannerSize& size, AdsBannerPosition position) override;
  void HideBannerAds() override;
  void DestroyBannerAds() override;
  bool IsInterstitialReady() const override { return initialized; }
  bool IsRewardVideoReady() const override { return initialized; }
  bool IsBannerReady() const override { return initialized; }
  bool IsRewardVideoAvailable() const override;
  bool IsAbleToShowInterstitial() const override;
  bool IsAdsInterstitialShowing() const override { return showingInterstitial; }
  void RequestInterstitial(bool showAfter) override;

  bool IsInitialized() const { return initialized; }
  int InterstitialAttempts() const { return nInterstitialAttempts; }
  bool IsRequestingInterstitial() const { return requestingInterstitial; }

 private:
  double Now() const;
  bool HasNetwork() const;
  void StartInterstitialUnit();
  void StartRewardVideoUnit();
  void StartBannerUnit();
  void HandPrivacyFlags();
  void ShowReadyInterstitial();
  void OnImpression(const platform::AdImpressionData* data);

  engine::World& world;
  platform::AdMediationNetwork& network;
  AdsMetaData ironsourceMetaData;
  AdsIronSourceEnvironment environment;

  bool initialized = false;
  int nInterstitialAttempts = 0;
  bool showingInterstitial = false;
  bool requestingInterstitial = false;
  bool isInitInterstitialAds = false;
  bool isInitRewardVideoAds = false;
  bool isIniBannerAds = false;
  double lastRequestISTime = 0.0;
};

}  // namespace Corvane::Utils
