/*
 * Puts every ad format behind one scene singleton. Requests go out through the Show methods to
 * provider objects, and results come back through the On... notices. The helper owns its providers
 * in one map and lists them again, as borrowed pointers, for interstitials, rewarded videos and
 * banners. The actions a caller passes in have member slots to wait in, because the outcome of an
 * ad arrives long after the Show call has returned.
 */
#pragma once

#include "engine/core/SceneSingleton.h"
#include "game/services/ads/AdsIronSource.h"
#include "game/services/ads/AdsProvider.h"
#include "game/services/ads/AdsTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class AdMediationNetwork;
}

namespace Corvane::Utils {

class AnalyticParams;

// The one place the game asks for ads: paces interstitials, keeps the
// bookkeeping of a rewarded video, sends every funnel step to analytics
// with its counter, and raises the hooks that quiet the game while an ad is
// on screen.
class AdHelper : public engine::SceneSingleton<AdHelper> {
 public:
  using Action = std::function<void()>;

  // --- Settings ---
  std::vector<std::string> adsProviders{"IronSource"};
  bool isInterstitialEnabled = true;
  bool isRewardedVideoEnabled = true;
  AdsMetaData adMetaData;
  std::vector<AdsInitData> adsProviderInitDatas;
  int32_t delayBeforeFirstInterstitial = 20;
  int32_t delayBetweenInterstitial = 20;
  int32_t delayBetweenRewardedVieoAndInterstitial = 15;
  int32_t maxSessionBetweenInterstitial = 3;
  float videoAdsMinTime = 15.0f;
  float videoAdsTimeLimit = 30.0f;

  // --- Hooks (several listeners each) ---
  AdsSignal<> onShowIs;
  AdsSignal<> onCloseIS;
  AdsSignal<> onShowRv;
  AdsSignal<> onCloseRV;
  AdsSignal<> onBannerClick;
  AdsSignal<> onBannerLeft;

  // The registered helper; logs an error and gives null when there is none.
  static AdHelper* Instance(engine::World& world);

  // The network the "IronSource" provider runs over (not owned), and what
  // that provider is told about the device. Set before Initialize.
  void SetAdNetwork(platform::AdMediationNetwork* network, AdsIronSourceEnvironment environment = {});
  // Whether the device has a network connection; absent reads as online.
  void SetNetworkReachability(std::function<bool()> reachable) { hasNetworkConnection = std::move(reachable); }

  void Initialize();
  void InitAdsConfig();

  // The actions default to empty std::functions, and calling an empty one throws
  // std::bad_function_call, so each must be tested before it is run.
  void ShowInterstitial(Action success = {}, Action fail = {},
                        ClickShowAdsType clickType = ClickShowAdsType::IntertitialAds);
  void ShowRewardVideo(RewardType type, Action watched = {}, Action failed = {}, Action closed = {});
  bool IsRewardVideoAvailable() const;
  bool RewardVideoAvailable() const { return IsRewardVideoAvailable(); }
  void ShowBannerAds(AdsBannerPosition position, Action watched = {}, Action failed = {});
  void HideBannerAds();
  void DestroyBannerAds();
  void CheatHideBannerAds();
  bool IsBannerReady() const;
  bool IsInterstitialCached() const;
  // AdsIronSource::ShowReadyInterstitial asks this just before it hands an ad to the network. A
  // false answer there would show nothing and raise the request-failed signal instead.
  static bool CanShowInterstitial() { return true; }
  void TestInterstitial();
  // The result stays owned by adsProvidersMap, so callers must not delete it.
  AdsProvider* GetAdsProvider(std::string_view name) const;
  int RewardVideoProviderCount() const { return static_cast<int>(rewardVideoProviders.size()); }
  bool LoadingRewardVideo() const { return openingRewardVideo; }

  // The application went to the background (true) or came back.
  void OnApplicationPause(bool paused) override;

  // --- Provider notices ---
  void OnAdsProviderInitialized();
  void OnInterstitialRequest();
  void OnInterstitialRequestFailed();
  void OnInterstitialRequestSuccess();
  void OnInterstitialShowSuccess();
  void OnInterstitialShowFailed(int errorCode);
  void OnInterstitialClosed();
  void OnInterstitialRewareded();
  // AdsIronSource raises its signal of this name for a real click and also after each successful
  // hand-over to the network, so one ad can raise it twice.
  void OnInterstitialClicked();
  void OnRewardVideoOpened();
  void OnRewardVideoClosed();
  void OnRewardedVideoAvailabilityChanged(bool available);
  void OnRewardedVideoAdStarted();
  void OnRewardedVideoAdEnded();
  void OnRewardVideoWatched();
  void OnRewardedVideoAdShowFailed(int errorCode);
  // Carries no error code: AdsIronSource raises its matching signal when no video is available or
  // when the show call throws.
  void OnRewardedVideoAdShowNotReady();
  void OnRewardVideoClicked(const std::string& placement);
  void OnBannerAdLoaded();
  void OnBannerAdClicked();
  void OnBannerAdLoadFailed();
  void OnBannerWatched();
  void OnBannerAdLeftApplication();

  // --- State, for the game and tests ---
  bool IsInitialized() const { return initialized; }
  int32_t InterstitialSessionCount() const { return interstitialSessionCount; }
  int32_t IndexTimeout() const { return indexTimeout; }
  bool IsFinishWatchingVideo() const { return isFinishWatchingVideo; }
  bool IsVideoAdsFinished() const { return isVideoAdsFinished; }
  bool IsShowBanner() const { return isShowBanner; }
  ClickShowAdsType GetClickShowAdsType() const { return clickShowAdsType; }
  RewardType GetRewardType() const { return typeReward; }
  // These lists are returned by reference and hold borrowed pointers, so a caller that needs a
  // fixed snapshot should copy the vector.
  const std::vector<AdsProvider*>& InterstitialProviders() const { return interstitialProviders; }
  const std::vector<AdsProvider*>& RewardVideoProviders() const { return rewardVideoProviders; }
  const std::vector<AdsProvider*>& BannerProviders() const { return bannerProviders; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  enum class ParamSet { None, Interstitial, Rewarded };

  double Now() const;
  bool HasNetwork() const;
  void Send(std::string_view eventName, ParamSet set);
  // Takes extra by non-const reference, so the caller's object may be changed and a temporary
  // cannot be passed.
  void Send(std::string_view eventName, ParamSet set, AnalyticParams& extra);
  void BindProvider(AdsProvider& provider);
  // The serial is copied into the coroutine's frame, so a waiting routine keeps the number it was
  // started with even when indexTimeout moves on.
  engine::Routine RewardVideoTimeout(int32_t serial);
  void CancelRewardVideoTimeout();

  // Null until SetAdNetwork is called. AdsIronSource takes the network by reference, so this must
  // be set before one can be built.
  platform::AdMediationNetwork* adNetwork = nullptr;
  AdsIronSourceEnvironment ironSourceEnvironment;
  std::function<bool()> hasNetworkConnection;

  double startUpTime = 0.0;
  double lastISRequestTime = 0.0;
  double interstitialShownTime = 0.0;
  double rewardVideoShownTime = 0.0;
  double videoAdsStartTime = 0.0;
  int32_t interstitialSessionCount = 0;

  // The sole owner of the providers. The lists below point into it, so erasing an entry here would
  // leave them dangling. std::less<> allows a lookup by string_view without building a
  // std::string.
  std::map<std::string, std::unique_ptr<AdsProvider>, std::less<>> adsProvidersMap;
  int32_t nInitializedAdsProviders = 0;
  std::vector<AdsProvider*> interstitialProviders;
  std::vector<AdsProvider*> rewardVideoProviders;
  std::vector<AdsProvider*> bannerProviders;
  int32_t iInterstitalProvider = 0;
  int32_t iRewardVideoProvider = 0;
  int32_t iBannerProvider = 0;

  // Differs from the default argument of ShowInterstitial, so GetClickShowAdsType reads
  // RewardVideoAds until something assigns it.
  ClickShowAdsType clickShowAdsType = ClickShowAdsType::RewardVideoAds;
  // Only a starting value: GetRewardType returning Ruby does not prove that a video was requested.
  RewardType typeReward = RewardType::Ruby;

  bool initialized = false;
  bool openingRewardVideo = false;
  bool isFinishWatchingVideo = false;
  bool isVideoAdsFinished = false;
  bool isShowBanner = false;

  int32_t indexTimeout = 0;
  engine::RoutineHandle timeoutRoutine;

  // There is one slot per outcome, not a queue, so storing a new action replaces the one before
  // it. Whatever an action captures by reference must live until it runs.
  Action onRewardVideoWatched;
  Action onRewardVideoFailed;
  Action onRewardVideoClosed;
  Action onInterstitialWatched;
  Action onInterstitialFailed;
  Action onBannerWatched;
  Action onBannerFailed;
};

}  // namespace Corvane::Utils
