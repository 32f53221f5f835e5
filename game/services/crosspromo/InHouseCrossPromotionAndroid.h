#pragma once

#include "game/services/crosspromo/InHouseCrossPromotionProvider.h"

#include <string>

namespace engine {
class Logger;
}

namespace platform {
class HouseAdsPlugin;
}

namespace Diroder::CrossPromotion {

class InHouseCrossPromotionHelper;

// The provider over the native house-ads plugin class: calls go out by
// static-method name, text callbacks come back through LogEvent.
class InHouseCrossPromotionAndroid : public InHouseCrossPromotionProvider {
 public:
  static constexpr const char* NAME = "CrossPromotion";

  InHouseCrossPromotionAndroid(InHouseCrossPromotionHelper& helper, platform::HouseAdsPlugin& plugin, engine::Logger& log);

  std::string Name() const override { return NAME; }
  void ActiveTallo(const std::string& activation) override;
  engine::Routine Initialize() override;
  void OnApplicationPaused(bool) override {}
  void OnEnabled() override {}
  void ShowInterstitial() override;
  void ShowRewardVideo() override;
  void ShowBanner() override;
  bool IsInterstitialReady() const override { return initialized; }
  bool IsRewardVideoReady() const override { return initialized; }

  // The plugin's text callbacks.
  void LogEvent(const std::string& text);

  // Offered by the plugin, not called by this game.
  void SetCurrentBundleId(const std::string& bundleIdentifier);
  void SetCurrentAppName(const std::string& productName);
  void SetCurrentVersion(const std::string& version);

  bool IsInitialized() const { return initialized; }

 private:
  void Call(const char* method, const std::string& argument = {});

  InHouseCrossPromotionHelper& helper;
  platform::HouseAdsPlugin& plugin;
  engine::Logger& log;
  bool initialized = false;
};

}  // namespace Diroder::CrossPromotion
