#pragma once

#include "engine/routines/Routine.h"
#include "game/services/ads/AdsTypes.h"

#include <string>

namespace Corvane::Utils {

// The contract between the ad pacing and one ad network. AdHelper listens
// to the notices; the operations are what it asks of a network.
class AdsProvider {
 public:
  virtual ~AdsProvider() = default;

  AdsSignal<> OnInitialized;
  AdsSignal<> OnInterstitialRequest;
  AdsSignal<> OnInterstitialRequestFailed;
  AdsSignal<> OnInterstitialRequestSuccess;
  AdsSignal<> OnInterstitialShowSuccess;
  AdsSignal<int> OnInterstitialShowFailed;
  AdsSignal<> OnInterstitialClosed;
  AdsSignal<> OnInterstitialRewareded;
  AdsSignal<> OnInterstitialClicked;
  AdsSignal<> OnRewardVideoOpened;
  AdsSignal<> OnRewardVideoClosed;
  AdsSignal<bool> OnRewardedVideoAvailabilityChanged;
  AdsSignal<> OnRewardedVideoAdStarted;
  AdsSignal<> OnRewardedVideoAdEnded;
  AdsSignal<> OnRewardedVideoAdRewarded;
  AdsSignal<int> OnRewardedVideoAdShowFailed;
  AdsSignal<> OnRewardedVideoAdShowNotReady;
  AdsSignal<const std::string&> OnRewardedVideoAdClicked;
  AdsSignal<> OnBannerOpen;
  AdsSignal<> OnBannerWatched;
  AdsSignal<> OnBannerAdLoaded;
  AdsSignal<> OnBannerAdClicked;
  AdsSignal<> OnBannerAdLoadFailed;
  AdsSignal<> OnBannerAdLeftApplication;
  AdsSignal<> OnBannerAdScreenDismissed;
  AdsSignal<> OnBannerAdScreenPresented;

  virtual std::string Name() const = 0;
  // Runs over several frames on the caller's component.
  virtual engine::Routine Initialize(std::string settings) = 0;
  virtual void OnApplicationPaused(bool paused) = 0;
  virtual void OnEnabled() = 0;
  virtual void ShowInterstitial() = 0;
  virtual void ShowRewardVideo() = 0;
  virtual void ShowbannerAds(const AdsBannerSize& size, AdsBannerPosition position) = 0;
  virtual void HideBannerAds() = 0;
  virtual void DestroyBannerAds() = 0;
  // Which kinds this provider serves once started (not whether an ad is loaded).
  virtual bool IsInterstitialReady() const = 0;
  virtual bool IsRewardVideoReady() const = 0;
  virtual bool IsBannerReady() const = 0;
  virtual bool IsRewardVideoAvailable() const = 0;
  virtual bool IsAbleToShowInterstitial() const = 0;
  virtual bool IsAdsInterstitialShowing() const = 0;
  virtual void RequestInterstitial(bool showAfter) = 0;
};

}  // namespace Corvane::Utils
