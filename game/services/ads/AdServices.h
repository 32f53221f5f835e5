#pragma once

#include "engine/core/Component.h"
#include "game/services/ads/AdsIronSource.h"
#include "game/services/ads/AdsTypes.h"
#include "platform/ads/AdMediationNetwork.h"
#include "platform/houseads/HouseAdsPlugin.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class World;
}

namespace Diroder::CrossPromotion {
class InHouseCrossPromotionHelper;
}

namespace Corvane::Utils {

class AdHelper;
class AdOverlay;

// Moves the ad network and house-ads plugin stand-ins of a run along the
// run's real-time clock once a frame (they are not owned).
class AdServicesHost : public engine::Component {
 public:
  AdServicesHost(platform::AdMediationNetwork& adNetwork, platform::HouseAdsPlugin& plugin)
      : network(adNetwork), houseAds(plugin) {}

  platform::AdMediationNetwork& Network() { return network; }
  platform::HouseAdsPlugin& HouseAds() { return houseAds; }

 protected:
  void Update() override;

 private:
  platform::AdMediationNetwork& network;
  platform::HouseAdsPlugin& houseAds;
};

struct AdServicesOptions {
  uint64_t seed = 1;
  // The stand-in network's behaviour (JSON); empty: the content's
  // "config/ads/ad_network.json", else built-in defaults.
  std::filesystem::path adConfigFile;
  // Overrides the file (tests).
  std::optional<platform::AdNetworkConfig> adConfig;
  // The IronSource provider's settings text; unset: the content's
  // "config/ads/ironsource_settings.json".
  std::optional<std::string> providerSettings;
  // A window: ads wait for the player's close button and draw an overlay.
  bool windowed = false;
  AdsMetaData metaData;
  std::string deviceUniqueIdentifier = "desktop-device";
  AdsRuntimePlatform runtimePlatform = AdsRuntimePlatform::Android;
  // The start-up settings' "is_banner_active", read when the banner unit
  // would start (the settings are parsed when the start-up manager starts).
  // Absent reads as on.
  std::function<bool()> startupBannerActive;
  // Whether the device is online; absent reads as online.
  std::function<bool()> hasNetworkConnection;
  platform::HouseAdsPluginOptions houseAds;
};

// What InstallAdServices built. The stand-ins are owned here, outside the
// scene, like every other platform service: keep this alive until the World
// is gone. The components belong to the scene.
struct AdServices {
  std::unique_ptr<platform::AdMediationNetwork> network;
  std::unique_ptr<platform::HouseAdsPlugin> houseAds;
  AdServicesHost* host = nullptr;
  AdHelper* adHelper = nullptr;
  Diroder::CrossPromotion::InHouseCrossPromotionHelper* crossPromotion = nullptr;
  AdOverlay* overlay = nullptr;  // windowed runs only
};

// Adds the ad side of the services to a World: the stand-ins, AdHelper with
// the provider settings from "config/ads/ironsource_settings.json", the
// cross-promotion helper (idle until someone initialises it) and, in a
// window, the ad overlay. AdHelper::Initialize and InitAdsConfig are left to
// the start-up manager.
AdServices InstallAdServices(engine::World& world, const AdServicesOptions& options);

}  // namespace Corvane::Utils
