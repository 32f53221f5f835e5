#pragma once

#include "engine/random/RandomSource.h"
#include "platform/common/RecentList.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Logger;
}

namespace platform {

enum class AdUnit { Interstitial, RewardedVideo, Banner };
const char* AdUnitName(AdUnit unit);

enum class AdBannerPlacement { Top, Bottom };

// How one ad unit behaves this run.
struct AdUnitConfig {
  float fillRate = 1.0f;       // chance that a load finds an ad
  float loadLatency = 1.0f;    // seconds from a load to its answer
  float watchTime = 5.0f;      // seconds an ad plays before it may close by itself
  bool rewardPaid = true;      // rewarded only: the network pays the reward at the end
  int loadErrorCode = 509;     // reported when a load finds no fill
  int showErrorCode = 0;       // non-zero: every show fails with it
  // Headless: seconds after the show at which the "player" closes the ad;
  // below watchTime that is an early close. Unset: closes at watchTime.
  std::optional<float> closeAfter;
  // A rewarded video that found no fill is tried again after this long.
  float retryDelay = 10.0f;
};

// Revenue data sent with each impression.
struct AdImpressionConfig {
  std::string adNetwork = "desktop_network";
  std::string country = "US";
  std::optional<double> revenue = 0.001;
};

struct AdNetworkConfig {
  AdUnitConfig interstitial;
  AdUnitConfig rewarded;
  AdUnitConfig banner{1.0f, 0.5f, 0.0f, false, 509, 0, std::nullopt, 10.0f};
  AdImpressionConfig impression;
  std::string advertiserId = "desktop-advertiser-0001";
  std::string pluginVersion = "7.2.1-desktop";
  // Non-empty: the start-up calls (advertiser id, validation, init) throw this.
  std::string initError;
  // A window: full-length ads wait for the player's close instead of closing
  // themselves at the end of their watch time.
  bool interactive = false;
};

// A config from JSON text; unknown members are ignored, missing ones keep
// their defaults. On a parse error returns nullopt and sets `error`.
std::optional<AdNetworkConfig> ParseAdNetworkConfig(std::string_view json, std::string* error = nullptr);
// Reads a config file; a missing or bad file logs a warning and gives the defaults.
AdNetworkConfig LoadAdNetworkConfig(const std::filesystem::path& file, engine::Logger& log);

// A key fit for logs and records: stars, then its last 4 characters (all
// stars for a key that short).
std::string MaskKey(std::string_view key);

class AdNetworkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct AdNetworkErrorInfo {
  int code = 0;
  std::string description;
};

struct AdImpressionData {
  std::string adNetwork;
  std::string adUnit;
  std::string instanceName;
  std::string country;
  std::optional<double> revenue;
};

// What the network tells its user. Every notice is delivered from Update, in
// the order it was scheduled, never from inside the call that caused it.
struct AdNetworkCallbacks {
  // Interstitial.
  std::function<void()> interstitialReady;
  std::function<void(const AdNetworkErrorInfo&)> interstitialLoadFailed;
  std::function<void()> interstitialShowSucceeded;
  std::function<void(const AdNetworkErrorInfo&)> interstitialShowFailed;
  std::function<void()> interstitialClicked;
  std::function<void()> interstitialOpened;
  std::function<void()> interstitialClosed;
  // Rewarded video.
  std::function<void()> rewardedOpened;
  std::function<void()> rewardedClosed;
  std::function<void(bool)> rewardedAvailabilityChanged;
  std::function<void()> rewardedStarted;
  std::function<void()> rewardedEnded;
  std::function<void(const std::string& placement, const std::string& rewardName, int amount)> rewardedRewarded;
  std::function<void(const AdNetworkErrorInfo&)> rewardedShowFailed;
  std::function<void(const std::string& placement)> rewardedClicked;
  // Banner.
  std::function<void()> bannerLoaded;
  std::function<void()> bannerClicked;
  std::function<void()> bannerLeftApplication;
  std::function<void()> bannerScreenDismissed;
  std::function<void()> bannerScreenPresented;
  std::function<void(const AdNetworkErrorInfo&)> bannerLoadFailed;
  // Impressions.
  std::function<void(const AdImpressionData*)> impression;
};

// The ad on screen, for an overlay to draw.
struct AdShowingState {
  AdUnit unit = AdUnit::Interstitial;
  double shownAt = 0.0;
  float watchTime = 0.0f;
  bool ended = false;  // the full watch time has passed
};

// Desktop stand-in for the ad mediation SDK: interstitial, rewarded video and
// banner units with loads, shows, closes, rewards, clicks, failures and
// impression data, all on the run's clock (Update(now)) and its seed, so a
// headless run plays the same ads every time. Every call is recorded as one
// JSON line; application keys are recorded masked.
class AdMediationNetwork {
 public:
  AdMediationNetwork(AdNetworkConfig config, uint64_t seed);

  // --- The SDK surface ---
  void InitAudienceNetwork();
  void SetClientSideCallbacks(bool enabled);
  std::string GetAdvertiserId();  // throws AdNetworkError with initError
  void ValidateIntegration();     // throws AdNetworkError with initError
  std::string PluginVersion() const { return config.pluginVersion; }
  void SetUserId(const std::string& id);
  void SetConsent(bool consent);
  void SetMetaData(const std::string& key, const std::string& value);
  void Init(const std::string& appKey, AdUnit unit);  // throws AdNetworkError with initError
  bool IsUnitStarted(AdUnit unit) const;
  void OnApplicationPause(bool paused);

  void LoadInterstitial();
  bool IsInterstitialReady() const { return interstitialLoaded; }
  void ShowInterstitial(const std::string& placement = {});

  bool IsRewardedVideoAvailable() const { return rewardedLoaded; }
  void ShowRewardedVideo(const std::string& placement = {});

  void LoadBanner(AdBannerPlacement placement);
  void HideBanner();
  void DisplayBanner();
  void DestroyBanner();
  bool IsBannerVisible() const { return bannerLoaded && !bannerHidden; }
  std::optional<AdBannerPlacement> BannerPlacement() const;

  // --- The player's hands (the overlay's buttons, or tests) ---
  // Closes the ad on screen now; false when none is showing.
  bool CloseAd();
  // Taps inside the ad on screen; false when none is showing.
  bool ClickAd();
  // Taps the banner; false when none is visible.
  bool ClickBanner();

  // Delivers every notice due by `now` (seconds on the run's real-time clock).
  void Update(double now);
  double Now() const { return now; }

  AdNetworkCallbacks callbacks;
  const std::optional<AdShowingState>& Showing() const { return showing; }
  AdNetworkConfig& Config() { return config; }
  // The newest JSON lines recorded (RecentList), oldest first.
  const std::vector<std::string>& Calls() const { return calls.Entries(); }
  const std::string& UserId() const { return userId; }
  std::optional<bool> Consent() const { return consent; }
  const std::map<std::string, std::string>& MetaData() const { return metaData; }
  bool IsPaused() const { return paused; }

 private:
  struct Pending {
    double at = 0.0;
    uint64_t order = 0;
    uint64_t showSerial = 0;  // non-zero: dropped once that show has closed
    std::function<void()> run;
  };

  void Record(std::string_view call, std::string_view detail = {});
  void Schedule(double delay, std::function<void()> run, uint64_t showSerial = 0);
  void ThrowIfInitFails(std::string_view call);
  void LoadRewarded(double delay);
  void StartShow(AdUnit unit, const AdUnitConfig& unitConfig, const std::string& placement);
  void EndWatch(uint64_t serial);
  void FinishShow();
  void SendImpression(AdUnit unit);

  AdNetworkConfig config;
  engine::RandomSource random;
  double now = 0.0;
  uint64_t nextOrder = 1;
  std::vector<Pending> pending;
  RecentList<std::string> calls;

  std::map<AdUnit, bool> started;
  bool paused = false;
  std::string userId;
  std::optional<bool> consent;
  std::map<std::string, std::string> metaData;

  bool interstitialLoading = false;
  bool interstitialLoaded = false;
  bool rewardedLoading = false;
  bool rewardedLoaded = false;
  bool bannerLoading = false;
  bool bannerLoaded = false;
  bool bannerHidden = false;
  AdBannerPlacement bannerPlacement = AdBannerPlacement::Bottom;

  std::optional<AdShowingState> showing;
  std::string showingPlacement;
  uint64_t showSerial = 0;
};

}  // namespace platform
