/*
 * Runs the ads of the game: it decides when an ad may be shown, passes the request to an ad
 * provider, and turns the provider's notices into caller actions, analytics events and user
 * counters. Initialize creates and binds the providers, and once all of them have reported in,
 * they are sorted into lists for interstitials, rewarded videos and banners. Show calls store the
 * caller's actions in members, and the notice handlers run them later, so one set per ad kind is
 * held at a time. Pacing rests on time marks from one clock, which the handlers move when ads
 * close.
 */
#include "game/services/ads/AdHelper.h"

#include "engine/storage/KeyValueStore.h"
#include "game/services/analytics/AnalyticService.h"
#include "game/services/analytics/UserPropertiesTracker.h"
#include "game/services/startup/FirebaseManager.h"
#include "platform/ads/AdMediationNetwork.h"

#include <algorithm>
#include <utility>

namespace Corvane::Utils {

namespace {

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

// Leaves the action in place, so it can run again on a later notice; RunOnce is for actions that
// may happen a single time.
void Run(const std::function<void()>& action) {
  if (action) action();
}

// Runs a single-use action and clears it first, so a re-entrant call sees it gone.
void RunOnce(std::function<void()>& action) {
  std::function<void()> taken = std::exchange(action, nullptr);
  if (taken) taken();
}

}  // namespace

// These texts are sent as the ClickType value of events, so changing a spelling changes the
// reported data.
std::string ClickShowAdsTypeText(ClickShowAdsType type) {
  switch (type) {
    case ClickShowAdsType::IntertitialAds:
      return "Intertitial";
    case ClickShowAdsType::RewardVideoAds:
      return "RewardAds";
    case ClickShowAdsType::NoRewardCallIntertitial:
      return "NoRewardCallIntertitial";
  }
  return "";
}

// Logs when there is no helper but still hands back null, so callers have to check.
AdHelper* AdHelper::Instance(engine::World& world) {
  AdHelper* helper = SceneSingleton<AdHelper>::Instance(world);
  if (helper == nullptr) world.GetLog().Error("Adhelper instance is null, is this an error?");
  return helper;
}

void AdHelper::Awake() {
  SceneSingleton::Awake();
  // A duplicate stops here, before it can start the ad network a second time.
  if (IsDuplicate()) return;
  startUpTime = Now();
  // Counting from start-up makes Update wait 30 seconds before its first interstitial request.
  lastISRequestTime = startUpTime;
  if (adNetwork != nullptr) adNetwork->InitAudienceNetwork();
}

// Has to come before Awake for the audience network to be started there, and before Initialize for
// a provider to be made. The network is only borrowed, and the provider keeps using it.
void AdHelper::SetAdNetwork(platform::AdMediationNetwork* network, AdsIronSourceEnvironment environment) {
  adNetwork = network;
  ironSourceEnvironment = std::move(environment);
}

double AdHelper::Now() const { return GetWorld().GetTime().realtimeSinceStartup; }

// Without a connection check, the device counts as online.
bool AdHelper::HasNetwork() const { return !hasNetworkConnection || hasNetworkConnection(); }

// ---------------------------------------------------------------- events

void AdHelper::Send(std::string_view eventName, ParamSet set) {
  AnalyticParams none;
  Send(eventName, set, none);
}

void AdHelper::Send(std::string_view eventName, ParamSet set, AnalyticParams& extra) {
  auto* hub = engine::SceneSingleton<AnalyticService>::Instance(GetWorld());
  // Without an analytics hub the event is dropped, and the ad flow goes on.
  if (hub == nullptr) return;
  AnalyticParams params;
  // Interstitial sets carry connection and location, and rewarded sets carry the reward as well.
  // The values are read at sending time, so the globals must be up to date by then.
  if (set != ParamSet::None) {
    const GameTrackingGlobalVariables& globals = hub->Globals();
    params.Set(GameTrackingGlobalConst::CONNECTION, globals.connection);
    params.Set(GameTrackingGlobalConst::LOCATION, globals.location);
    if (set == ParamSet::Rewarded) params.Set(GameTrackingGlobalConst::REWARD, globals.reward);
  }
  for (const auto& [key, value] : extra) params.Set(key, value);
  hub->LogEvent(eventName, params, ANALYTIC_MODULE::FIREBASE);
}

// ---------------------------------------------------------------- start-up

void AdHelper::Initialize() {
  // The flag is set before any work, so a second call does nothing even while the providers are
  // still starting.
  if (initialized) return;
  initialized = true;
  if (!adsProvidersMap.empty()) return;

  if (std::find(adsProviders.begin(), adsProviders.end(), AdsIronSource::NAME) != adsProviders.end()) {
    if (adNetwork == nullptr) {
      GetWorld().GetLog().Warning("Ads - no ad network on this device, IronSource is not started");
    } else {
      // The environment is copied, so the checks filled in below do not end up in the member. The
      // caller's own network check is kept, while the banner check is always replaced by the one
      // here.
      AdsIronSourceEnvironment environment = ironSourceEnvironment;
      if (!environment.hasNetworkConnection) environment.hasNetworkConnection = [this] { return HasNetwork(); };
      environment.isBannerReady = [this] { return IsBannerReady(); };
      adsProvidersMap.emplace(AdsIronSource::NAME,
                              std::make_unique<AdsIronSource>(GetWorld(), *adNetwork, adMetaData, std::move(environment)));
    }
  }

  nInitializedAdsProviders = 0;
  for (auto& [providerName, provider] : adsProvidersMap) {
    const std::string& name = providerName;  // clang 14 cannot capture a structured binding
    // Handlers are attached before the provider's routine starts; otherwise its initialized notice
    // could come with nobody listening.
    BindProvider(*provider);
    const auto entry = std::find_if(adsProviderInitDatas.begin(), adsProviderInitDatas.end(),
                                    [&name](const AdsInitData& data) { return data.name == name; });
    if (entry == adsProviderInitDatas.end()) {
      GetWorld().GetLog().Warning("Ads - no init data for the ads provider {}", name);
      continue;
    }
    StartRoutine(provider->Initialize(entry->data));
  }
}

// Connects each provider notice to the method that handles it. The handlers capture this object,
// and the providers are owned by its map.
void AdHelper::BindProvider(AdsProvider& p) {
  p.OnInitialized.Add([this] { OnAdsProviderInitialized(); });
  p.OnInterstitialRequest.Add([this] { OnInterstitialRequest(); });
  p.OnInterstitialRequestFailed.Add([this] { OnInterstitialRequestFailed(); });
  p.OnInterstitialRequestSuccess.Add([this] { OnInterstitialRequestSuccess(); });
  p.OnInterstitialShowSuccess.Add([this] { OnInterstitialShowSuccess(); });
  p.OnInterstitialShowFailed.Add([this](int code) { OnInterstitialShowFailed(code); });
  p.OnInterstitialClosed.Add([this] { OnInterstitialClosed(); });
  p.OnInterstitialRewareded.Add([this] { OnInterstitialRewareded(); });
  p.OnInterstitialClicked.Add([this] { OnInterstitialClicked(); });
  p.OnRewardVideoOpened.Add([this] { OnRewardVideoOpened(); });
  p.OnRewardVideoClosed.Add([this] { OnRewardVideoClosed(); });
  p.OnRewardedVideoAvailabilityChanged.Add(
      [this](bool) { GetWorld().GetLog().Info("Ads - OnRewardedVideoAvailabilityChanged"); });
  p.OnRewardedVideoAvailabilityChanged.Add([this](bool available) { OnRewardedVideoAvailabilityChanged(available); });
  p.OnRewardedVideoAdStarted.Add([this] { OnRewardedVideoAdStarted(); });
  p.OnRewardedVideoAdEnded.Add([this] { OnRewardedVideoAdEnded(); });
  // The reward notice, not the end of the video, is what leads to the caller's watched action.
  p.OnRewardedVideoAdRewarded.Add([this] { OnRewardVideoWatched(); });
  p.OnRewardedVideoAdShowFailed.Add([this](int code) { OnRewardedVideoAdShowFailed(code); });
  p.OnRewardedVideoAdShowNotReady.Add([this] { OnRewardedVideoAdShowNotReady(); });
  p.OnRewardedVideoAdClicked.Add([this](const std::string& placement) { OnRewardVideoClicked(placement); });
  p.OnBannerWatched.Add([this] { OnBannerWatched(); });
  p.OnBannerAdLoaded.Add([this] { OnBannerAdLoaded(); });
  p.OnBannerAdClicked.Add([this] { OnBannerAdClicked(); });
  p.OnBannerAdLoadFailed.Add([this] { OnBannerAdLoadFailed(); });
  p.OnBannerAdLeftApplication.Add([this] { OnBannerAdLeftApplication(); });
  // OnBannerOpen, OnBannerAdScreenDismissed and OnBannerAdScreenPresented need nothing here.
}

void AdHelper::OnAdsProviderInitialized() {
  engine::Logger& log = GetWorld().GetLog();
  log.Info("On Ads Provider initialized");
  ++nInitializedAdsProviders;
  // Waits for the whole map: with two providers the first notice stops here at 1 of 2, and the
  // second builds the lists.
  if (nInitializedAdsProviders < static_cast<int32_t>(adsProvidersMap.size())) return;
  // Cleared first, so that a further notice rebuilds the lists instead of adding the same
  // providers twice.
  interstitialProviders.clear();
  rewardVideoProviders.clear();
  bannerProviders.clear();
  // Follows the configured order, which makes the first usable name the front of each list, and
  // the front is what the show calls try first.
  for (const std::string& name : adsProviders) {
    AdsProvider* provider = GetAdsProvider(name);
    if (provider == nullptr) {
      log.Info("Ads - Ads provider {} won't be used", name);
      continue;
    }
    log.Info("Add ads provider {}", name);
    // Readiness is sampled once, here. A provider that is not ready for a kind of ad at this
    // moment is left out of that list.
    if (provider->IsInterstitialReady()) interstitialProviders.push_back(provider);
    if (provider->IsRewardVideoReady()) rewardVideoProviders.push_back(provider);
    if (provider->IsBannerReady()) bannerProviders.push_back(provider);
  }
}

void AdHelper::InitAdsConfig() {
  auto* firebase = engine::SceneSingleton<FirebaseManager>::Instance(GetWorld());
  if (firebase == nullptr) {
    GetWorld().GetLog().Warning("Ads - no remote config, the pacing keeps its values");
    return;
  }
  // Seconds and sessions: a day at most, and a gap between two ads of at
  // least a second, so a negative or zero remote value cannot unpace them.
  constexpr int32_t kDay = 86400;
  delayBeforeFirstInterstitial =
      firebase->GetIntValueRemoteConfig("delayBeforeFirstInterstitial", delayBeforeFirstInterstitial, 0, kDay);
  delayBetweenInterstitial =
      firebase->GetIntValueRemoteConfig("delayBetweenInterstitial", delayBetweenInterstitial, 1, kDay);
  delayBetweenRewardedVieoAndInterstitial = firebase->GetIntValueRemoteConfig(
      "delayBetweenRewardedVieoAndInterstitial", delayBetweenRewardedVieoAndInterstitial, 1, kDay);
  // Limits 0 and 1 both switch the skipping off: the first early call raises the count to 1, which
  // is not below either of them.
  maxSessionBetweenInterstitial =
      firebase->GetIntValueRemoteConfig("maxSessionBetweenInterstitial", maxSessionBetweenInterstitial, 0, 1000);
}

// The map keeps ownership, and an unknown name gives null.
AdsProvider* AdHelper::GetAdsProvider(std::string_view name) const {
  const auto found = adsProvidersMap.find(name);
  return found == adsProvidersMap.end() ? nullptr : found->second.get();
}

void AdHelper::OnApplicationPause(bool paused) {
  for (auto& [name, provider] : adsProvidersMap) provider->OnApplicationPaused(paused);
}

// ---------------------------------------------------------------- interstitial

void AdHelper::Update() {
  // Keeps an interstitial loaded in the background, with at least 30 seconds between attempts. The
  // mark is moved even when no provider is available, so the checks are spaced out in that case
  // too.
  const double now = Now();
  if (now - lastISRequestTime > 30.0 && !IsInterstitialCached() && HasNetwork()) {
    lastISRequestTime = now;
    if (!interstitialProviders.empty()) {
      iInterstitalProvider = 0;
      interstitialProviders.front()->RequestInterstitial(false);
    }
  }
}

// Only the front provider counts, as it is the one ShowInterstitial uses.
bool AdHelper::IsInterstitialCached() const {
  return !interstitialProviders.empty() && interstitialProviders.front()->IsAbleToShowInterstitial();
}

// Ends in one of three ways: success at once when ads are off or it is too early, a shown ad whose
// notices run the actions later, or fail at once when no ad is loaded. Callers can carry on from
// whichever action they get.
void AdHelper::ShowInterstitial(Action success, Action fail, ClickShowAdsType clickType) {
  const double now = Now();
  GetWorld().GetLog().Info("Ads - Trigger interstitial");
  Send("FullAds_Show_Enter", ParamSet::Interstitial);
  if (!isInterstitialEnabled) {
    Run(success);
    return;
  }
  // Early means too soon after start-up, after the last interstitial, or after the last rewarded
  // video. One of the three is enough.
  const bool early = now - startUpTime < delayBeforeFirstInterstitial ||
                     now - interstitialShownTime < delayBetweenInterstitial ||
                     now - rewardVideoShownTime < delayBetweenRewardedVieoAndInterstitial;
  if (early) {
    // Early calls are counted so that pacing cannot hold ads back forever. With a limit of 3, the
    // first two early calls are skipped with success, and the third goes on to show an ad.
    ++interstitialSessionCount;
    if (interstitialSessionCount < maxSessionBetweenInterstitial) {
      GetWorld().GetLog().Info("Ads - Trigger break interval rules");
      Run(success);
      Send("fullads_skip_with_condition", ParamSet::Interstitial);
      return;
    }
  }
  // Reached by calls outside the early window too, so the count covers only early calls since the
  // last attempt.
  interstitialSessionCount = 0;
  Send("fullads_show_ready", ParamSet::Interstitial);
  Send("FullAds_Game_Ready", ParamSet::Interstitial);
  clickShowAdsType = clickType;
  // Stored before the provider is asked, so a notice raised inside ShowInterstitial already finds
  // them.
  onInterstitialFailed = std::move(fail);
  onInterstitialWatched = std::move(success);

  if (IsInterstitialCached()) {
    Send("fullads_click", ParamSet::Interstitial);
    iInterstitalProvider = 0;
    interstitialProviders.front()->ShowInterstitial();
    Send("fullads_user_all_show", ParamSet::Interstitial);
    return;
  }
  if (!interstitialProviders.empty()) {
    // Asks for an ad for a later call; this one does not wait for it and fails below.
    interstitialProviders.front()->RequestInterstitial(false);
    Send("fullads_request", ParamSet::Interstitial);
  }
  GetWorld().GetLog().Info("Ads - There is no interstitial provider");
  Run(onInterstitialFailed);
  Send("fullads_show_not_available", ParamSet::Interstitial);
}

// Skips the enabled switch, the pacing and the cache check, and stores no actions of its own.
void AdHelper::TestInterstitial() {
  if (interstitialProviders.empty()) {
    GetWorld().GetLog().Info("Ads - There is no interstitial provider");
    return;
  }
  interstitialProviders.front()->ShowInterstitial();
}

void AdHelper::OnInterstitialRequest() {
  GetWorld().GetLog().Info("Ads - OnInterstitialRequest");
  Send("fullads_request", ParamSet::Interstitial);
}

void AdHelper::OnInterstitialRequestFailed() {
  AnalyticParams extra{{"Error", std::string("none")}};
  Send("fullads_request_failed", ParamSet::Interstitial, extra);
}

void AdHelper::OnInterstitialRequestSuccess() {
  GetWorld().GetLog().Info("Ads - OnInterstitialRequestSuccess");
  // A loaded ad restarts the 30-second wait in Update.
  lastISRequestTime = Now();
  Send("fullads_request_success", ParamSet::Interstitial);
}

void AdHelper::OnInterstitialShowSuccess() {
  GetWorld().GetLog().Info("Ads - OnInterstitialShowSuccess");
  onShowIs.Invoke();
  Send("fullads_show", ParamSet::Interstitial);
  if (auto* tracker = game::UserPropertiesTracker::Instance(GetWorld())) tracker->AddInterstitialShowCount();
}

void AdHelper::OnInterstitialShowFailed(int errorCode) {
  GetWorld().GetLog().Info("Ads - OnInterstitialShowFailed");
  AnalyticParams extra{{"error_code", int32_t{errorCode}}};
  Send("fullads_show_failed", ParamSet::Interstitial, extra);
  // The failed action is cleared as it runs, so a repeated failure notice does not call it again.
  RunOnce(onInterstitialFailed);
}

void AdHelper::OnInterstitialClicked() {
  GetWorld().GetLog().Info("Ads - OnInterstitialClicked");
  Send("fullads_click", ParamSet::Interstitial);
  if (auto* tracker = game::UserPropertiesTracker::Instance(GetWorld())) tracker->AddInterstitialClickCount();
}

void AdHelper::OnInterstitialClosed() {
  GetWorld().GetLog().Info("Ads - OnInterstitialClosed");
  // The gap to the next interstitial is measured from closing, so time spent on the ad does not
  // use it up.
  interstitialShownTime = Now();
  // The finish is reported only if the index points at a provider; the actions below run in any
  // case.
  if (iInterstitalProvider >= 0 && iInterstitalProvider < static_cast<int32_t>(interstitialProviders.size())) {
    AnalyticParams extra{{"ClickType", ClickShowAdsTypeText(clickShowAdsType)}};
    Send("fullads_finish", ParamSet::Interstitial, extra);
    if (auto* tracker = game::UserPropertiesTracker::Instance(GetWorld())) tracker->AddInterstitialFinishCount();
  }
  // Kept: the game passes none, and a caller's success stays its own.
  Run(onInterstitialWatched);
  onCloseIS.Invoke();
}

// Interstitials give no reward here, so the notice is only logged.
void AdHelper::OnInterstitialRewareded() { GetWorld().GetLog().Info("Ads - OnInterstitialRewareded"); }

// ---------------------------------------------------------------- rewarded video

bool AdHelper::IsRewardVideoAvailable() const {
  // Any provider in the list will do, since a failed show moves on to the next one.
  return std::any_of(rewardVideoProviders.begin(), rewardVideoProviders.end(),
                     [](const AdsProvider* provider) { return provider->IsRewardVideoAvailable(); });
}

void AdHelper::ShowRewardVideo(RewardType type, Action watched, Action failed, Action closed) {
  Send("videoads_show_enter", ParamSet::Rewarded);
  // With rewarded ads switched off, the player gets the reward straight away: watched runs first
  // and then closed, in the same order as after a real video.
  if (!isRewardedVideoEnabled) {
    Run(watched);
    Run(closed);
    return;
  }
  clickShowAdsType = ClickShowAdsType::RewardVideoAds;
  Send("videoads_click", ParamSet::Rewarded);
  // The click is counted before the check for an open video, so clicks on dropped requests count
  // too.
  if (auto* tracker = game::UserPropertiesTracker::Instance(GetWorld())) tracker->AddRewardVideoClickCount();
  // One video at a time: a second request is dropped with its actions.
  if (openingRewardVideo) return;

  onRewardVideoFailed = std::move(failed);
  onRewardVideoWatched = std::move(watched);
  onRewardVideoClosed = std::move(closed);
  typeReward = type;
  // Reset for each video, because OnRewardVideoClosed uses it to tell whether the reward was
  // already given.
  isFinishWatchingVideo = false;

  if (rewardVideoProviders.empty()) {
    GetWorld().GetLog().Info("Ads - There is no rewarded video provider");
    Send("videoads_show_not_available", ParamSet::Rewarded);
    RunOnce(onRewardVideoFailed);
    return;
  }
  Send("VideoAds_Request", ParamSet::Rewarded);
  // Set before the provider is called, since OnRewardVideoWatched ignores a reward notice while
  // this flag is down.
  openingRewardVideo = true;
  GetWorld().GetLog().Info("Ads - Opening rewarded video from {}", rewardVideoProviders.front()->Name());
  iRewardVideoProvider = 0;
  rewardVideoProviders.front()->ShowRewardVideo();

  // The new serial makes an older timeout routine give up if it still wakes, so it cannot end the
  // wait of this video.
  ++indexTimeout;
  if (timeoutRoutine) StopRoutine(timeoutRoutine);
  timeoutRoutine = StartRoutine(RewardVideoTimeout(indexTimeout));
  // OnRewardVideoClosed measures the watched time from here, the moment of the request, so loading
  // time is included.
  videoAdsStartTime = Now();
  rewardVideoShownTime = videoAdsStartTime;
}

// Ends the wait for a video that has not opened within 3 seconds. It lowers the open flag so
// another request can get through, but leaves the stored actions alone; OnRewardVideoOpened raises
// the flag again if the video opens late.
engine::Routine AdHelper::RewardVideoTimeout(int32_t serial) {
  co_await engine::WaitSeconds{3.0f};
  if (indexTimeout != serial) co_return;
  // The handle is dropped because this routine is about to end, which leaves
  // CancelRewardVideoTimeout nothing to stop.
  timeoutRoutine = {};
  GetWorld().GetLog().Info("Ads - Loading rewarded video time out {} isOpen {} callback {}",
      TrueFalse(openingRewardVideo), TrueFalse(openingRewardVideo), (onRewardVideoFailed ? "set" : "none"));
  AnalyticParams extra{{"Error", std::string("Time out")}};
  Send("VideoAds_Request_Failed", ParamSet::Rewarded, extra);
  openingRewardVideo = false;
}

// Harmless without a running timeout, which lets several notices of the same video call it.
void AdHelper::CancelRewardVideoTimeout() {
  if (!timeoutRoutine) return;
  StopRoutine(timeoutRoutine);
  timeoutRoutine = {};
}

void AdHelper::OnRewardVideoOpened() {
  GetWorld().GetLog().Info("Ads - OnRewardVideoOpened");
  // Raised again because the timeout may have lowered it before the video opened, and without it
  // the reward notice would be ignored.
  openingRewardVideo = true;
  CancelRewardVideoTimeout();
  AnalyticParams extra{{"ClickType", ClickShowAdsTypeText(clickShowAdsType)}};
  Send("videoads_show", ParamSet::Rewarded, extra);
  if (auto* tracker = game::UserPropertiesTracker::Instance(GetWorld())) tracker->AddRewardVideoShowCount();
  onShowRv.Invoke();
}

void AdHelper::OnRewardedVideoAdStarted() {
  GetWorld().GetLog().Info("Ads - OnRewardedVideoAdStarted");
  Send("VideoAds_Started", ParamSet::Rewarded);
}

void AdHelper::OnRewardedVideoAdEnded() {
  GetWorld().GetLog().Info("Ads - OnRewardedVideoAdEnded");
  CancelRewardVideoTimeout();
  // Remembered for OnRewardVideoClosed, which takes it into account when it reports a cancel.
  isVideoAdsFinished = true;
  Send("videoads_show_end", ParamSet::Rewarded);
}

void AdHelper::OnRewardVideoWatched() {
  // The index can be past the end of the list, and then the log line gets an empty name.
  const std::string provider = iRewardVideoProvider < static_cast<int32_t>(rewardVideoProviders.size())
                                   ? rewardVideoProviders[iRewardVideoProvider]->Name()
                                   : std::string();
  GetWorld().GetLog().Info("Ads - on reward video watched {}", provider);
  CancelRewardVideoTimeout();
  // Lets one reward through per opened video: the first notice lowers the flag, and a second one
  // for the same video stops here.
  if (!openingRewardVideo) return;
  openingRewardVideo = false;
  // Tells the close handler that the reward has been dealt with, so it does not choose the failed
  // action.
  isFinishWatchingVideo = true;
  rewardVideoShownTime = Now();
  RunOnce(onRewardVideoWatched);
  AnalyticParams extra{{"ClickType", ClickShowAdsTypeText(clickShowAdsType)}};
  Send("videoads_finish", ParamSet::Rewarded, extra);
  if (auto* tracker = game::UserPropertiesTracker::Instance(GetWorld())) tracker->AddRewardVideoFinishCount();
}

// Settles the video, whichever notices came before. A reward already given, or enough watched
// time, leads to the watched action; a shorter view leads to the failed one. The closed action
// follows in all cases.
void AdHelper::OnRewardVideoClosed() {
  GetWorld().GetLog().Info("Ads - OnRewardVideoClosed");
  CancelRewardVideoTimeout();
  const double watched = Now() - videoAdsStartTime;
  Action* action = nullptr;
  if (isFinishWatchingVideo) {
    action = &onRewardVideoWatched;
  } else if (watched >= videoAdsMinTime) {
    // Long enough to earn the reward even without the network's notice.
    OnRewardVideoWatched();
    // Normally the call above has already run and cleared this action, and RunOnce below finds
    // nothing. If the timeout had lowered the open flag, that call returned early, and the reward
    // is given below.
    action = &onRewardVideoWatched;
  } else {
    Send("VideoAds_Cancel", ParamSet::Rewarded);
    // Lowered here because no reward notice did it, and ShowRewardVideo would otherwise drop the
    // next request.
    openingRewardVideo = false;
    action = &onRewardVideoFailed;
  }
  RunOnce(*action);
  // Comes after the reward or the failure, so the closed action can rely on the outcome being
  // known.
  RunOnce(onRewardVideoClosed);
  if (!isVideoAdsFinished && watched < videoAdsTimeLimit) Send("VideoAds_Cancel", ParamSet::Rewarded);
  // Moves the mark set at the request, so the gap before an interstitial starts when the video
  // closes.
  rewardVideoShownTime = Now();
  onCloseRV.Invoke();
}

void AdHelper::OnRewardedVideoAvailabilityChanged(bool available) {
  // Only the change to available is reported; losing availability sends nothing.
  if (!available) return;
  Send("videoads_show_ready", ParamSet::Rewarded);
  Send("VideoAds_Request_Success", ParamSet::Rewarded);
}

void AdHelper::OnRewardedVideoAdShowNotReady() { Send("videoads_show_notready", ParamSet::Rewarded); }

void AdHelper::OnRewardedVideoAdShowFailed(int /*errorCode*/) {
  engine::Logger& log = GetWorld().GetLog();
  const std::string failedName = iRewardVideoProvider < static_cast<int32_t>(rewardVideoProviders.size())
                                     ? rewardVideoProviders[iRewardVideoProvider]->Name()
                                     : std::string();
  log.Info("Ads - Cannot open rewarded video from {}", failedName);
  // Tries the providers in list order. With two of them, a failure at index 0 starts the one at
  // index 1, and a failure there reaches the end of the list and puts the index back to 0.
  ++iRewardVideoProvider;
  if (iRewardVideoProvider < static_cast<int32_t>(rewardVideoProviders.size())) {
    AdsProvider* next = rewardVideoProviders[iRewardVideoProvider];
    log.Info("Ads - Try to open rewarded video from {}", next->Name());
    next->ShowRewardVideo();
  } else {
    iRewardVideoProvider = 0;
  }
}

void AdHelper::OnRewardVideoClicked(const std::string& placement) {
  GetWorld().GetLog().Info("Ads - OnRewardVideoClicked");
  engine::KeyValueStore& store = GetWorld().GetStore();
  // The count lives in the key-value store and goes up even when there is no hub to send the
  // event.
  store.SetInt("VideoAds_InAds_Click_Count", store.GetInt("VideoAds_InAds_Click_Count", 0) + 1);
  auto* hub = engine::SceneSingleton<AnalyticService>::Instance(GetWorld());
  if (hub == nullptr) return;
  AnalyticParams params;
  // An empty placement is left out of the event instead of being sent as an empty value.
  if (!placement.empty()) params.Set("placement", placement);
  params.Set("from", "IronSource");
  params.Set("online", HasNetwork());
  hub->LogEvent("VideoAds_InAds_Click", params, ANALYTIC_MODULE::FIREBASE_APPSLYER);
}

// ---------------------------------------------------------------- banner

bool AdHelper::IsBannerReady() const {
  // False until the providers have reported in, because the list is empty before that.
  return std::any_of(bannerProviders.begin(), bannerProviders.end(),
                     [](const AdsProvider* provider) { return provider->IsBannerReady(); });
}

void AdHelper::ShowBannerAds(AdsBannerPosition position, Action watched, Action failed) {
  onBannerWatched = std::move(watched);
  onBannerFailed = std::move(failed);
  // Each request starts again at the first provider, whatever the fallback reached last time.
  iBannerProvider = 0;
  if (bannerProviders.empty()) {
    Run(onBannerFailed);
    return;
  }
  bannerProviders.front()->ShowbannerAds(AdsBannerSize::SMART(), position);
}

void AdHelper::OnBannerAdLoaded() {
  // The banner counts as shown only from this notice on, and HideBannerAds and DestroyBannerAds do
  // nothing before it.
  isShowBanner = true;
  Send("bannerads_show", ParamSet::Rewarded);
  if (auto* tracker = game::UserPropertiesTracker::Instance(GetWorld())) tracker->AddBannerAdsShowCount();
}

void AdHelper::OnBannerAdClicked() {
  GetWorld().GetLog().Info("Ads - OnBannerAdClicked");
  Send("bannerads_click", ParamSet::Interstitial);
  if (auto* tracker = game::UserPropertiesTracker::Instance(GetWorld())) tracker->AddBannerAdsClickCount();
  onBannerClick.Invoke();
}

void AdHelper::OnBannerAdLoadFailed() {
  // Moves on to the next provider on each failure. After the last one the index equals the list
  // size, which is why the hide and destroy methods check the range before using it.
  ++iBannerProvider;
  if (iBannerProvider < static_cast<int32_t>(bannerProviders.size())) {
    // A fallback banner always goes to the bottom.
    bannerProviders[iBannerProvider]->ShowbannerAds(AdsBannerSize::SMART(), AdsBannerPosition::BOTTOM);
    return;
  }
  // The failed action runs only when no provider is left to try, not for each provider that fails.
  Run(onBannerFailed);
}

// The action stays stored, so each watched notice runs it again until ShowBannerAds replaces it.
void AdHelper::OnBannerWatched() { Run(onBannerWatched); }

void AdHelper::OnBannerAdLeftApplication() {
  GetWorld().GetLog().Info("Banner left");
  onBannerLeft.Invoke();
}

void AdHelper::HideBannerAds() {
  if (!isShowBanner) return;
  isShowBanner = false;
  // The index names the provider that was asked last, so after a fallback the banner is hidden at
  // the provider that took over.
  if (iBannerProvider >= 0 && iBannerProvider < static_cast<int32_t>(bannerProviders.size())) {
    bannerProviders[iBannerProvider]->HideBannerAds();
  }
}

// Takes the same path as HideBannerAds but has the provider destroy the banner. Both share the
// flag, so one of them acts per loaded banner.
void AdHelper::DestroyBannerAds() {
  if (!isShowBanner) return;
  isShowBanner = false;
  if (iBannerProvider >= 0 && iBannerProvider < static_cast<int32_t>(bannerProviders.size())) {
    bannerProviders[iBannerProvider]->DestroyBannerAds();
  }
}

// Ignores the shown flag and the current index and tells every provider to hide, so it also
// reaches a banner that has not reported as loaded.
void AdHelper::CheatHideBannerAds() {
  isShowBanner = false;
  for (AdsProvider* provider : bannerProviders) provider->HideBannerAds();
}

}  // namespace Corvane::Utils
