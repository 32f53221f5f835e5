/*
 * Drives a simulated ad network through loading, showing, clicking and closing ads, and checks the
 * notices it delivers. Time is whatever the test passes to Update, as an absolute number of
 * seconds, so latencies and watch times play out without waiting. Requests such as
 * ShowInterstitial only queue their outcome, and a following Update, even at the same time, hands
 * it to the callbacks. Recorder turns those callbacks into a list of strings, and Quick supplies
 * short, round timings. A typical test attaches the recorder, starts a unit with Init, then
 * alternates requests with Update.
 */
#include "platform/ads/AdMediationNetwork.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::AdMediationNetwork;
using platform::AdNetworkConfig;
using platform::AdUnit;

// Records every notice by name, in delivery order.
struct Recorder {
  std::vector<std::string> notices;

  // The callbacks capture this Recorder's address, so it must neither move nor go away while the
  // network can still deliver notices. Failures carry their code and impressions their ad unit in
  // the text, which lets one list comparison check both order and details.
  void Attach(AdMediationNetwork& network) {
    auto& cb = network.callbacks;
    // The inner lambda keeps only the pointer to the name, which is fine for string literals
    // because they live as long as the program.
    auto add = [this](const char* name) { return [this, name] { notices.push_back(name); }; };
    cb.interstitialReady = add("interstitialReady");
    cb.interstitialLoadFailed = [this](const platform::AdNetworkErrorInfo& e) {
      notices.push_back("interstitialLoadFailed:" + std::to_string(e.code));
    };
    cb.interstitialShowSucceeded = add("interstitialShowSucceeded");
    cb.interstitialShowFailed = [this](const platform::AdNetworkErrorInfo& e) {
      notices.push_back("interstitialShowFailed:" + std::to_string(e.code));
    };
    cb.interstitialOpened = add("interstitialOpened");
    cb.interstitialClosed = add("interstitialClosed");
    cb.interstitialClicked = add("interstitialClicked");
    cb.rewardedOpened = add("rewardedOpened");
    cb.rewardedClosed = add("rewardedClosed");
    cb.rewardedStarted = add("rewardedStarted");
    cb.rewardedEnded = add("rewardedEnded");
    cb.rewardedAvailabilityChanged = [this](bool a) { notices.push_back(a ? "available" : "unavailable"); };
    cb.rewardedRewarded = [this](const std::string&, const std::string&, int) { notices.push_back("rewarded"); };
    cb.rewardedClicked = [this](const std::string&) { notices.push_back("rewardedClicked"); };
    cb.bannerLoaded = add("bannerLoaded");
    cb.bannerClicked = add("bannerClicked");
    cb.bannerLeftApplication = add("bannerLeftApplication");
    cb.bannerLoadFailed = [this](const platform::AdNetworkErrorInfo& e) {
      notices.push_back("bannerLoadFailed:" + std::to_string(e.code));
    };
    cb.impression = [this](const platform::AdImpressionData* d) { notices.push_back("impression:" + d->adUnit); };
  }
};

// Members not set here keep their defaults. The expected times in the tests follow from these
// numbers, so changing one shifts the Update calls that rely on it.
AdNetworkConfig Quick() {
  AdNetworkConfig config;
  config.interstitial.loadLatency = 1.0f;
  config.interstitial.watchTime = 5.0f;
  config.rewarded.loadLatency = 1.0f;
  config.rewarded.watchTime = 10.0f;
  config.banner.loadLatency = 0.5f;
  return config;
}

TEST(AdMediationNetworkTest, ParsesConfigAndKeepsDefaultsForMissingMembers) {
  // An explicit null clears the revenue, whereas an absent member such as loadLatency keeps its
  // default. The unknown member is ignored and does not fail the parse.
  const auto config = platform::ParseAdNetworkConfig(
      R"({"interstitial":{"fillRate":0.25,"showErrorCode":7},"rewarded":{"watchTime":12,"rewardPaid":false,"closeAfter":4},
          "impression":{"revenue":null},"initError":"boom","unknown":1})");
  ASSERT_TRUE(config);
  EXPECT_FLOAT_EQ(config->interstitial.fillRate, 0.25f);
  EXPECT_EQ(config->interstitial.showErrorCode, 7);
  EXPECT_FLOAT_EQ(config->interstitial.loadLatency, AdNetworkConfig{}.interstitial.loadLatency);
  EXPECT_FLOAT_EQ(config->rewarded.watchTime, 12.0f);
  EXPECT_FALSE(config->rewarded.rewardPaid);
  EXPECT_EQ(config->rewarded.closeAfter, 4.0f);
  EXPECT_FALSE(config->impression.revenue.has_value());
  EXPECT_EQ(config->initError, "boom");

  std::string error;
  EXPECT_FALSE(platform::ParseAdNetworkConfig("{not json", &error));
  EXPECT_FALSE(error.empty());
  // This is valid JSON, but the top level must be an object.
  EXPECT_FALSE(platform::ParseAdNetworkConfig("[1,2]", &error));
}

// The mask keeps the key's length: 12 characters give 8 stars and the last 4. A key of four
// characters or fewer would be shown whole by that rule, so it is starred completely.
TEST(AdMediationNetworkTest, MaskKeyKeepsOnlyTheLastFourCharacters) {
  struct Case {
    const char* key;
    const char* masked;
  };
  for (const Case& c : {Case{"abcdef123456", "********3456"}, Case{"abcde", "*bcde"}, Case{"abcd", "****"},
                        Case{"", ""}}) {
    EXPECT_EQ(platform::MaskKey(c.key), c.masked) << c.key;
  }
}

TEST(AdMediationNetworkTest, InterstitialLoadsAfterItsLatencyAndPlaysOutHeadless) {
  AdMediationNetwork network(Quick(), 1);
  Recorder rec;
  rec.Attach(network);
  network.Init("secret-key-9876", AdUnit::Interstitial);
  network.LoadInterstitial();
  // The load was requested at time 0 with a latency of 1, so it is still pending at 0.9 and done
  // at 1.0.
  network.Update(0.9);
  EXPECT_FALSE(network.IsInterstitialReady());
  network.Update(1.0);
  EXPECT_TRUE(network.IsInterstitialReady());
  network.ShowInterstitial();
  // The ad opens at 1.0 and lasts 5 s, so it is still up at 5.9 and closes by itself at 6.0.
  network.Update(1.0);
  ASSERT_TRUE(network.Showing());
  network.Update(5.9);
  EXPECT_TRUE(network.Showing());
  network.Update(6.0);
  EXPECT_FALSE(network.Showing());
  EXPECT_EQ(rec.notices, (std::vector<std::string>{"interstitialReady", "interstitialOpened", "interstitialShowSucceeded",
                                                   "impression:interstitial", "interstitialClosed"}));
  // The key reaches the record masked only.
  bool sawInit = false;
  for (const std::string& line : network.Calls()) {
    EXPECT_EQ(line.find("secret-key"), std::string::npos) << line;
    // The 15-character key masks to 11 stars and 9876. Requiring that line to appear keeps the
    // check above from passing just because Init was not recorded.
    sawInit = sawInit || line.find("***********9876") != std::string::npos;
  }
  EXPECT_TRUE(sawInit);
}

TEST(AdMediationNetworkTest, ShowFailuresCarryTheirCodes) {
  struct Case {
    const char* name;
    int showErrorCode;
    bool load;
    const char* expected;
  };
  for (const Case& c : {Case{"nothing loaded", 0, false, "interstitialShowFailed:509"},
                        Case{"configured error", 7, true, "interstitialShowFailed:7"}}) {
    AdNetworkConfig config = Quick();
    config.interstitial.showErrorCode = c.showErrorCode;
    AdMediationNetwork network(config, 1);
    Recorder rec;
    rec.Attach(network);
    network.Init("k", AdUnit::Interstitial);
    if (c.load) network.LoadInterstitial();
    // Time 2.0 is past the 1 s latency, so a requested load has finished. Its interstitialReady
    // notice is then cleared, leaving only what the show produces.
    network.Update(2.0);
    rec.notices.clear();
    network.ShowInterstitial();
    EXPECT_TRUE(rec.notices.empty()) << "notices arrive from Update only";
    // The time has not moved since the last Update; this call just delivers the queued failure.
    network.Update(2.0);
    EXPECT_EQ(rec.notices, std::vector<std::string>{c.expected}) << c.name;
  }
}

// A video opened at 1.0 runs until 11.0, then ends, pays its reward if configured and closes. With
// closeAfter at 4 it closes at 5.0, before the end, so neither rewardedEnded nor rewarded is sent
// even though rewardPaid is true.
TEST(AdMediationNetworkTest, RewardedVideoEndsRewardsAndClosesUnlessClosedEarly) {
  struct Case {
    const char* name;
    std::optional<float> closeAfter;
    bool rewardPaid;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases{
      {"full watch", std::nullopt, true,
       {"rewardedOpened", "rewardedStarted", "impression:rewarded_video", "rewardedEnded", "rewarded", "rewardedClosed"}},
      {"full watch, no reward", std::nullopt, false,
       {"rewardedOpened", "rewardedStarted", "impression:rewarded_video", "rewardedEnded", "rewardedClosed"}},
      {"early close", 4.0f, true, {"rewardedOpened", "rewardedStarted", "impression:rewarded_video", "rewardedClosed"}},
  };
  for (const Case& c : cases) {
    AdNetworkConfig config = Quick();
    config.rewarded.closeAfter = c.closeAfter;
    config.rewarded.rewardPaid = c.rewardPaid;
    AdMediationNetwork network(config, 1);
    Recorder rec;
    rec.Attach(network);
    network.Init("k", AdUnit::RewardedVideo);
    // No load is requested: Init starts the rewarded unit's load, which completes after its 1 s
    // latency.
    network.Update(1.0);
    ASSERT_TRUE(network.IsRewardedVideoAvailable()) << c.name;
    rec.notices.clear();
    network.ShowRewardedVideo();
    // Half-second steps are exact in binary, so t reaches the event times without drift. Running
    // to 20.0 leaves room for the next load after the longest case closes at 11.0.
    for (double t = 1.0; t <= 20.0; t += 0.5) network.Update(t);
    // Availability drops while the video plays and returns with the next load.
    std::vector<std::string> played;
    for (const auto& n : rec.notices) {
      if (n != "available" && n != "unavailable") played.push_back(n);
    }
    EXPECT_EQ(played, c.expected) << c.name;
    EXPECT_TRUE(network.IsRewardedVideoAvailable()) << c.name;
  }
}

// In interactive mode, reaching the end of the video only marks it as ended. The ad stays up until
// CloseAd is called and the next Update carries the closing out.
TEST(AdMediationNetworkTest, InteractiveAdsWaitForThePlayersClose) {
  AdNetworkConfig config = Quick();
  config.interactive = true;
  AdMediationNetwork network(config, 1);
  Recorder rec;
  rec.Attach(network);
  network.Init("k", AdUnit::RewardedVideo);
  network.Update(1.0);
  network.ShowRewardedVideo();
  network.Update(100.0);
  ASSERT_TRUE(network.Showing());
  EXPECT_TRUE(network.Showing()->ended);
  EXPECT_TRUE(network.ClickAd());
  EXPECT_TRUE(network.CloseAd());
  network.Update(100.0);
  EXPECT_FALSE(network.Showing());
  // Nothing is showing any more, so a second close reports false.
  EXPECT_FALSE(network.CloseAd());
  EXPECT_EQ(rec.notices.back(), "rewardedClosed");
  EXPECT_NE(std::find(rec.notices.begin(), rec.notices.end(), "rewardedClicked"), rec.notices.end());
}

// The same seed must give the same pattern of filled and empty loads. At a rate of 0.5, 24 loads
// give a pattern holding both outcomes for nearly any seed, and the fixed 42 keeps the result
// repeatable.
TEST(AdMediationNetworkTest, FillIsDrawnFromTheSeed) {
  auto outcomes = [](uint64_t seed) {
    AdNetworkConfig config = Quick();
    config.interstitial.fillRate = 0.5f;
    AdMediationNetwork network(config, seed);
    Recorder rec;
    rec.Attach(network);
    network.Init("k", AdUnit::Interstitial);
    std::string pattern;
    for (int i = 0; i < 24; ++i) {
      network.LoadInterstitial();
      // Each load is requested at time i and has a latency of 1, so its outcome is known at i + 1.
      network.Update(i + 1.0);
      pattern += network.IsInterstitialReady() ? 'F' : '-';
      if (network.IsInterstitialReady()) {
        // A filled ad is shown and closed before the next round, so that round's readiness comes
        // from a new draw and not from a leftover ad. Repeating the same time means this uses up
        // none of the next load's latency.
        network.ShowInterstitial();
        network.Update(i + 1.0);
        network.CloseAd();
        network.Update(i + 1.0);
      }
    }
    return pattern;
  };
  const std::string first = outcomes(42);
  EXPECT_EQ(first, outcomes(42));
  EXPECT_NE(first.find('F'), std::string::npos);
  EXPECT_NE(first.find('-'), std::string::npos);
}

TEST(AdMediationNetworkTest, BannerLoadsShowsAndTakesClicks) {
  AdMediationNetwork network(Quick(), 1);
  Recorder rec;
  rec.Attach(network);
  // Loading before Init is not ignored: it produces a failure notice with code 510 on the next
  // Update.
  network.LoadBanner(platform::AdBannerPlacement::Bottom);
  network.Update(0.0);
  EXPECT_EQ(rec.notices, std::vector<std::string>{"bannerLoadFailed:510"}) << "the unit was never started";
  rec.notices.clear();

  network.Init("k", AdUnit::Banner);
  network.LoadBanner(platform::AdBannerPlacement::Top);
  network.Update(0.5);
  EXPECT_TRUE(network.IsBannerVisible());
  EXPECT_EQ(network.BannerPlacement(), platform::AdBannerPlacement::Top);
  EXPECT_TRUE(network.ClickBanner());
  network.Update(0.5);
  // The impression comes with the banner's loading, without a separate show call. One click gives
  // two notices, the click and then leaving the application.
  EXPECT_EQ(rec.notices, (std::vector<std::string>{"bannerLoaded", "impression:banner", "bannerClicked",
                                                   "bannerLeftApplication"}));
  network.HideBanner();
  EXPECT_FALSE(network.IsBannerVisible());
  // A hidden banner takes no clicks.
  EXPECT_FALSE(network.ClickBanner());
}

// The configured error makes both GetAdvertiserId and Init throw, and the unit stays unstarted.
// Consent, metadata and user id do not depend on a successful start, so they are still stored and
// can be read back.
TEST(AdMediationNetworkTest, StartUpCallsThrowTheConfiguredErrorAndPrivacyIsRecorded) {
  AdNetworkConfig config = Quick();
  config.initError = "sdk missing";
  AdMediationNetwork network(config, 1);
  EXPECT_THROW(network.GetAdvertiserId(), platform::AdNetworkError);
  EXPECT_THROW(network.Init("k", AdUnit::Interstitial), platform::AdNetworkError);
  EXPECT_FALSE(network.IsUnitStarted(AdUnit::Interstitial));
  network.SetConsent(true);
  network.SetMetaData("do_not_sell", "False");
  network.SetUserId("device-1");
  EXPECT_EQ(network.Consent(), true);
  EXPECT_EQ(network.MetaData().at("do_not_sell"), "False");
  EXPECT_EQ(network.UserId(), "device-1");
}

}  // namespace
