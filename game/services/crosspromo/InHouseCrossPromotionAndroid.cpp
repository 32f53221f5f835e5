/*
 * Passes ad requests to the native house-ads plugin by method name and turns the plugin's text
 * answers into provider signals. Initialize hands over the advertising id and the key from the
 * helper, and the ready checks then answer from the initialized flag. The show methods return
 * nothing about the outcome; it arrives later through LogEvent, whose signals the helper listens
 * to.
 */
#include "game/services/crosspromo/InHouseCrossPromotionAndroid.h"

#include "engine/log/Logger.h"
#include "game/services/crosspromo/InHouseCrossPromotionHelper.h"
#include "game/services/crosspromo/InHouseEventCallback.h"
#include "platform/houseads/HouseAdsPlugin.h"

#include <exception>

namespace Diroder::CrossPromotion {

InHouseCrossPromotionAndroid::InHouseCrossPromotionAndroid(InHouseCrossPromotionHelper& owner,
                                                           platform::HouseAdsPlugin& bridge, engine::Logger& logger)
    : helper(owner), plugin(bridge), log(logger) {}

// A failing plugin call ends here as a warning, so callers such as the show methods need no
// handling of their own.
void InHouseCrossPromotionAndroid::Call(const char* method, const std::string& argument) {
  try {
    plugin.CallStatic(method, argument);
  } catch (const std::exception& e) {
    log.Warning("[CrossPromotion: ] {} failed: {}", method, e.what());
  }
}

void InHouseCrossPromotionAndroid::ActiveTallo(const std::string& activation) { Call("ActiveTallo", activation); }

engine::Routine InHouseCrossPromotionAndroid::Initialize() {
  log.Info("[CrossPromotion: ] Init 0 ");
  initialized = false;
  try {
    log.Info("[CrossPromotion: ] Init ");
    // Both calls share one try block, so if the id cannot be set, InitialAds is not called. They
    // bypass Call, which would swallow the first failure and carry on.
    plugin.CallStatic("SetAdsId", helper.GetAdsId());
    plugin.CallStatic("InitialAds", helper.GetSecretKey());
  } catch (const std::exception&) {
    // The plugin's own failure callback tells the rest.
  }
  // Set even after an exception, so the ready checks mean that setup was attempted, not that an ad
  // is loaded.
  initialized = true;
  co_await engine::WaitSeconds{1.0f};
}

void InHouseCrossPromotionAndroid::ShowInterstitial() {
  log.Info("[CrossPromotion: ] show intertitial ads ");
  Call("ShowIntertitialAds");
}

void InHouseCrossPromotionAndroid::ShowRewardVideo() {
  log.Info("[CrossPromotion: ] show reward video ads ");
  Call("ShowRewardAds");
}

void InHouseCrossPromotionAndroid::ShowBanner() {
  log.Info("[CrossPromotion: ] show banner ads ");
  Call("ShowBannerAds");
}

void InHouseCrossPromotionAndroid::LogEvent(const std::string& text) {
  log.Info("[CrossPromotion: ] callback from Android {}", text);
  // Only the end and close texts raise signals here. The helper reads the init and error texts in
  // its own LogEvent.
  if (text == InHouseEventCallback::videoads_end) {
    OnRewardedVideoAdEnded.Invoke();
  } else if (text == InHouseEventCallback::videoads_close) {
    OnRewardVideoClosed.Invoke();
  } else if (text == InHouseEventCallback::fullads_end) {
    OnInterstitialEnd.Invoke();
  } else if (text == InHouseEventCallback::fullads_close) {
    OnInterstitialClosed.Invoke();
  }
}

void InHouseCrossPromotionAndroid::SetCurrentBundleId(const std::string& bundleIdentifier) {
  // The bundle id goes out with a ';' after it, while the name and version are sent as they are.
  Call("SetCurrentBundleId", bundleIdentifier + ";");
}

void InHouseCrossPromotionAndroid::SetCurrentAppName(const std::string& productName) { Call("SetCurrentAppName", productName); }

void InHouseCrossPromotionAndroid::SetCurrentVersion(const std::string& version) { Call("SetCurrentVersion", version); }

}  // namespace Diroder::CrossPromotion
