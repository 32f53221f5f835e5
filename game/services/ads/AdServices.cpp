/*
 * Builds the ad services of a world and drives their clocks. InstallAdServices settles the network
 * configuration, creates the network and the house-ads plugin, and then adds the components that
 * use them under one root node. The components hold references or pointers into objects owned by
 * the returned struct, so that struct has to outlive them. From then on the host's Update passes
 * time to both objects.
 */
#include "game/services/ads/AdServices.h"

#include "engine/assets/Assets.h"
#include "engine/core/World.h"
#include "game/services/ads/AdHelper.h"
#include "game/services/ads/AdOverlay.h"
#include "game/services/crosspromo/InHouseCrossPromotionHelper.h"

#include <utility>

namespace Corvane::Utils {

void AdServicesHost::Update() {
  // Read once, so both objects see the same time within a frame.
  const double now = GetWorld().GetTime().realtimeSinceStartup;
  network.Update(now);
  houseAds.Update(now);
}

AdServices InstallAdServices(engine::World& world, const AdServicesOptions& options) {
  platform::AdNetworkConfig config;
  // The first source present wins: the config in the options, then the named file, then the
  // content file. With no content file the defaults stay silently, while one that fails to parse
  // also logs a warning.
  if (options.adConfig) {
    config = *options.adConfig;
  } else if (!options.adConfigFile.empty()) {
    config = platform::LoadAdNetworkConfig(options.adConfigFile, world.GetLog());
  } else if (auto text = world.GetAssets().ReadText("config/ads/ad_network.json")) {
    std::string error;
    if (auto parsed = platform::ParseAdNetworkConfig(*text, &error)) {
      config = *parsed;
    } else {
      world.GetLog().Warning("Ad network: bad config/ads/ad_network.json ({}), using the defaults", error);
    }
  }
  // Set after loading, so the windowed option overrides whatever the chosen configuration says.
  config.interactive = options.windowed;

  AdServices services;
  engine::Node& root = world.CreateNode("AdServices");
  // Both objects live on the heap, so the references given to the host stay valid when the struct
  // is returned or moved.
  services.network = std::make_unique<platform::AdMediationNetwork>(config, options.seed);
  services.houseAds = std::make_unique<platform::HouseAdsPlugin>(options.houseAds);
  services.host = &root.AddComponent<AdServicesHost>(*services.network, *services.houseAds);

  // Configured before it wakes, so it meets its network in Awake.
  engine::Node& helperNode = world.CreateNode("AdHelper", &root);
  helperNode.SetActive(false);
  AdHelper& helper = helperNode.AddComponent<AdHelper>();
  helper.adMetaData = options.metaData;
  std::optional<std::string> settings = options.providerSettings;
  // Any text set in the options wins, even an empty one; the content file is read only when the
  // option is unset.
  if (!settings) settings = world.GetAssets().ReadText("config/ads/ironsource_settings.json");
  if (settings) {
    helper.adsProviderInitDatas.push_back(AdsInitData{AdsIronSource::NAME, *settings});
  } else {
    world.GetLog().Warning("Ads - config/ads/ironsource_settings.json is missing; IronSource cannot start");
  }
  AdsIronSourceEnvironment environment;
  environment.platform = options.runtimePlatform;
  environment.deviceUniqueIdentifier = options.deviceUniqueIdentifier;
  environment.startupBannerActive = options.startupBannerActive;
  environment.hasNetworkConnection = options.hasNetworkConnection;
  helper.SetAdNetwork(&services.host->Network(), std::move(environment));
  helper.SetNetworkReachability(options.hasNetworkConnection);
  // Activation comes last, once the metadata, provider settings, network and reachability check
  // are all in place.
  helperNode.SetActive(true);
  services.adHelper = &helper;

  engine::Node& promoNode = world.CreateNode("InHouseCrossPromotionHelper", &root);
  auto& promo = promoNode.AddComponent<Diroder::CrossPromotion::InHouseCrossPromotionHelper>();
  promo.SetPlugin(&services.host->HouseAds());
  services.crossPromotion = &promo;

  // Without a window the overlay pointer stays null, so callers must check it.
  if (options.windowed) {
    engine::Node& overlayNode = world.CreateNode("AdOverlay", &root);
    services.overlay = &overlayNode.AddComponent<AdOverlay>(services.host->Network());
  }
  return services;
}

}  // namespace Corvane::Utils
