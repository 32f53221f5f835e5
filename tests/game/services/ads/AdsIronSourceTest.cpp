#include "game/services/ads/AdsIronSource.h"

#include "AdsTestSupport.h"
#include "engine/core/Component.h"
#include "platform/ads/AdMediationNetwork.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Corvane::Utils::AdsIronSource;
using Corvane::Utils::AdsIronSourceEnvironment;

// Runs the provider's start-up routine and moves the network every frame.
class Host : public engine::Component {
 public:
  // Not owned. It has to be set before the first frame, because Update uses it without a check.
  platform::AdMediationNetwork* network = nullptr;

 protected:
  void Update() override { network->Update(GetWorld().GetTime().realtimeSinceStartup); }
};

class AdsIronSourceTest : public testsupport::WorldFixture {
 protected:
  // The environment is taken by value, since Start completes it: banners count as ready unless the
  // test has supplied its own answer.
  void Start(platform::AdNetworkConfig config = adstest::QuickAds(), AdsIronSourceEnvironment env = {}) {
    network = std::make_unique<platform::AdMediationNetwork>(config, 3);
    host = &world->CreateNode("Host").AddComponent<Host>();
    host->network = network.get();
    if (!env.isBannerReady) env.isBannerReady = [] { return true; };
    env.deviceUniqueIdentifier = "device-42";
    provider = std::make_unique<AdsIronSource>(*world, *network, Corvane::Utils::AdsMetaData{true, true, false, 1}, env);
    provider->OnInterstitialRequest.Add([this] { ++requests; });
    provider->OnInterstitialClicked.Add([this] { ++clicks; });
    provider->OnInterstitialRequestFailed.Add([this] { ++requestFailed; });
    provider->OnBannerAdLoadFailed.Add([this] { ++bannerFailed; });
    // Comes after the handlers are added, because the routine runs its first part at once: a test
    // sees IsInitialized right after Start, with no frame stepped.
    host->StartRoutine(provider->Initialize(adstest::kSettings));
  }

  // The order matters. The world goes first, as its host holds a plain pointer to the network and
  // runs the provider's routine; the provider follows, as it uses the network. Left to the
  // destructors, the base fixture's world would go last.
  void TearDown() override {
    world.reset();
    provider.reset();
    network.reset();
  }

  double Now() const { return world->GetTime().realtimeSinceStartup; }
  // Steps whole frames up to an absolute time and does nothing if that time has passed. The small
  // margin keeps a clock that is a rounding error short of the target from costing an extra frame.
  void RunUntil(double seconds) {
    while (Now() + 1e-9 < seconds) world->Step();
  }

  std::unique_ptr<platform::AdMediationNetwork> network;
  std::unique_ptr<AdsIronSource> provider;
  Host* host = nullptr;
  int requests = 0;
  int clicks = 0;
  int requestFailed = 0;
  int bannerFailed = 0;
};

TEST_F(AdsIronSourceTest, StartUpHandsOverPrivacyFlagsAndRequestsAnInterstitialAfterOneSecond) {
  Start();
  EXPECT_TRUE(provider->IsInitialized());
  EXPECT_EQ(network->Consent(), true);
  // Boolean flags reach the network as the texts True and False, and the number as its digits.
  EXPECT_EQ(network->MetaData().at("do_not_sell"), "True");
  EXPECT_EQ(network->MetaData().at("is_child_directed"), "False");
  EXPECT_EQ(network->MetaData().at("Pangle_COPPA"), "1");
  EXPECT_EQ(network->MetaData().at("Facebook_IS_CacheFlag"), "ALL");
  EXPECT_EQ(network->UserId(), "device-42");
  EXPECT_TRUE(network->IsUnitStarted(platform::AdUnit::Banner));
  EXPECT_EQ(provider->APP_KEY, "test-app-key-1234");
  EXPECT_EQ(requests, 0);
  RunUntil(1.1);
  EXPECT_EQ(requests, 1);
  RunUntil(2.0);
  EXPECT_TRUE(provider->IsAbleToShowInterstitial());
}

TEST_F(AdsIronSourceTest, BannerUnitNeedsBothSwitches) {
  AdsIronSourceEnvironment env;
  env.startupBannerActive = [] { return false; };
  Start(adstest::QuickAds(), env);
  EXPECT_FALSE(network->IsUnitStarted(platform::AdUnit::Banner));
  EXPECT_TRUE(network->IsUnitStarted(platform::AdUnit::Interstitial));
}

TEST_F(AdsIronSourceTest, ShowWithNothingLoadedLoadsThenShowsAndCountsAClick) {
  Start();
  // Called at time 0, before the automatic request at 1 s, so the one request counted here comes
  // from the show itself. The provider reports that it is showing straight away, but the click is
  // counted once the loaded ad opens.
  provider->ShowInterstitial();
  EXPECT_EQ(requests, 1);
  EXPECT_TRUE(provider->IsAdsInterstitialShowing());
  EXPECT_EQ(clicks, 0);
  RunUntil(0.8);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(network->Showing());
}

// While a load is running, a show is dropped without a network call or an event, so the caller
// must not expect a failure notice.
TEST_F(AdsIronSourceTest, ShowWhileLoadingDoesNothing) {
  Start();
  provider->RequestInterstitial(false);
  const size_t calls = network->Calls().size();
  const int before = requests + clicks + requestFailed;
  provider->ShowInterstitial();
  EXPECT_EQ(network->Calls().size(), calls);
  EXPECT_EQ(requests + clicks + requestFailed, before);
}

TEST_F(AdsIronSourceTest, ThreeLoadFailuresEndTheRequest) {
  platform::AdNetworkConfig config = adstest::QuickAds();
  config.interstitial.fillRate = 0.0f;
  Start(config);
  RunUntil(10.0);
  EXPECT_EQ(requestFailed, 3);
  EXPECT_FALSE(provider->IsRequestingInterstitial());
  EXPECT_EQ(provider->InterstitialAttempts(), 3);
}

TEST_F(AdsIronSourceTest, FailedShowReRequestsOnlyFiveSecondsAfterTheLastRequest) {
  struct Case {
    double showAt;
    int newRequests;
  };
  // Showing at 4 s is 3 s after that request, so a failed show asks for nothing. At 7 s it is 6 s
  // after, and a new request goes out.
  for (const Case& c : {Case{4.0, 0}, Case{7.0, 1}}) {  // the request went out at 1 s
    // Replaces the world before Start replaces the network and the provider, so the old host is
    // gone before the objects it uses. The request counter belongs to the fixture and has to be
    // cleared by hand.
    world = std::make_unique<engine::World>(testsupport::QuietWorldOptions());
    platform::AdNetworkConfig config = adstest::QuickAds();
    config.interstitial.showErrorCode = 7;
    requests = 0;
    Start(config);
    RunUntil(c.showAt);
    ASSERT_EQ(requests, 1);
    provider->ShowInterstitial();
    RunUntil(c.showAt + 0.1);
    EXPECT_EQ(requests - 1, c.newRequests) << c.showAt;
  }
}

// The refusal comes within the call, and the empty placement shows that the network was not asked
// for a banner.
TEST_F(AdsIronSourceTest, BannerRefusedAtOnceWhenNoBannerProviderIsReady) {
  AdsIronSourceEnvironment env;
  env.isBannerReady = [] { return false; };
  Start(adstest::QuickAds(), env);
  provider->ShowbannerAds(Corvane::Utils::AdsBannerSize::SMART(), Corvane::Utils::AdsBannerPosition::BOTTOM);
  EXPECT_EQ(bannerFailed, 1);
  EXPECT_FALSE(network->BannerPlacement().has_value());
}

// With nothing to play, the provider raises its not-ready event during the call instead of waiting
// for a load.
TEST_F(AdsIronSourceTest, RewardedVideoNotAvailableRaisesNotReady) {
  platform::AdNetworkConfig config = adstest::QuickAds();
  config.rewarded.fillRate = 0.0f;
  Start(config);
  int notReady = 0;
  provider->OnRewardedVideoAdShowNotReady.Add([&notReady] { ++notReady; });
  RunUntil(2.0);
  provider->ShowRewardVideo();
  EXPECT_EQ(notReady, 1);
}

}  // namespace
