/*
 * Runs the IronSource side of the ads: network callbacks are turned into the provider's own
 * signals, and requests from the game into network calls. Initialize must come first, since it
 * picks the app key and starts the ad units whose callbacks feed those signals. Interstitials are
 * steered by two shared flags: requestingInterstitial marks a load under way, and
 * showingInterstitial marks that the ad should appear as soon as it is loaded. Rewarded videos and
 * banners keep no such state and ask the network directly. The callbacks capture this, so the
 * provider must outlive their use.
 */
#include "game/services/ads/AdsIronSource.h"

#include "engine/core/World.h"
#include "game/services/ads/AdHelper.h"
#include "game/services/analytics/UserPropertiesTracker.h"
#include "game/services/startup/FirebaseManager.h"
#include "platform/ads/AdMediationNetwork.h"
#include "engine/storage/BoundedJson.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <stdexcept>
#include <utility>

namespace Corvane::Utils {

namespace {

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

}  // namespace

AdsIronSource::AdsIronSource(engine::World& owner, platform::AdMediationNetwork& sdk, AdsMetaData metaData,
                             AdsIronSourceEnvironment env)
    : world(owner), network(sdk), ironsourceMetaData(metaData), environment(std::move(env)) {}

// lastRequestISTime is taken from this same clock, so the two can be subtracted in
// interstitialShowFailed.
double AdsIronSource::Now() const { return world.GetTime().realtimeSinceStartup; }

// The emptiness test must come first, since calling an unset std::function throws. Unset counts as
// online.
bool AdsIronSource::HasNetwork() const { return !environment.hasNetworkConnection || environment.hasNetworkConnection(); }

// All or nothing: a problem anywhere in the text gives default settings and one warning, not an
// exception for the caller.
AdsIronSource::Settings AdsIronSource::ReadSettings(const std::string& text, engine::Logger& log) {
  Settings settings;
  try {
    // Checked before parsing, so text over the limits never reaches the parser. Throwing sends it
    // down the same path as malformed JSON.
    if (std::string tooBig = engine::JsonLimitProblem(text); !tooBig.empty()) throw std::runtime_error(tooBig);
    const auto json = nlohmann::json::parse(text);
    // A missing key takes the default given here, but a key of the wrong type throws. For example,
    // "is_banner_active": "yes" discards both app keys already read.
    settings.androidKey = json.value("ironsrc_android_key", std::string());
    settings.iosKey = json.value("ironsrc_ios_key", std::string());
    settings.isBannerActive = json.value("is_banner_active", false);
  } catch (const std::exception& e) {
    log.Warning("Ads - IronSource settings unreadable: {}", e.what());
    return {};
  }
  return settings;
}

// The text is taken by value so that the coroutine frame owns it, as a reference could dangle once
// the caller has moved on.
engine::Routine AdsIronSource::Initialize(std::string text) {
  engine::Logger& log = world.GetLog();
  const Settings settings = ReadSettings(text, log);
  const bool isBannerActive = settings.isBannerActive;
  // On a platform that matches neither test, APP_KEY keeps the value it had.
  if (environment.platform == AdsRuntimePlatform::Android) APP_KEY = settings.androidKey;
  if (environment.platform == AdsRuntimePlatform::IPhone) APP_KEY = settings.iosKey;
  // The key is a credential: only its tail goes to the log.
  log.Info("Ads - Initializing IronSource:{}", platform::MaskKey(APP_KEY));
  // Cleared before the attempt and set only after the units have started, so an exception on the
  // way leaves it false.
  initialized = false;

  try {
    network.SetClientSideCallbacks(true);
    const std::string advertiserId = network.GetAdvertiserId();
    log.Info("Ads - IronSource Advertiser Id : {}", advertiserId);
    log.Info("Ads - IronSource validateIntegration");
    network.ValidateIntegration();
    log.Info("Ads - IronSource plugin version {}", network.PluginVersion());
    log.Info("Ads - IronSource Init");
    // HandPrivacyFlags calls SetUserId again with the device identifier, so this advertiser id is
    // the one in force only while the units start.
    network.SetUserId(advertiserId);
    network.callbacks.impression = [this](const platform::AdImpressionData* data) { OnImpression(data); };
    StartInterstitialUnit();
    StartRewardVideoUnit();
    // The banner has two gates: this setting, which is false when the settings were unreadable,
    // and startupBannerActive inside StartBannerUnit.
    if (isBannerActive) StartBannerUnit();
    initialized = true;
    if (auto* tracker = world.GetSingleton<game::UserPropertiesTracker>()) tracker->SetUID(advertiserId);
  } catch (const std::exception&) {
    // A failed start leaves the provider serving nothing for this run.
  }
  // Raised after a failed start too, so it tells listeners that the attempt is over, not that it
  // worked.
  OnInitialized.Invoke();
  HandPrivacyFlags();

  // The routine gives up control here and uses this again on resuming, so the provider must still
  // exist a second later.
  co_await engine::WaitSeconds{1.0f};
  try {
    // False means load only: the ad is kept ready and nothing appears on screen.
    RequestInterstitial(false);
  } catch (const std::exception& e) {
    log.Info("Request interstitial failed {}", e.what());
  }
}

void AdsIronSource::HandPrivacyFlags() {
  network.SetConsent(ironsourceMetaData.isConsent);
  network.SetMetaData("do_not_sell", TrueFalse(ironsourceMetaData.doNotSell));
  network.SetMetaData("is_child_directed", TrueFalse(ironsourceMetaData.isChildDirected));
  // Sent as a decimal number, so 1 becomes "1", unlike the flags above, which go out as "True" or
  // "False".
  network.SetMetaData("Pangle_COPPA", std::to_string(ironsourceMetaData.pangleCOPPA));
  network.SetUserId(environment.deviceUniqueIdentifier);
  if (environment.platform == AdsRuntimePlatform::Android) network.SetMetaData("Facebook_IS_CacheFlag", "ALL");
}

void AdsIronSource::StartInterstitialUnit() {
  // Keeps a second call from starting the unit twice. The flag is set before Init, so a unit whose
  // Init threw is not tried again.
  if (isInitInterstitialAds) return;
  isInitInterstitialAds = true;
  network.Init(APP_KEY, platform::AdUnit::Interstitial);
  engine::Logger& log = world.GetLog();
  auto& cb = network.callbacks;
  // Capturing log by reference is sound after this method returns, because it binds to the world's
  // logger and not to the local name.
  cb.interstitialReady = [this, &log] {
    log.Info("Ads - IronSource interstitial ready");
    // Cleared before anything else runs, so listeners of the success signal find the provider no
    // longer loading.
    requestingInterstitial = false;
    if (showingInterstitial) ShowReadyInterstitial();
    OnInterstitialRequestSuccess.Invoke();
  };
  cb.interstitialLoadFailed = [this, &log](const platform::AdNetworkErrorInfo& error) {
    log.Info("Ads - IronSource interstitial not loaded, code: {}, description : {}", error.code, error.description);
    // Counts failures since the last RequestInterstitial, which resets it to 0. With a limit of 3,
    // the first two failures load again and the third gives up and clears both flags, so that
    // ShowInterstitial is accepted again.
    ++nInterstitialAttempts;
    if (nInterstitialAttempts >= MAX_INTERSTITIAL_ATTEMPTS) {
      showingInterstitial = false;
      requestingInterstitial = false;
    } else {
      network.LoadInterstitial();
    }
    // Raised for every failed attempt, including those that are being retried, so one request can
    // raise it several times.
    OnInterstitialRequestFailed.Invoke();
  };
  cb.interstitialShowSucceeded = [this, &log] {
    log.Info("Ads - IronSource interstitial shown");
    OnInterstitialShowSuccess.Invoke();
  };
  cb.interstitialShowFailed = [this, &log](const platform::AdNetworkErrorInfo& error) {
    log.Info("Ads - IronSource interstitial not shown, code :  {}, description : {}", error.code, error.description);
    OnInterstitialShowFailed.Invoke(error.code);
    // The interval keeps a show that fails at once from causing an endless run of requests. With
    // an interval of 10, a request at 100 and a failure at 108 loads nothing, while a failure at
    // 111 does.
    if (HasNetwork() && Now() - lastRequestISTime > requestISInterval) RequestInterstitial(false);
  };
  cb.interstitialClicked = [this, &log] {
    log.Info("Ads - IronSource interstitial clicked");
    OnInterstitialClicked.Invoke();
  };
  cb.interstitialOpened = [&log] { log.Info("Ads - IronSource interstitial opened"); };
  cb.interstitialClosed = [this, &log] {
    log.Info("Ads - IronSource interstitial closed");
    OnInterstitialClosed.Invoke();
    // Loads the next ad in advance, after listeners have heard of the close.
    RequestInterstitial(false);
  };
}

void AdsIronSource::StartRewardVideoUnit() {
  if (isInitRewardVideoAds) return;
  isInitRewardVideoAds = true;
  network.Init(APP_KEY, platform::AdUnit::RewardedVideo);
  engine::Logger& log = world.GetLog();
  auto& cb = network.callbacks;
  cb.rewardedOpened = [this, &log] {
    log.Info("Ads - IronSource rewarded video opened");
    OnRewardVideoOpened.Invoke();
  };
  cb.rewardedClosed = [this, &log] {
    log.Info("Ads - IronSource rewarded video closed");
    OnRewardVideoClosed.Invoke();
  };
  cb.rewardedStarted = [this, &log] {
    log.Info("Ads - IronSource rewarded video started");
    OnRewardedVideoAdStarted.Invoke();
  };
  cb.rewardedEnded = [this, &log] {
    log.Info("Ads - IronSource rewarded video ended");
    OnRewardedVideoAdEnded.Invoke();
  };
  cb.rewardedAvailabilityChanged = [this, &log](bool available) {
    log.Info("Ads - IronSource rewarded video ready = {}", TrueFalse(available));
    OnRewardedVideoAvailabilityChanged.Invoke(available);
  };
  // The reward's name and amount are only logged. The signal carries neither, so listeners learn
  // just that a reward was earned.
  cb.rewardedRewarded = [this, &log](const std::string&, const std::string& rewardName, int amount) {
    log.Info("Ads - IronSource rewarded video rewarded: amount = {} name = {}", amount, rewardName);
    OnRewardedVideoAdRewarded.Invoke();
  };
  cb.rewardedShowFailed = [this, &log](const platform::AdNetworkErrorInfo& error) {
    log.Info("Ads - IronSource rewarded video failed, code :  {}, description : {}", error.code, error.description);
    OnRewardedVideoAdShowFailed.Invoke(error.code);
  };
  cb.rewardedClicked = [this, &log](const std::string& placement) {
    log.Info("Ads - IronSource rewarded video clicked");
    OnRewardedVideoAdClicked.Invoke(placement);
  };
}

void AdsIronSource::StartBannerUnit() {
  // When startupBannerActive says no, isIniBannerAds stays false, so a later call can still start
  // the unit.
  if (isIniBannerAds || (environment.startupBannerActive && !environment.startupBannerActive())) return;
  isIniBannerAds = true;
  network.Init(APP_KEY, platform::AdUnit::Banner);
  engine::Logger& log = world.GetLog();
  auto& cb = network.callbacks;
  cb.bannerLoaded = [this, &log] {
    log.Info("Ads - IronSource banner loaded");
    OnBannerAdLoaded.Invoke();
  };
  cb.bannerClicked = [this, &log] {
    log.Info("Ads - IronSource banner click");
    OnBannerAdClicked.Invoke();
  };
  cb.bannerLoadFailed = [this, &log](const platform::AdNetworkErrorInfo& error) {
    log.Info("Ads - IronSource banner loaded fail");
    log.Info(error.description);
    OnBannerAdLoadFailed.Invoke();
  };
  cb.bannerLeftApplication = [this, &log] {
    log.Info("Ads - IronSource banner left");
    OnBannerAdLeftApplication.Invoke();
  };
  cb.bannerScreenDismissed = [this, &log] {
    log.Info("Ads - IronSource banner dissmiss");
    OnBannerAdScreenDismissed.Invoke();
  };
  cb.bannerScreenPresented = [this, &log] {
    log.Info("Ads - IronSource banner present");
    OnBannerAdScreenPresented.Invoke();
  };
}

void AdsIronSource::OnApplicationPaused(bool paused) {
  try {
    network.OnApplicationPause(paused);
  } catch (const std::exception&) {
    // The pause notice is best effort.
  }
}

// The state is set before LoadInterstitial, so a callback that arrives during that call already
// sees the new request. showAfter decides whether interstitialReady shows the ad or just keeps it.
void AdsIronSource::RequestInterstitial(bool showAfter) {
  lastRequestISTime = Now();
  showingInterstitial = showAfter;
  nInterstitialAttempts = 0;
  requestingInterstitial = true;
  network.LoadInterstitial();
  OnInterstitialRequest.Invoke();
}

void AdsIronSource::ShowInterstitial() {
  // A call made during a load is dropped without a signal. It does not turn a load-only request
  // into one that shows.
  if (showingInterstitial || requestingInterstitial) return;
  if (!network.IsInterstitialReady()) {
    // Nothing is ready, so the ad is loaded now and shown later from the interstitialReady
    // callback.
    RequestInterstitial(true);
    return;
  }
  showingInterstitial = false;
  ShowReadyInterstitial();
}

void AdsIronSource::ShowReadyInterstitial() {
  if (!AdHelper::CanShowInterstitial()) {
    OnInterstitialRequestFailed.Invoke();
    return;
  }
  // If this stayed set, ShowInterstitial would turn away the calls that follow.
  showingInterstitial = false;
  try {
    network.ShowInterstitial();
  } catch (const std::exception&) {
    // A throw gives no network error code, so it is reported as a failed request and not through
    // OnInterstitialShowFailed.
    OnInterstitialRequestFailed.Invoke();
    return;
  }
  // The pacing counts a hand-over to the network as a click.
  OnInterstitialClicked.Invoke();
}

void AdsIronSource::ShowRewardVideo() {
  try {
    // Both an unavailable video and an exception fall through to the not-ready signal below; only
    // a completed hand-over returns early.
    if (network.IsRewardedVideoAvailable()) {
      network.ShowRewardedVideo();
      return;
    }
  } catch (const std::exception&) {
  }
  OnRewardedVideoAdShowNotReady.Invoke();
}

void AdsIronSource::ShowbannerAds(const AdsBannerSize& /*size*/, AdsBannerPosition position) {
  // Whatever size is asked, the network picks its own adaptive one.
  if (environment.isBannerReady && environment.isBannerReady()) {
    try {
      world.GetLog().Info("[AdsIronSource] show banner");
      // Any position other than TOP goes to the bottom. Returning here reports nothing yet, as the
      // result comes through bannerLoaded or bannerLoadFailed.
      network.LoadBanner(position == AdsBannerPosition::TOP ? platform::AdBannerPlacement::Top
                                                            : platform::AdBannerPlacement::Bottom);
      return;
    } catch (const std::exception&) {
    }
  }
  OnBannerAdLoadFailed.Invoke();
}

void AdsIronSource::HideBannerAds() { network.HideBanner(); }

void AdsIronSource::DestroyBannerAds() { network.DestroyBanner(); }

bool AdsIronSource::IsRewardVideoAvailable() const { return network.IsRewardedVideoAvailable(); }

// Says no during a load whatever the network reports, matching the check that makes
// ShowInterstitial ignore the call.
bool AdsIronSource::IsAbleToShowInterstitial() const {
  if (showingInterstitial || requestingInterstitial) return false;
  return network.IsInterstitialReady();
}

// The network passes a pointer that may be null. Without data or without a FirebaseManager in the
// world, the impression is dropped.
void AdsIronSource::OnImpression(const platform::AdImpressionData* data) {
  if (data == nullptr) return;
  auto* firebase = world.GetSingleton<FirebaseManager>();
  if (firebase == nullptr) return;
  AnalyticParams params;
  params.Set("ad_platform", "ironSource");
  params.Set("ad_source", data->adNetwork);
  params.Set("ad_unit_name", data->adUnit);
  params.Set("ad_format", data->instanceName);
  params.Set("country", data->country);
  // Revenue is optional: 0.25 is sent as "0.25", while an unset value is sent as an empty string,
  // which keeps unknown apart from zero.
  params.Set("value", data->revenue ? fmt::format("{}", *data->revenue) : std::string());
  firebase->LogEvent("ad_impression", params);
}

}  // namespace Corvane::Utils
