#pragma once

#include "engine/core/SceneSingleton.h"
#include "game/services/crosspromo/InHouseCrossPromotionProvider.h"
#include "platform/houseads/DeviceIdentity.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class HouseAdsPlugin;
}

namespace Diroder::CrossPromotion {

// House ads for the publisher's other apps through the native plugin. Idle
// until Initialize; each show keeps its caller's completion and runs it once
// with whether the ad played to its end.
class InHouseCrossPromotionHelper : public engine::SceneSingleton<InHouseCrossPromotionHelper> {
 public:
  using Completion = std::function<void(bool)>;

  bool isShowLog = true;
  std::string iosSecretKey;
  std::string androidSecretKey;
  std::vector<std::string> adsProviders{"Crosspromotion"};
  // Which key applies: the iOS one on iOS, the Android one everywhere else.
  bool runningOnIOS = false;

  std::function<void()> OnIntertitialInitEvent;
  std::function<void()> OnIntertitialEndEvent;
  std::function<void()> OnRewardVideoInitEvent;
  std::function<void()> OnRewardVideoEndedEvent;
  std::function<void()> OnBannerEndedEvent;
  Completion OnIntertitialClosedEvent;
  Completion OnRewardVideoClosedEvent;
  Completion OnBannerClosedEvent;

  // The plugin (not owned); its text callbacks come back to this helper.
  void SetPlugin(platform::HouseAdsPlugin* plugin);
  void SetDeviceIdentity(platform::DeviceIdentity identity) { device = std::move(identity); }
  // The local address lookup; defaults to the machine's own.
  void SetLocalAddressLookup(std::function<std::optional<std::string>()> lookup) { localAddress = std::move(lookup); }

  void Initialize();
  void ShowIntertitialAds(Completion completion);
  void ShowRewardVideoAds(Completion completion);
  void ShowRewardBannerAds(Completion completion);
  // The plugin's text callbacks.
  void LogEvent(const std::string& text);
  const std::string& GetAdsId() const { return advertisingId; }
  const std::string& GetSecretKey() const { return runningOnIOS ? iosSecretKey : androidSecretKey; }
  InHouseCrossPromotionProvider* GetAdsProvider(std::string_view name) const;
  bool IsAdsProviderInitialized(std::string_view name) const { return GetAdsProvider(name) != nullptr; }
  void OnApplicationPause(bool paused) override;

  bool IsInitialized() const { return initialized; }
  const std::vector<InHouseCrossPromotionProvider*>& InterstitialProviders() const { return interstitialProviders; }

 private:
  void OnAdvertisingId(const std::string& id);
  std::optional<std::string> BuildActivation() const;
  void BindProvider(InHouseCrossPromotionProvider& provider);
  void RewardVideoDone(bool completed);
  void InterstitialDone(bool completed);
  void BannerDone(bool completed);

  platform::HouseAdsPlugin* plugin = nullptr;
  platform::DeviceIdentity device = platform::DesktopDeviceIdentity();
  std::function<std::optional<std::string>()> localAddress = platform::FirstLocalIPv4;

  bool initialized = false;
  std::string advertisingId;
  std::map<std::string, std::unique_ptr<InHouseCrossPromotionProvider>, std::less<>> adsProvidersMap;
  std::vector<InHouseCrossPromotionProvider*> interstitialProviders;
};

}  // namespace Diroder::CrossPromotion
