/*
 * Runs the house ads: it creates the provider, activates the plugin and reports each ad's outcome
 * to the caller that asked for it. SetPlugin must come before Initialize, which asks for the
 * advertising id; the rest of the setup happens in OnAdvertisingId once that id arrives. Shows go
 * to the first entry in interstitialProviders. Plugin texts come back both through the provider's
 * signals and through LogEvent here, and both routes end in the same Done methods.
 */
#include "game/services/crosspromo/InHouseCrossPromotionHelper.h"

#include "engine/core/World.h"
#include "game/services/crosspromo/InHouseCrossPromotionAndroid.h"
#include "game/services/crosspromo/InHouseEventCallback.h"
#include "platform/houseads/HouseAdsPlugin.h"

#include <algorithm>
#include <utility>

namespace Diroder::CrossPromotion {

namespace {

constexpr const char* kCrosspromotion = "Crosspromotion";

// Empties the slot before calling, so a completion stored during the call is not wiped when it
// returns. A later signal for the same ad then finds nothing to run: fullads_end followed by
// fullads_close reports once if no new show was stored in between.
void RunOnce(std::function<void(bool)>& completion, bool completed) {
  auto taken = std::exchange(completion, nullptr);
  if (taken) taken(completed);
}

void Run(const std::function<void()>& hook) {
  if (hook) hook();
}

}  // namespace

void InHouseCrossPromotionHelper::SetPlugin(platform::HouseAdsPlugin* value) {
  plugin = value;
  if (plugin == nullptr) return;
  plugin->sendMessage = [this](const std::string& text) {
    // Looked up for each message because the provider is created only in Initialize. Until then
    // the lookup gives null and the text goes to the helper alone.
    if (auto* android = dynamic_cast<InHouseCrossPromotionAndroid*>(GetAdsProvider(kCrosspromotion))) {
      android->LogEvent(text);
    }
    LogEvent(text);
  };
}

void InHouseCrossPromotionHelper::Initialize() {
  if (initialized) return;
  // Set before the plugin check, so a call without a plugin also counts and later calls do
  // nothing.
  initialized = true;
  if (plugin == nullptr) {
    GetWorld().GetLog().Warning("[CrossPromotion: ] no house-ads plugin on this device");
    return;
  }
  if (std::find(adsProviders.begin(), adsProviders.end(), kCrosspromotion) != adsProviders.end()) {
    adsProvidersMap.emplace(kCrosspromotion,
                            std::make_unique<InHouseCrossPromotionAndroid>(*this, *plugin, GetWorld().GetLog()));
  }
  // The order of adsProviders decides which provider comes first and so gets the shows. Names
  // without a provider are skipped. The pointers are borrowed from adsProvidersMap, which owns the
  // providers.
  for (const std::string& name : adsProviders) {
    if (auto* provider = GetAdsProvider(name)) interstitialProviders.push_back(provider);
  }
  plugin->RequestAdvertisingId([this](const std::string& id) { OnAdvertisingId(id); });
}

void InHouseCrossPromotionHelper::OnAdvertisingId(const std::string& id) {
  // Stored first because BuildActivation and the provider's Initialize both read it. An empty id,
  // or no local address, ends the setup here with no provider initialized.
  advertisingId = id;
  if (advertisingId.empty()) return;
  // The text carries the key, so it never goes to the log.
  const std::optional<std::string> activation = BuildActivation();
  if (!activation) return;
  if (!interstitialProviders.empty()) interstitialProviders.front()->ActiveTallo(*activation);
  for (auto& [name, provider] : adsProvidersMap) {
    // Listeners are attached before Initialize starts, so a signal raised during it is not lost.
    BindProvider(*provider);
    StartRoutine(provider->Initialize());
  }
}

std::optional<std::string> InHouseCrossPromotionHelper::BuildActivation() const {
  const std::optional<std::string> address = localAddress ? localAddress() : std::nullopt;
  if (!address) {
    GetWorld().GetLog().Error("No network adapters with an IPv4 address in the system!");
    return std::nullopt;
  }
  std::string text;
  // Fields are told apart by position, so their order must stay and an empty one keeps its ';'.
  // With id "a", bundle "b", no version and name "n" the text starts "a;b;;n;". The address is
  // last and is followed by ";;;", its own separator and the two closing ones.
  for (const std::string* field :
       {&advertisingId, &device.bundleIdentifier, &device.version, &device.productName, &GetSecretKey()}) {
    text += *field + ";";
  }
  text += std::string(isShowLog ? "True" : "False") + ";";
  for (const std::string* field : {&device.deviceModel, &device.deviceName, &device.deviceType,
                                   &device.operatingSystem, &device.systemLanguage, &*address}) {
    text += *field + ";";
  }
  return text + ";;";
}

void InHouseCrossPromotionHelper::BindProvider(InHouseCrossPromotionProvider& provider) {
  provider.OnInitIntertitialAds.Add([this] { Run(OnIntertitialInitEvent); });
  provider.OnInterstitialEnd.Add([this] { InterstitialDone(true); });
  provider.OnInterstitialClosed.Add([this] { InterstitialDone(true); });
  provider.OnInitRewardAds.Add([this] { Run(OnRewardVideoInitEvent); });
  provider.OnRewardedVideoAdEnded.Add([this] { RewardVideoDone(true); });
  provider.OnRewardVideoClosed.Add([this] { RewardVideoDone(true); });
}

void InHouseCrossPromotionHelper::ShowIntertitialAds(Completion completion) {
  // Stored before the provider is called, so an answer that comes during the call already finds
  // it.
  OnIntertitialClosedEvent = std::move(completion);
  if (!interstitialProviders.empty()) interstitialProviders.front()->ShowInterstitial();
}

void InHouseCrossPromotionHelper::ShowRewardVideoAds(Completion completion) {
  OnRewardVideoClosedEvent = std::move(completion);
  if (!interstitialProviders.empty()) interstitialProviders.front()->ShowRewardVideo();
}

void InHouseCrossPromotionHelper::ShowRewardBannerAds(Completion completion) {
  OnBannerClosedEvent = std::move(completion);
  if (!interstitialProviders.empty()) interstitialProviders.front()->ShowBanner();
}

void InHouseCrossPromotionHelper::RewardVideoDone(bool completed) { RunOnce(OnRewardVideoClosedEvent, completed); }

void InHouseCrossPromotionHelper::InterstitialDone(bool completed) { RunOnce(OnIntertitialClosedEvent, completed); }

void InHouseCrossPromotionHelper::BannerDone(bool completed) { RunOnce(OnBannerClosedEvent, completed); }

void InHouseCrossPromotionHelper::LogEvent(const std::string& text) {
  using E = InHouseEventCallback;
  if (text == E::videoads_init) {
    Run(OnRewardVideoInitEvent);
  } else if (text == E::videoads_end || text == E::videoads_close) {
    RewardVideoDone(true);
  } else if (text.find(E::videoads_error) != std::string::npos) {
    if (OnRewardVideoClosedEvent) {
      GetWorld().GetLog().Error("ad request failed to load: {}", text);
      RewardVideoDone(false);
    }
  } else if (text == E::fullads_init) {
    Run(OnIntertitialInitEvent);
  } else if (text == E::fullads_end || text == E::fullads_close) {
    InterstitialDone(true);
  } else if (text.find(E::fullads_error) != std::string::npos) {
    if (OnIntertitialClosedEvent) {
      GetWorld().GetLog().Error("ad request failed to load: {}", text);
      InterstitialDone(false);
    }
  }
  // "Cpro_init_fail" and the rest need nothing here.
}

InHouseCrossPromotionProvider* InHouseCrossPromotionHelper::GetAdsProvider(std::string_view name) const {
  const auto found = adsProvidersMap.find(name);
  return found == adsProvidersMap.end() ? nullptr : found->second.get();
}

void InHouseCrossPromotionHelper::OnApplicationPause(bool paused) {
  for (auto& [name, provider] : adsProvidersMap) provider->OnApplicationPaused(paused);
}

}  // namespace Diroder::CrossPromotion
