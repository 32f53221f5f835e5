/*
 * Sets the contract between the cross-promotion helper and a source of ads. Requests go in through
 * the virtual calls, and what became of them comes back through the signals, so a caller connects
 * to the signals before it asks for an ad.
 */
#pragma once

#include "engine/routines/Routine.h"
#include "game/services/ads/AdsTypes.h"

#include <string>

namespace Diroder::CrossPromotion {

// One source of house ads; the helper turns its notices into its callers'
// completions.
class InHouseCrossPromotionProvider {
 public:
  template <class... Args>
  using Signal = Corvane::Utils::AdsSignal<Args...>;

  // Virtual because the helper owns providers through unique_ptr to this base type; deleting a
  // derived provider that way needs it.
  virtual ~InHouseCrossPromotionProvider() = default;

  Signal<> OnInitIntertitialAds;
  Signal<> OnInterstitialRequest;
  Signal<> OnInterstitialRequestFailed;
  Signal<> OnInterstitialRequestSuccess;
  Signal<> OnInterstitialShowSuccess;
  Signal<> OnInterstitialClosed;
  Signal<> OnInterstitialEnd;
  Signal<> OnInterstitialClicked;
  Signal<> OnInitRewardAds;
  Signal<> OnRewardVideoRequest;
  Signal<> OnRewardVideoShowSuccess;
  Signal<> OnRewardVideoClosed;
  Signal<> OnRewardedVideoAdsRequestSuccess;
  Signal<> OnRewardedVideoAdEnded;
  Signal<> OnRewardedVideoAdRequestFailed;
  Signal<> OnRewardedVideoAdClicked;

  virtual std::string Name() const = 0;
  virtual void ActiveTallo(const std::string& activation) = 0;
  virtual engine::Routine Initialize() = 0;
  virtual void OnApplicationPaused(bool paused) = 0;
  virtual void OnEnabled() = 0;
  // The show calls return nothing, so a caller learns the outcome from the signals alone.
  virtual void ShowInterstitial() = 0;
  virtual void ShowRewardVideo() = 0;
  virtual void ShowBanner() = 0;
  virtual bool IsInterstitialReady() const = 0;
  virtual bool IsRewardVideoReady() const = 0;
};

}  // namespace Diroder::CrossPromotion
