/*
 * Drives the ad helper against a simulated ad network and checks what players and analytics would
 * notice: events, stored counters, log lines and callbacks. A test builds an AdsWorld, usually
 * calls Initialize, moves the clock with RunUntil and then asks for an ad. RunUntil takes an
 * absolute time since start, not a duration, so the numbers in a test form one timeline. Mark
 * notes a place in the event list, so that Events or Count can leave out what start-up sent.
 * Without Initialize there is no provider, which several tests use on purpose.
 */
#include "game/services/ads/AdHelper.h"

#include "AdsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using adstest::AdsWorld;
using adstest::Only;
using adstest::QuickAds;
using Corvane::Utils::AdHelper;
using Corvane::Utils::AdsBannerPosition;
using Corvane::Utils::ClickShowAdsType;
using Corvane::Utils::RewardType;
using Strings = std::vector<std::string>;

// ------------------------------------------------------------ interstitial pacing

TEST(AdHelperPacingTest, TriggersAreHeldOrReleasedByThePacingRules) {
  struct Case {
    const char* name;
    std::function<void(AdsWorld&)> before;
    double triggerAt;
    bool held;
  };
  // Shared by the two cases that follow a rewarded video. The request at 21 s closes at about 41
  // s, so triggers at 51 s and 57.5 s come roughly 10 s and 16.5 s after the close, one on each
  // side of the delay.
  const auto rewardedAt21 = [](AdsWorld& ads) {
    ads.RunUntil(21.0);
    ads.helper->ShowRewardVideo(RewardType::Ruby, [] {});
    ads.RunUntil(42.0);  // the video plays 20 s and closes at about 41 s
  };
  // Held and released cases come in pairs around a delay. An interstitial shown at 25 s closes at
  // about 30 s, so a trigger at 40 s is 10 s later and held, while one at 51.5 s is 21.5 s later
  // and released. The delay runs from the close, not from the show.
  const std::vector<Case> cases{
      {"5 s after start: first-interstitial delay", {}, 5.0, true},
      {"25 s after start, nothing shown yet", {}, 25.0, false},
      {"10 s after an interstitial closed",
       [](AdsWorld& ads) {
         ads.RunUntil(25.0);
         ads.helper->ShowInterstitial();  // closes at about 30 s
       },
       40.0, true},
      {"21 s after an interstitial closed",
       [](AdsWorld& ads) {
         ads.RunUntil(25.0);
         ads.helper->ShowInterstitial();
       },
       51.5, false},
      {"10 s after a rewarded video closed", rewardedAt21, 51.0, true},
      {"16 s after a rewarded video closed", rewardedAt21, 57.5, false},
      {"max sessions 0: never held", [](AdsWorld& ads) { ads.helper->maxSessionBetweenInterstitial = 0; }, 5.0, false},
      {"max sessions 1: never held", [](AdsWorld& ads) { ads.helper->maxSessionBetweenInterstitial = 1; }, 5.0, false},
  };
  for (const Case& c : cases) {
    // A fresh world for each case puts the clock, the session count and the time of the last ad
    // back to their start, so no case can affect the next.
    AdsWorld ads;
    ads.helper->Initialize();
    // An empty function means that the case needs no setup; calling it unchecked would throw
    // std::bad_function_call.
    if (c.before) c.before(ads);
    ads.RunUntil(c.triggerAt);
    // Taken after the setup, because some setups show an ad themselves and their events must not
    // mix with those of the trigger under test.
    const size_t mark = ads.Mark();
    int success = 0;
    ads.helper->ShowInterstitial([&success] { ++success; });
    const Strings events = ads.Events(mark);
    if (c.held) {
      // The outer parentheses keep the commas inside the braces from being read as separators
      // between macro arguments.
      EXPECT_EQ(events, (Strings{"FullAds_Show_Enter", "fullads_skip_with_condition"})) << c.name;
      // No time passes between the call and this check, so a held trigger has to run its success
      // action inside ShowInterstitial. A game flow that waits for that action goes on without an
      // ad.
      EXPECT_EQ(success, 1) << c.name << ": a held trigger succeeds at once";
      EXPECT_EQ(ads.helper->InterstitialSessionCount(), 1) << c.name;
    } else {
      // The skip event is in the filter although it is not expected: the comparison then fails if
      // a released trigger also reports a skip.
      EXPECT_EQ(Only(events, {"fullads_show_ready", "fullads_user_all_show", "fullads_skip_with_condition"}),
                (Strings{"fullads_show_ready", "fullads_user_all_show"}))
          << c.name;
      EXPECT_EQ(success, 0) << c.name << ": success waits for the close";
      EXPECT_EQ(ads.helper->InterstitialSessionCount(), 0) << c.name;
    }
  }
}

// All three triggers come at 5 s, inside the delay before the first interstitial, so the third is
// released by the number of triggers and not by time. The counts run 1, 2 and then 0, because a
// released trigger starts the count again.
TEST(AdHelperPacingTest, TwoEarlyTriggersAreHeldAndTheThirdGoesAhead) {
  AdsWorld ads;
  ads.helper->Initialize();
  ads.RunUntil(5.0);
  std::vector<int> counts;
  for (int i = 0; i < 3; ++i) {
    ads.helper->ShowInterstitial();
    counts.push_back(ads.helper->InterstitialSessionCount());
  }
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(ads.Count("fullads_skip_with_condition"), 2);
  EXPECT_EQ(ads.Count("fullads_show_ready"), 1);
}

// When there is no remote config, InitAdsConfig must leave the pacing fields as they are and log
// the fact. The value 3 is set beforehand to show that it survives the call.
TEST(AdHelperPacingTest, RemotePacingValuesKeepTheirOwnWithoutRemoteConfig) {
  AdsWorld ads;
  ads.helper->delayBeforeFirstInterstitial = 3;
  ads.helper->InitAdsConfig();
  EXPECT_EQ(ads.helper->delayBeforeFirstInterstitial, 3);
  EXPECT_TRUE(ads.log.Contains("Ads - no remote config"));
}

// ------------------------------------------------------------ interstitial funnel

TEST(AdHelperInterstitialTest, FunnelEventsCountersAndHooksInOrder) {
  AdsWorld ads;
  ads.helper->Initialize();
  int shown = 0;
  int closed = 0;
  ads.helper->onShowIs.Add([&shown] { ++shown; });
  ads.helper->onCloseIS.Add([&closed] { ++closed; });
  ads.RunUntil(25.0);
  // The expected list below starts with an ad already loaded. Without one, the show would need a
  // load first and the order of events would differ.
  ASSERT_TRUE(ads.helper->IsInterstitialCached());
  const size_t mark = ads.Mark();
  int success = 0;
  int fail = 0;
  ads.helper->ShowInterstitial([&success] { ++success; }, [&fail] { ++fail; });
  // The interstitial opens at 25 s and runs for about 5 s. At 29 s it is still open, so the show
  // hook has run but success has not; by 31 s it has closed.
  ads.RunUntil(29.0);
  EXPECT_EQ(success, 0);
  EXPECT_EQ(shown, 1);
  ads.RunUntil(31.0);

  // One fullads_click is sent by the pacing and the other follows the provider's click notice. The
  // request pair at the end belongs to the next ad, which is loaded after this one closes.
  EXPECT_EQ(ads.Events(mark),
            (Strings{"FullAds_Show_Enter", "fullads_show_ready", "FullAds_Game_Ready", "fullads_click", "fullads_click",
                     "fullads_user_all_show", "fullads_show", "fullads_finish", "fullads_request",
                     "fullads_request_success"}));
  EXPECT_EQ(success, 1);
  EXPECT_EQ(fail, 0);
  EXPECT_EQ(closed, 1);
  // The counter follows the provider's click notices; the pacing's own send is not one.
  EXPECT_EQ(ads.Stored("fullads_click"), 1);
  EXPECT_EQ(ads.Stored("fullads_show"), 1);
  EXPECT_EQ(ads.Stored("fullads_finish"), 1);
  EXPECT_NE(ads.LastDump("fullads_finish").find("Intertitial"), std::string::npos);
  EXPECT_NE(ads.LastDump("fullads_click").find("accumulated_count"), std::string::npos);
  // The hub's total goes by event name and takes in both sends, hence 2, while the stored counter
  // above stays at 1. A change to either send moves these two numbers differently.
  EXPECT_EQ(ads.hub->userAnalyticsData.accumulatedCountDics["fullads_click"], 2);
}

TEST(AdHelperInterstitialTest, NoProviderEndsOnTheNotAvailablePath) {
  AdsWorld ads;  // never initialised: no provider
  // Runs past the first-interstitial delay; an earlier trigger would be held and succeed, and the
  // missing provider would never come into play.
  ads.RunUntil(25.0);
  int success = 0;
  int fail = 0;
  const size_t mark = ads.Mark();
  ads.helper->ShowInterstitial([&success] { ++success; }, [&fail] { ++fail; });
  // The ready events go out before a provider is looked for, so they do not prove that an ad was
  // there. The fail action runs within the same call, with no frame in between.
  EXPECT_EQ(ads.Events(mark),
            (Strings{"FullAds_Show_Enter", "fullads_show_ready", "FullAds_Game_Ready", "fullads_show_not_available"}));
  EXPECT_EQ(success, 0);
  EXPECT_EQ(fail, 1);
  EXPECT_TRUE(ads.log.Contains("Ads - There is no interstitial provider"));
}

TEST(AdHelperInterstitialTest, ShowFailureReportsItsCodeAndRunsFailOnce) {
  platform::AdNetworkConfig config = QuickAds();
  config.interstitial.showErrorCode = 7;
  AdsWorld ads(config);
  ads.helper->Initialize();
  ads.RunUntil(25.0);
  const size_t mark = ads.Mark();
  int fail = 0;
  ads.helper->ShowInterstitial({}, [&fail] { ++fail; });
  ads.RunUntil(26.0);
  EXPECT_EQ(fail, 1);
  EXPECT_EQ(ads.Count("fullads_show_failed", mark), 1);
  EXPECT_NE(ads.LastDump("fullads_show_failed").find("error_code"), std::string::npos);
  // The spaces around the 7 make this match the code as a value of its own, not a 7 inside another
  // number in the dump.
  EXPECT_NE(ads.LastDump("fullads_show_failed").find(" 7 "), std::string::npos);
  EXPECT_TRUE(ads.log.Contains("Ads - IronSource interstitial not shown, code :  7"));
  // Long after the last request, a failed show asks for a new one.
  EXPECT_EQ(ads.Count("fullads_request", mark), 1);
}

// With a fill rate of 0 no load succeeds. One request accounts for three failed loads and then
// rests; the background loader starts a second at about 30 s, which adds three more. By 33 s that
// makes 2 requests and 6 failures.
TEST(AdHelperInterstitialTest, FailedLoadsGiveUpAfterThreeUntilTheThirtySecondLoader) {
  platform::AdNetworkConfig config = QuickAds();
  config.interstitial.fillRate = 0.0f;
  AdsWorld ads(config);
  ads.helper->Initialize();
  ads.RunUntil(29.0);
  EXPECT_EQ(ads.Count("fullads_request_failed"), 3);
  EXPECT_EQ(ads.Count("fullads_request"), 1);
  EXPECT_NE(ads.LastDump("fullads_request_failed").find("none"), std::string::npos);
  ads.RunUntil(33.0);
  EXPECT_EQ(ads.Count("fullads_request"), 2) << "the background loader asks again after 30 s";
  EXPECT_EQ(ads.Count("fullads_request_failed"), 6);
}

// Switching interstitials off must not stall the caller: success runs once and fail is not needed.
// The entry event is still sent, but nothing after it, not even the pacing's skip.
TEST(AdHelperInterstitialTest, DisabledInterstitialsSucceedAtOnce) {
  AdsWorld ads;
  ads.helper->Initialize();
  ads.helper->isInterstitialEnabled = false;
  ads.RunUntil(25.0);
  const size_t mark = ads.Mark();
  int success = 0;
  ads.helper->ShowInterstitial([&success] { ++success; });
  ads.RunUntil(27.0);
  EXPECT_EQ(ads.Events(mark), Strings{"FullAds_Show_Enter"});
  EXPECT_EQ(success, 1);
}

TEST(AdHelperInterstitialTest, ClickTypeIsReportedAsText) {
  struct Case {
    ClickShowAdsType type;
    const char* text;
  };
  // The last case casts a number outside the named values to the enum and expects empty text, so
  // an unknown type still gives a usable string.
  for (const Case& c : {Case{ClickShowAdsType::IntertitialAds, "Intertitial"},
                        Case{ClickShowAdsType::RewardVideoAds, "RewardAds"},
                        Case{ClickShowAdsType::NoRewardCallIntertitial, "NoRewardCallIntertitial"},
                        Case{static_cast<ClickShowAdsType>(9), ""}}) {
    EXPECT_EQ(Corvane::Utils::ClickShowAdsTypeText(c.type), c.text);
  }
}

// ------------------------------------------------------------ rewarded video

struct RewardCounts {
  int watched = 0;
  int failed = 0;
  int closed = 0;
  // Keeps the sequence of the callbacks, which the three counters cannot show.
  std::vector<std::string> order;
};

// Asks for a video with all three actions recorded. The lambdas hold a reference to counts, so it
// must stay alive for as long as the world is stepped with the request open.
void RequestVideo(AdsWorld& ads, RewardCounts& counts) {
  ads.helper->ShowRewardVideo(
      RewardType::Ruby,
      [&counts] {
        ++counts.watched;
        counts.order.push_back("watched");
      },
      [&counts] {
        ++counts.failed;
        counts.order.push_back("failed");
      },
      [&counts] {
        ++counts.closed;
        counts.order.push_back("closed");
      });
}

TEST(AdHelperRewardedTest, CloseBeforeAndAfterTheMinimumTime) {
  struct Case {
    const char* name;
    float watchTime;
    // No value means that the player lets the video run to its end.
    std::optional<float> closeAfter;
    bool rewardPaid;
    int watched;
    int failed;
    int finish;
    int cancels;
  };
  // What counts is the time watched, not the network's reward notice. In the first two cases a 40
  // s video is closed early: after 10 s the request fails, after 20 s it counts as watched. In the
  // last case the video plays out with no notice and still counts as watched.
  const std::vector<Case> cases{
      {"closed after 10 s, no reward notice", 40.0f, 10.0f, true, 0, 1, 0, 2},
      {"closed after 20 s, no reward notice", 40.0f, 20.0f, true, 1, 0, 1, 1},
      {"watched to the end, reward paid", 20.0f, std::nullopt, true, 1, 0, 1, 0},
      {"watched to the end, no reward notice", 20.0f, std::nullopt, false, 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    platform::AdNetworkConfig config = QuickAds();
    config.rewarded.watchTime = c.watchTime;
    config.rewarded.closeAfter = c.closeAfter;
    config.rewarded.rewardPaid = c.rewardPaid;
    AdsWorld ads(config);
    ads.helper->Initialize();
    ads.RunUntil(2.0);
    ASSERT_TRUE(ads.helper->IsRewardVideoAvailable()) << c.name;
    int showHook = 0;
    int closeHook = 0;
    ads.helper->onShowRv.Add([&showHook] { ++showHook; });
    ads.helper->onCloseRV.Add([&closeHook] { ++closeHook; });
    RewardCounts counts;
    RequestVideo(ads, counts);
    // The longest case opens at 2 s and closes at about 22 s, so 50 s covers them all and leaves
    // room for a stray time-out to show up as a failed request.
    ads.RunUntil(50.0);
    EXPECT_EQ(counts.watched, c.watched) << c.name;
    EXPECT_EQ(counts.failed, c.failed) << c.name;
    EXPECT_EQ(counts.closed, 1) << c.name;
    // The closed action comes last whatever the outcome, so a caller can already rely on the
    // watched or failed result when it runs.
    EXPECT_EQ(counts.order.back(), "closed") << c.name;
    EXPECT_EQ(ads.Count("videoads_finish"), c.finish) << c.name;
    EXPECT_EQ(ads.Count("VideoAds_Cancel"), c.cancels) << c.name;
    EXPECT_EQ(ads.Count("VideoAds_Request_Failed"), 0) << c.name;
    EXPECT_EQ(ads.Stored("videoads_finish"), c.finish) << c.name;
    EXPECT_EQ(showHook, 1) << c.name;
    EXPECT_EQ(closeHook, 1) << c.name;
    EXPECT_FALSE(ads.helper->LoadingRewardVideo()) << c.name;
  }
}

TEST(AdHelperRewardedTest, FullWatchSendsTheFunnelInOrder) {
  AdsWorld ads;
  ads.helper->Initialize();
  ads.RunUntil(2.0);
  const size_t mark = ads.Mark();
  RewardCounts counts;
  RequestVideo(ads, counts);
  ads.RunUntil(25.0);
  // The list fixes an order that the names do not suggest: videoads_show_ready and
  // VideoAds_Request_Success arrive after videoads_finish, not before the show.
  EXPECT_EQ(ads.Events(mark),
            (Strings{"videoads_show_enter", "videoads_click", "VideoAds_Request", "videoads_show", "VideoAds_Started",
                     "videoads_show_end", "videoads_finish", "videoads_show_ready", "VideoAds_Request_Success"}));
  EXPECT_NE(ads.LastDump("videoads_finish").find("RewardAds"), std::string::npos);
  EXPECT_NE(ads.LastDump("videoads_show").find("reward"), std::string::npos);
  EXPECT_EQ(counts.order, (Strings{"watched", "closed"}));
  EXPECT_EQ(ads.Stored("videoads_click"), 1);
  EXPECT_EQ(ads.Stored("videoads_show"), 1);
}

// A request made while another is open still sends its entry and click events, then goes no
// further. None of its actions ever run, so its caller hears nothing, and the first request
// carries on undisturbed. That is why the stored clicks reach 2 with a single VideoAds_Request.
TEST(AdHelperRewardedTest, SecondRequestWhileOneIsOpenIsDropped) {
  AdsWorld ads;
  ads.helper->Initialize();
  ads.RunUntil(2.0);
  RewardCounts first;
  RewardCounts second;
  RequestVideo(ads, first);
  const size_t mark = ads.Mark();
  RequestVideo(ads, second);
  EXPECT_EQ(ads.Events(mark), (Strings{"videoads_show_enter", "videoads_click"}));
  ads.RunUntil(30.0);
  EXPECT_EQ(first.watched, 1);
  EXPECT_EQ(second.watched + second.failed + second.closed, 0);
  EXPECT_EQ(ads.Count("VideoAds_Request"), 1);
  EXPECT_EQ(ads.Stored("videoads_click"), 2);
}

// The time-out is 3 s. A request made at 2 s is still loading at 4.9 s and has failed by 5.2 s.
TEST(AdHelperRewardedTest, NotReadyRequestTimesOutWithoutRunningActions) {
  platform::AdNetworkConfig config = QuickAds();
  config.rewarded.fillRate = 0.0f;
  AdsWorld ads(config);
  ads.helper->Initialize();
  ads.RunUntil(2.0);
  EXPECT_FALSE(ads.helper->IsRewardVideoAvailable());
  RewardCounts counts;
  RequestVideo(ads, counts);
  ads.RunUntil(4.9);
  EXPECT_EQ(ads.Count("videoads_show_notready"), 1);
  EXPECT_TRUE(ads.helper->LoadingRewardVideo());
  EXPECT_EQ(ads.Count("VideoAds_Request_Failed"), 0);
  ads.RunUntil(5.2);
  EXPECT_EQ(ads.Count("VideoAds_Request_Failed"), 1);
  EXPECT_NE(ads.LastDump("VideoAds_Request_Failed").find("Time out"), std::string::npos);
  EXPECT_FALSE(ads.helper->LoadingRewardVideo());
  // A time-out is reported through the event and the log alone. Neither failed nor closed runs, so
  // a caller that waits for one of them gets no answer.
  EXPECT_EQ(counts.watched + counts.failed + counts.closed, 0);
  EXPECT_TRUE(ads.log.Contains("Ads - Loading rewarded video time out True isOpen True"));

  // The next request is not dropped, and gets its own time-out.
  RequestVideo(ads, counts);
  EXPECT_EQ(ads.Count("VideoAds_Request"), 2);
  // The index went up with the second request. That request starts at about 5.2 s and times out at
  // about 8.2 s, which the run to 9 s covers.
  EXPECT_EQ(ads.helper->IndexTimeout(), 2);
  ads.RunUntil(9.0);
  EXPECT_EQ(ads.Count("VideoAds_Request_Failed"), 2);
}

TEST(AdHelperRewardedTest, OpenedVideoCancelsTheTimeOut) {
  platform::AdNetworkConfig config = QuickAds();
  config.rewarded.watchTime = 2.0f;  // closes before the 3 s time-out would fire
  AdsWorld ads(config);
  ads.helper->Initialize();
  ads.RunUntil(2.0);
  RewardCounts counts;
  RequestVideo(ads, counts);
  // Goes well past 5 s, when a timer left over from the request at 2 s would have fired and added
  // a failed event.
  ads.RunUntil(10.0);
  EXPECT_EQ(ads.Count("VideoAds_Request_Failed"), 0);
  EXPECT_EQ(counts.watched, 1);
}

// When the network refuses to show a loaded video, the helper logs it but does not end the
// request. The failure event follows from the 3 s time-out, at about 5 s, and the request's
// actions do not run.
TEST(AdHelperRewardedTest, ShowFailureLeavesTheRequestToTheTimeOut) {
  platform::AdNetworkConfig config = QuickAds();
  config.rewarded.showErrorCode = 3;
  AdsWorld ads(config);
  ads.helper->Initialize();
  ads.RunUntil(2.0);
  RewardCounts counts;
  const size_t mark = ads.Mark();
  RequestVideo(ads, counts);
  ads.RunUntil(6.0);
  EXPECT_TRUE(ads.log.Contains("Ads - Cannot open rewarded video from IronSource"));
  // Listing videoads_show in the filter proves that it is missing: a refused video must not be
  // reported as shown.
  EXPECT_EQ(Only(ads.Events(mark), {"VideoAds_Request", "VideoAds_Request_Failed", "videoads_show"}),
            (Strings{"VideoAds_Request", "VideoAds_Request_Failed"}));
  EXPECT_EQ(counts.watched + counts.failed + counts.closed, 0);
}

// Both blocks expect an answer within the call itself. Without a provider, failed runs alone, with
// no closed after it. With rewarded videos disabled, the player is treated as having watched, so
// watched and closed both run although no video played.
TEST(AdHelperRewardedTest, WithoutProviderOrWhenDisabled) {
  {
    AdsWorld ads;  // not initialised
    RewardCounts counts;
    RequestVideo(ads, counts);
    EXPECT_EQ(ads.Events(), (Strings{"videoads_show_enter", "videoads_click", "videoads_show_not_available"}));
    EXPECT_EQ(counts.order, Strings{"failed"});
  }
  {
    AdsWorld ads;
    ads.helper->Initialize();
    ads.helper->isRewardedVideoEnabled = false;
    ads.RunUntil(2.0);
    const size_t mark = ads.Mark();
    RewardCounts counts;
    RequestVideo(ads, counts);
    EXPECT_EQ(ads.Events(mark), Strings{"videoads_show_enter"});
    EXPECT_EQ(counts.order, (Strings{"watched", "closed"}));
  }
}

TEST(AdHelperRewardedTest, ClickInsideTheVideoIsCountedLocally) {
  AdsWorld ads;
  ads.helper->Initialize();
  ads.RunUntil(2.0);
  RewardCounts counts;
  RequestVideo(ads, counts);
  // The click has to land while the video is open, and it runs from 2 s to about 22 s.
  ads.RunUntil(3.0);
  ASSERT_TRUE(ads.Network().ClickAd());
  ads.RunUntil(3.5);
  EXPECT_EQ(ads.Stored("VideoAds_InAds_Click_Count"), 1);
  const std::string dump = ads.LastDump("VideoAds_InAds_Click");
  EXPECT_NE(dump.find("IronSource"), std::string::npos);
  EXPECT_NE(dump.find("online"), std::string::npos);
  EXPECT_EQ(dump.find("connection"), std::string::npos) << "no common parameters on this event";
}

// ------------------------------------------------------------ banner

TEST(AdHelperBannerTest, ShowsFallsBackOrFails) {
  struct Case {
    const char* name;
    bool initialize;
    float fillRate;
    bool shown;
  };
  // In the second case the sole provider cannot fill the banner, so there is nothing to fall back
  // on. In the third, Initialize is skipped and no banner provider is registered. Both must end in
  // one failed action and no show event.
  for (const Case& c : {Case{"loaded", true, 1.0f, true}, Case{"no fill, last provider", true, 0.0f, false},
                        Case{"no banner provider yet", false, 1.0f, false}}) {
    platform::AdNetworkConfig config = QuickAds();
    config.banner.fillRate = c.fillRate;
    AdsWorld ads(config);
    if (c.initialize) ads.helper->Initialize();
    ads.RunUntil(1.0);
    int watched = 0;
    int failed = 0;
    ads.helper->ShowBannerAds(AdsBannerPosition::BOTTOM, [&watched] { ++watched; }, [&failed] { ++failed; });
    ads.RunUntil(2.0);
    // Compares the helper's own flag with the network's state, since the two are kept apart and
    // could come to disagree.
    EXPECT_EQ(ads.helper->IsShowBanner(), c.shown) << c.name;
    EXPECT_EQ(ads.Network().IsBannerVisible(), c.shown) << c.name;
    EXPECT_EQ(failed, c.shown ? 0 : 1) << c.name;
    EXPECT_EQ(ads.Count("bannerads_show"), c.shown ? 1 : 0) << c.name;
    EXPECT_EQ(ads.Stored("bannerads_show"), c.shown ? 1 : 0) << c.name;
  }
}

TEST(AdHelperBannerTest, ClickRaisesHooksAndHideReachesTheNetwork) {
  AdsWorld ads;
  ads.helper->Initialize();
  ads.RunUntil(1.0);
  int clicks = 0;
  int left = 0;
  ads.helper->onBannerClick.Add([&clicks] { ++clicks; });
  ads.helper->onBannerLeft.Add([&left] { ++left; });
  ads.helper->ShowBannerAds(AdsBannerPosition::TOP);
  ads.RunUntil(2.0);
  EXPECT_EQ(ads.Network().BannerPlacement(), platform::AdBannerPlacement::Top);
  ASSERT_TRUE(ads.Network().ClickBanner());
  ads.RunUntil(2.5);
  // A single click raises both hooks, the second standing for leaving the game, so a listener on
  // both is called twice.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(ads.Stored("bannerads_click"), 1);
  EXPECT_EQ(ads.LastDump("bannerads_click").find("reward"), std::string::npos) << "interstitial parameter set";
  ads.helper->HideBannerAds();
  // Checked without a step in between: hiding takes effect at once, both in the helper and in the
  // network.
  EXPECT_FALSE(ads.helper->IsShowBanner());
  EXPECT_FALSE(ads.Network().IsBannerVisible());
}

// ------------------------------------------------------------ start-up

TEST(AdHelperStartupTest, ProvidersRegisterOnceAndTheKeyIsLoggedMasked) {
  AdsWorld ads;
  ads.helper->Initialize();
  // The second call must change nothing; otherwise each list would hold the provider twice and the
  // log line would appear again.
  ads.helper->Initialize();
  EXPECT_EQ(ads.log.Count("On Ads Provider initialized"), 1u);
  EXPECT_EQ(ads.helper->RewardVideoProviderCount(), 1);
  EXPECT_EQ(ads.helper->InterstitialProviders().size(), 1u);
  EXPECT_EQ(ads.helper->BannerProviders().size(), 1u);
  EXPECT_NE(ads.helper->GetAdsProvider("IronSource"), nullptr);
  EXPECT_EQ(ads.helper->GetAdsProvider("Other"), nullptr);
  // The last four characters of the key stay readable so that a log can be matched to an app. The
  // next check makes sure that the leading part appears nowhere in the log.
  EXPECT_TRUE(ads.log.Contains("Ads - Initializing IronSource:*************1234"));
  EXPECT_FALSE(ads.log.Contains("test-app-key"));
  EXPECT_TRUE(ads.log.Contains("Add ads provider IronSource"));
}

// A provider joins the lists when its network has started, not when it is created. If the start
// fails, the helper behaves as if it had no provider: show requests fail at once and no load is
// asked for.
TEST(AdHelperStartupTest, FailedNetworkStartLeavesTheProviderInNoList) {
  platform::AdNetworkConfig config = QuickAds();
  config.initError = "no sdk";
  AdsWorld ads(config);
  ads.helper->Initialize();
  ads.RunUntil(25.0);
  EXPECT_EQ(ads.helper->RewardVideoProviderCount(), 0);
  EXPECT_TRUE(ads.helper->InterstitialProviders().empty());
  EXPECT_FALSE(ads.helper->IsBannerReady());
  int fail = 0;
  const size_t mark = ads.Mark();
  ads.helper->ShowInterstitial({}, [&fail] { ++fail; });
  EXPECT_EQ(fail, 1);
  EXPECT_EQ(ads.Count("fullads_request", mark), 0) << "no provider is asked to load";
  EXPECT_EQ(ads.Count("fullads_show_not_available", mark), 1);
}

TEST(AdHelperStartupTest, UnknownProviderNamesAreSkipped) {
  AdsWorld ads;
  // Set before Initialize, which goes through these names. The unknown one comes first to show
  // that it does not stop the one after it.
  ads.helper->adsProviders = {"OtherNetwork", "IronSource"};
  ads.helper->Initialize();
  EXPECT_TRUE(ads.log.Contains("Ads - Ads provider OtherNetwork won't be used"));
  EXPECT_EQ(ads.helper->RewardVideoProviderCount(), 1);
}

TEST(AdHelperStartupTest, InstanceLogsWhenThereIsNone) {
  engine::World world(testsupport::QuietWorldOptions());
  engine::LogCapture& capture = world.GetLog().AddCapture();
  EXPECT_EQ(AdHelper::Instance(world), nullptr);
  EXPECT_TRUE(capture.Contains(engine::Severity::Error, "Adhelper instance is null, is this an error?"));
  AdsWorld ads;
  // The lookup goes by world. Two worlds exist at this point, and the one without a helper must
  // not affect the result for the other.
  EXPECT_EQ(AdHelper::Instance(*ads.world), ads.helper);
}

}  // namespace
