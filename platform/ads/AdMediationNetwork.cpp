/*
 * Simulates an ad network inside the process: interstitials, rewarded videos and a banner are
 * loaded, shown, clicked and closed according to a config and a seeded random generator. Calls are
 * recorded as JSON lines, and their outcomes are queued in `pending` as timed notices. Update
 * moves the clock and runs the notices that are due, and the callbacks fire from there, not from
 * inside the call that caused them. A unit must be started with Init before it can load. One
 * full-screen ad shows at a time, and its serial ties its queued notices to it.
 */
#include "platform/ads/AdMediationNetwork.h"

#include "engine/log/Logger.h"
#include "engine/storage/BoundedJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

namespace platform {

namespace {

constexpr int kNoAdsToShow = 509;
constexpr int kUnitNotStarted = 510;
constexpr int kAnotherAdShowing = 520;

// Each field's current value serves as its default, so a missing key changes nothing. A value of
// the wrong type throws, and ParseAdNetworkConfig turns that into an error.
void ReadUnit(const nlohmann::json& object, AdUnitConfig& unit) {
  if (!object.is_object()) return;
  unit.fillRate = std::clamp(object.value("fillRate", unit.fillRate), 0.0f, 1.0f);
  unit.loadLatency = std::max(0.0f, object.value("loadLatency", unit.loadLatency));
  unit.watchTime = std::max(0.0f, object.value("watchTime", unit.watchTime));
  unit.rewardPaid = object.value("rewardPaid", unit.rewardPaid);
  unit.loadErrorCode = object.value("loadErrorCode", unit.loadErrorCode);
  unit.showErrorCode = object.value("showErrorCode", unit.showErrorCode);
  // The floor matters: LoadRewarded reschedules itself after each miss, and Update runs until
  // nothing is due. With a delay of 0 and a fill rate of 0, Update would never return.
  unit.retryDelay = std::max(0.1f, object.value("retryDelay", unit.retryDelay));
  // A number sets the closing time and null clears it, so that StartShow falls back to watchTime.
  // Any other type leaves it unchanged.
  if (object.contains("closeAfter")) {
    const auto& close = object["closeAfter"];
    if (close.is_number()) unit.closeAfter = std::max(0.0f, close.get<float>());
    if (close.is_null()) unit.closeAfter.reset();
  }
}

}  // namespace

const char* AdUnitName(AdUnit unit) {
  switch (unit) {
    case AdUnit::Interstitial:
      return "interstitial";
    case AdUnit::RewardedVideo:
      return "rewarded_video";
    case AdUnit::Banner:
      return "banner";
  }
  return "unknown";
}

// Keeps the last four characters, so "abcdefgh" becomes "****efgh". A key of four or fewer is
// masked completely, since its tail would be the whole key.
std::string MaskKey(std::string_view key) {
  if (key.size() <= 4) return std::string(key.size(), '*');
  return std::string(key.size() - 4, '*') + std::string(key.substr(key.size() - 4));
}

// Checks the limits before parsing, so an oversized text never reaches the parser. The config is
// built in a local, so an error gives none rather than a half-filled config.
std::optional<AdNetworkConfig> ParseAdNetworkConfig(std::string_view json, std::string* error) {
  try {
    if (std::string tooBig = engine::JsonLimitProblem(json); !tooBig.empty()) {
      if (error) *error = "the ads config: " + tooBig;
      return std::nullopt;
    }
    const auto root = nlohmann::json::parse(json);
    if (!root.is_object()) {
      if (error) *error = "the ads config is not a JSON object";
      return std::nullopt;
    }
    AdNetworkConfig config;
    if (root.contains("interstitial")) ReadUnit(root["interstitial"], config.interstitial);
    if (root.contains("rewarded")) ReadUnit(root["rewarded"], config.rewarded);
    if (root.contains("banner")) ReadUnit(root["banner"], config.banner);
    if (root.contains("impression") && root["impression"].is_object()) {
      const auto& impression = root["impression"];
      config.impression.adNetwork = impression.value("adNetwork", config.impression.adNetwork);
      config.impression.country = impression.value("country", config.impression.country);
      if (impression.contains("revenue")) {
        const auto& revenue = impression["revenue"];
        if (revenue.is_number()) config.impression.revenue = revenue.get<double>();
        if (revenue.is_null()) config.impression.revenue.reset();
      }
    }
    config.advertiserId = root.value("advertiserId", config.advertiserId);
    config.pluginVersion = root.value("pluginVersion", config.pluginVersion);
    config.initError = root.value("initError", config.initError);
    config.interactive = root.value("interactive", config.interactive);
    return config;
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

// A missing or malformed file is not fatal: it logs a warning and gives the default config.
AdNetworkConfig LoadAdNetworkConfig(const std::filesystem::path& file, engine::Logger& log) {
  std::ifstream in(file);
  if (!in) {
    log.Warning("Ad network: cannot read the config {}, using the defaults", file.string());
    return {};
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  if (auto config = ParseAdNetworkConfig(text.str(), &error)) return *config;
  log.Warning("Ad network: bad config {} ({}), using the defaults", file.string(), error);
  return {};
}

// The fill decisions of all three units draw from this one generator, so the order of loads
// affects which of them succeed.
AdMediationNetwork::AdMediationNetwork(AdNetworkConfig networkConfig, uint64_t seed)
    : config(std::move(networkConfig)), random(seed) {}

// The ordered JSON type keeps the keys as inserted: t, call, then detail if there is one. dump()
// throws on text that is not valid UTF-8, so details must be UTF-8.
void AdMediationNetwork::Record(std::string_view call, std::string_view detail) {
  nlohmann::ordered_json line;
  line["t"] = now;
  line["call"] = call;
  if (!detail.empty()) line["detail"] = detail;
  calls.Add(line.dump());
}

// nextOrder breaks ties between notices due at the same time, so they run in the order they were
// scheduled. Passing a show's serial lets FinishShow drop the notice when that ad closes.
void AdMediationNetwork::Schedule(double delay, std::function<void()> run, uint64_t serial) {
  pending.push_back(Pending{now + std::max(0.0, delay), nextOrder++, serial, std::move(run)});
}

// Must come before the caller's own Record, so that a failing call leaves one line, the error, and
// changes no state.
void AdMediationNetwork::ThrowIfInitFails(std::string_view call) {
  if (config.initError.empty()) return;
  Record(call, "error: " + config.initError);
  throw AdNetworkError(config.initError);
}

void AdMediationNetwork::InitAudienceNetwork() { Record("initAudienceNetwork"); }

void AdMediationNetwork::SetClientSideCallbacks(bool enabled) { Record("setClientSideCallbacks", enabled ? "true" : "false"); }

std::string AdMediationNetwork::GetAdvertiserId() {
  ThrowIfInitFails("getAdvertiserId");
  Record("getAdvertiserId");
  return config.advertiserId;
}

void AdMediationNetwork::ValidateIntegration() {
  ThrowIfInitFails("validateIntegration");
  Record("validateIntegration");
}

void AdMediationNetwork::SetUserId(const std::string& id) {
  userId = id;
  Record("setUserId", id);
}

void AdMediationNetwork::SetConsent(bool value) {
  consent = value;
  Record("setConsent", value ? "true" : "false");
}

void AdMediationNetwork::SetMetaData(const std::string& key, const std::string& value) {
  metaData[key] = value;
  Record("setMetaData", key + "=" + value);
}

// The key is masked before it is recorded. A repeated Init of a unit is recorded but does nothing
// more. A rewarded video starts loading by itself here, while the other units wait for their load
// calls.
void AdMediationNetwork::Init(const std::string& appKey, AdUnit unit) {
  ThrowIfInitFails("init");
  Record("init", std::string(AdUnitName(unit)) + " key " + MaskKey(appKey));
  if (started[unit]) return;
  started[unit] = true;
  if (unit == AdUnit::RewardedVideo) LoadRewarded(config.rewarded.loadLatency);
}

bool AdMediationNetwork::IsUnitStarted(AdUnit unit) const {
  const auto found = started.find(unit);
  return found != started.end() && found->second;
}

void AdMediationNetwork::OnApplicationPause(bool value) {
  paused = value;
  Record("onApplicationPause", value ? "true" : "false");
}

// A call made during a load adds no second answer; the running load answers for both. When an ad
// is already loaded, the ready notice is simply sent again without a new random draw.
void AdMediationNetwork::LoadInterstitial() {
  Record("loadInterstitial");
  if (!IsUnitStarted(AdUnit::Interstitial)) {
    Schedule(0.0, [this] {
      if (callbacks.interstitialLoadFailed) callbacks.interstitialLoadFailed({kUnitNotStarted, "Interstitial unit not started"});
    });
    return;
  }
  if (interstitialLoading) return;
  if (interstitialLoaded) {
    Schedule(0.0, [this] {
      if (callbacks.interstitialReady) callbacks.interstitialReady();
    });
    return;
  }
  interstitialLoading = true;
  Schedule(config.interstitial.loadLatency, [this] {
    // Cleared before the callbacks, so that a handler may call LoadInterstitial again at once;
    // otherwise that call would return as already loading.
    interstitialLoading = false;
    if (random.Chance(config.interstitial.fillRate)) {
      interstitialLoaded = true;
      if (callbacks.interstitialReady) callbacks.interstitialReady();
    } else if (callbacks.interstitialLoadFailed) {
      callbacks.interstitialLoadFailed({config.interstitial.loadErrorCode, "No fill"});
    }
  });
}

// The checks run in a fixed order, so while an ad is showing that error wins over a configured
// one. A refused show leaves a loaded ad in place; only a successful start uses it up.
void AdMediationNetwork::ShowInterstitial(const std::string& placement) {
  Record("showInterstitial", placement);
  AdNetworkErrorInfo error;
  if (showing) {
    error = {kAnotherAdShowing, "Another ad is showing"};
  } else if (config.interstitial.showErrorCode != 0) {
    error = {config.interstitial.showErrorCode, "Show failed"};
  } else if (!interstitialLoaded) {
    error = {kNoAdsToShow, "No ads to show"};
  } else {
    interstitialLoaded = false;
    StartShow(AdUnit::Interstitial, config.interstitial, placement);
    return;
  }
  Schedule(0.0, [this, error] {
    if (callbacks.interstitialShowFailed) callbacks.interstitialShowFailed(error);
  });
}

void AdMediationNetwork::ShowRewardedVideo(const std::string& placement) {
  Record("showRewardedVideo", placement);
  AdNetworkErrorInfo error;
  if (showing) {
    error = {kAnotherAdShowing, "Another ad is showing"};
  } else if (config.rewarded.showErrorCode != 0) {
    error = {config.rewarded.showErrorCode, "Show failed"};
  } else if (!rewardedLoaded) {
    error = {kNoAdsToShow, "No ads to show"};
  } else {
    rewardedLoaded = false;
    // Queued before StartShow queues the opening notice. Both are due at the same time, so the
    // caller hears that no video is available before it hears that this one opened.
    Schedule(0.0, [this] {
      if (callbacks.rewardedAvailabilityChanged) callbacks.rewardedAvailabilityChanged(false);
    });
    StartShow(AdUnit::RewardedVideo, config.rewarded, placement);
    return;
  }
  Schedule(0.0, [this, error] {
    if (callbacks.rewardedShowFailed) callbacks.rewardedShowFailed(error);
  });
}

// Keeps at most one load running. A miss raises no callback; it only schedules another try after
// retryDelay, until a video is filled.
void AdMediationNetwork::LoadRewarded(double delay) {
  if (rewardedLoading || rewardedLoaded) return;
  rewardedLoading = true;
  Schedule(delay, [this] {
    // Must be cleared before the retry below, or the guard at the top would return and no further
    // load would be scheduled.
    rewardedLoading = false;
    if (random.Chance(config.rewarded.fillRate)) {
      rewardedLoaded = true;
      if (callbacks.rewardedAvailabilityChanged) callbacks.rewardedAvailabilityChanged(true);
    } else {
      LoadRewarded(config.rewarded.retryDelay);
    }
  });
}

void AdMediationNetwork::StartShow(AdUnit unit, const AdUnitConfig& unitConfig, const std::string& placement) {
  // Set at once, not when the opening notice runs, so a second show call in the same frame is
  // already refused.
  showing = AdShowingState{unit, now, unitConfig.watchTime, false};
  showingPlacement = placement.empty() ? "DefaultRewardedVideo" : placement;
  const uint64_t serial = ++showSerial;
  Schedule(0.0, [this, unit] {
    if (unit == AdUnit::Interstitial) {
      if (callbacks.interstitialOpened) callbacks.interstitialOpened();
      if (callbacks.interstitialShowSucceeded) callbacks.interstitialShowSucceeded();
    } else {
      if (callbacks.rewardedOpened) callbacks.rewardedOpened();
      if (callbacks.rewardedStarted) callbacks.rewardedStarted();
    }
    SendImpression(unit);
  }, serial);
  // Queued before the automatic close. When closeAfter is unset and watchTime is 30, both fall due
  // at 30 and this one runs first, so the reward arrives before the close. With closeAfter 5 the
  // ad closes at 5, and the end and reward are dropped.
  Schedule(unitConfig.watchTime, [this, serial] { EndWatch(serial); }, serial);
  // An interactive ad gets no automatic close and stays up until CloseAd is called.
  if (config.interactive) return;
  const double closeAt = unitConfig.closeAfter.value_or(unitConfig.watchTime);
  Schedule(closeAt, [this] { CloseAd(); }, serial);
}

// The serial check ignores an end that belongs to an earlier show.
void AdMediationNetwork::EndWatch(uint64_t serial) {
  if (!showing || serial != showSerial) return;
  showing->ended = true;
  if (showing->unit != AdUnit::RewardedVideo) return;
  if (callbacks.rewardedEnded) callbacks.rewardedEnded();
  // The handler above may have closed the ad, so from here on `showing` must not be read; the
  // placement comes from its own field.
  if (config.rewarded.rewardPaid && callbacks.rewardedRewarded) {
    callbacks.rewardedRewarded(showingPlacement, "Virtual Item", 1);
  }
}

bool AdMediationNetwork::CloseAd() {
  if (!showing) return false;
  Record("close", AdUnitName(showing->unit));
  FinishShow();
  return true;
}

// Requires an ad to be showing. The unit and serial are copied first because the reset discards
// the state.
void AdMediationNetwork::FinishShow() {
  const AdUnit unit = showing->unit;
  const uint64_t serial = showSerial;
  showing.reset();
  // Whatever the closed ad still had to say (an end, a reward) is lost with it.
  std::erase_if(pending, [serial](const Pending& p) { return p.showSerial == serial; });
  // Carries no serial and is queued after the cleanup, so it still arrives. If the ad is closed
  // before Update has run its opening notice, the close is all the caller hears.
  Schedule(0.0, [this, unit] {
    if (unit == AdUnit::Interstitial) {
      if (callbacks.interstitialClosed) callbacks.interstitialClosed();
    } else {
      if (callbacks.rewardedClosed) callbacks.rewardedClosed();
    }
  });
  // Rewarded videos reload on their own after each close, even one that paid no reward;
  // interstitials need a new LoadInterstitial.
  if (unit == AdUnit::RewardedVideo) LoadRewarded(config.rewarded.loadLatency);
}

bool AdMediationNetwork::ClickAd() {
  if (!showing) return false;
  Record("click", AdUnitName(showing->unit));
  const AdUnit unit = showing->unit;
  // Copied because another show could change showingPlacement before the notice runs. The notice
  // has no serial, so a click followed directly by a close is still reported, and before the
  // close.
  const std::string placement = showingPlacement;
  Schedule(0.0, [this, unit, placement] {
    if (unit == AdUnit::Interstitial) {
      if (callbacks.interstitialClicked) callbacks.interstitialClicked();
    } else if (callbacks.rewardedClicked) {
      callbacks.rewardedClicked(placement);
    }
  });
  return true;
}

// While a load is running, further calls are dropped together with their placement, so the first
// placement wins. A banner that is already loaded may be loaded again, and a miss then leaves it
// as it was.
void AdMediationNetwork::LoadBanner(AdBannerPlacement placement) {
  Record("loadBanner", placement == AdBannerPlacement::Top ? "top" : "bottom");
  if (!IsUnitStarted(AdUnit::Banner)) {
    Schedule(0.0, [this] {
      if (callbacks.bannerLoadFailed) callbacks.bannerLoadFailed({kUnitNotStarted, "Banner unit not started"});
    });
    return;
  }
  if (bannerLoading) return;
  bannerLoading = true;
  Schedule(config.banner.loadLatency, [this, placement] {
    bannerLoading = false;
    if (random.Chance(config.banner.fillRate)) {
      bannerLoaded = true;
      bannerHidden = false;
      bannerPlacement = placement;
      if (callbacks.bannerLoaded) callbacks.bannerLoaded();
      // A banner counts its impression when it loads, whereas the full-screen ads send theirs when
      // they open.
      SendImpression(AdUnit::Banner);
    } else if (callbacks.bannerLoadFailed) {
      callbacks.bannerLoadFailed({config.banner.loadErrorCode, "No fill"});
    }
  });
}

void AdMediationNetwork::HideBanner() {
  Record("hideBanner");
  bannerHidden = true;
}

void AdMediationNetwork::DisplayBanner() {
  Record("displayBanner");
  bannerHidden = false;
}

void AdMediationNetwork::DestroyBanner() {
  Record("destroyBanner");
  bannerLoaded = false;
  bannerHidden = false;
}

std::optional<AdBannerPlacement> AdMediationNetwork::BannerPlacement() const {
  if (!IsBannerVisible()) return std::nullopt;
  return bannerPlacement;
}

bool AdMediationNetwork::ClickBanner() {
  if (!IsBannerVisible()) return false;
  Record("clickBanner");
  Schedule(0.0, [this] {
    if (callbacks.bannerClicked) callbacks.bannerClicked();
    if (callbacks.bannerLeftApplication) callbacks.bannerLeftApplication();
  });
  return true;
}

// The data lives on this stack frame, so a handler must copy what it wants to keep after
// returning.
void AdMediationNetwork::SendImpression(AdUnit unit) {
  if (!callbacks.impression) return;
  AdImpressionData data;
  data.adNetwork = config.impression.adNetwork;
  data.adUnit = AdUnitName(unit);
  data.instanceName = "Bidding";
  data.country = config.impression.country;
  data.revenue = config.impression.revenue;
  callbacks.impression(&data);
}

void AdMediationNetwork::Update(double time) {
  // The clock never runs backwards; an earlier time leaves it where it was. It moves to the new
  // time before any notice runs, so if it jumps from 10 to 20, a retry of 2 seconds scheduled by a
  // notice due at 12 falls due at 22, not 14.
  now = std::max(now, time);
  // Notices run one at a time, earliest first; a notice may schedule more,
  // which run in this same update when they are due.
  for (;;) {
    auto next = pending.end();
    for (auto it = pending.begin(); it != pending.end(); ++it) {
      if (it->at > now) continue;
      if (next == pending.end() || it->at < next->at || (it->at == next->at && it->order < next->order)) next = it;
    }
    if (next == pending.end()) return;
    // Moved out and erased before it runs, because the notice may add to `pending` or, through
    // FinishShow, erase from it, and either would invalidate the iterator.
    std::function<void()> run = std::move(next->run);
    pending.erase(next);
    run();
  }
}

}  // namespace platform
