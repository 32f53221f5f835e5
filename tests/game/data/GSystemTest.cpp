/*
 * Tests the component that owns the player's record and runs the start-up wait. LoadUserData must
 * come first, since there is no record until then and saving does nothing. After that, changes to
 * the record stay in memory until a save point such as AddCoin, SetAttemptData, a pause or
 * quitting writes the whole record to the store. Start-up asks its services one after another,
 * then counts the session and shows the banner. Outside services are replaced through Hooks(),
 * which the tests fill in before the first frame wakes the component.
 */
#include "game/data/GSystem.h"

#include "engine/storage/KeyValueStore.h"
#include "platform/storereview/StoreReview.h"
#include "support/TempFolder.h"
#include "support/WorldFixture.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using game::GSystem;
using game::UserData;

class GSystemTest : public testsupport::WorldFixture {
 protected:
  // Added but not yet woken: hooks go in before the first frame.
  GSystem& Make() {
    engine::Node& node = world->CreateNode("GSystem");
    return node.AddComponent<GSystem>();
  }
  // Reads the record back from the store into a fresh object, so it shows what was really saved
  // and not what the system holds in memory.
  UserData Stored() { return UserData().LoadData(world->GetStore(), world->GetLog()); }
};

// Without a record these calls must return quietly. Writing a default record here would replace
// the player's stored one before it had been read.
TEST_F(GSystemTest, SavingBeforeAnyLoadDoesNothing) {
  GSystem& system = Make();
  system.SaveUserData();
  system.AddCoin(10);
  system.SetAttemptData(3, 2);
  EXPECT_EQ(system.userData, nullptr);
  EXPECT_FALSE(world->GetStore().HasKey("MarchFireUserData"));
  EXPECT_FALSE(log.Contains("sJSonData"));
}

TEST_F(GSystemTest, LoadReplacesTheRecordWithTheStoredOne) {
  UserData stored;
  stored.Coins = 77;
  stored.LevelMap = 4;
  stored.SaveData(world->GetStore(), world->GetLog());

  GSystem& system = Make();
  system.LoadUserData();
  ASSERT_NE(system.userData, nullptr);
  EXPECT_EQ(system.userData->Coins, 77);
  EXPECT_EQ(system.userData->LevelMap, 4);
}

TEST_F(GSystemTest, AddCoinAndSetAttemptDataAreSavePoints) {
  GSystem& system = Make();
  system.LoadUserData();
  std::vector<int32_t> heard;
  // Subscribing has to wait for the load, because userData is null until then.
  system.userData->onCoinChanged.Add([&](int32_t value) { heard.push_back(value); });
  system.userData->Coins = 30;

  // 30 - 50 would be -20, so the balance stops at 0. The listener hears only that final value; the
  // plain assignment of 30 above told it nothing.
  system.AddCoin(-50);
  EXPECT_EQ(heard, std::vector<int32_t>{0});
  EXPECT_EQ(Stored().Coins, 0);

  system.userData->Coins = 12;  // reaches storage only at the next save point
  EXPECT_EQ(Stored().Coins, 0);
  // A save point writes the whole record, so the 12 coins assigned earlier go out together with
  // the attempt data.
  system.SetAttemptData(5, 3);
  const UserData saved = Stored();
  EXPECT_EQ(saved.LevelAttempt.Level, 5);
  EXPECT_EQ(saved.LevelAttempt.Attempt, 3);
  EXPECT_EQ(saved.Coins, 12);
}

// The stored text lacks its closing brace and cannot be parsed. Loading leaves it as it is, and
// the coins then count from the default: 0 + 3 = 3.
TEST_F(GSystemTest, ACorruptedRecordLoadsDefaultsAndIsOnlyReplacedAtTheNextSavePoint) {
  world->GetStore().SetString("MarchFireUserData", "{\"Coins\": 12");
  GSystem& system = Make();
  system.LoadUserData();
  EXPECT_EQ(system.userData->Coins, 0);
  EXPECT_EQ(world->GetStore().GetString("MarchFireUserData"), "{\"Coins\": 12");
  system.AddCoin(3);
  EXPECT_EQ(Stored().Coins, 3);
}

struct DayCase {
  const char* name;
  int lastDay;
  int inDay;
  int today;
  int expectInDay;
  int expectLastDay;
};

class GSystemTrackingTest : public GSystemTest, public ::testing::WithParamInterface<DayCase> {};

// The total goes from 4 to 5 in every row, while the count for the day goes up by one on the same
// day number and restarts at 1 on another. The counters are updated before the event is sent,
// because its receiver reads them from the record.
TEST_P(GSystemTrackingTest, CountsSessionsByDayOfTheMonth) {
  const DayCase& c = GetParam();
  GSystem& system = Make();
  system.LoadUserData();
  system.userData->sessionData.AppOpenCount = 4;
  system.userData->sessionData.LastAppOpenDay = c.lastDay;
  system.userData->sessionData.AppOpenInDayCount = c.inDay;
  int sessions = 0;
  system.Hooks().dayOfMonth = [&] { return c.today; };
  system.Hooks().trackAppNewSession = [&](const UserData& record) {
    ++sessions;
    EXPECT_EQ(record.sessionData.AppOpenInDayCount, c.expectInDay) << "the event reads the new counters";
  };
  system.Tracking();
  EXPECT_EQ(system.userData->sessionData.AppOpenCount, 5);
  EXPECT_EQ(system.userData->sessionData.AppOpenInDayCount, c.expectInDay);
  EXPECT_EQ(system.userData->sessionData.LastAppOpenDay, c.expectLastDay);
  EXPECT_EQ(sessions, 1);
  EXPECT_FALSE(world->GetStore().HasKey("MarchFireUserData")) << "counters wait for the next save point";
}

// Only the day of the month is compared. Going from 14 to 15 turns 3 into 1, while day 3 followed
// by day 3 of the next month counts as the same day and turns 5 into 6.
INSTANTIATE_TEST_SUITE_P(Days, GSystemTrackingTest,
                         ::testing::Values(DayCase{"SameDay", 14, 1, 14, 2, 14},
                                           DayCase{"OtherDay", 14, 3, 15, 1, 15},
                                           DayCase{"FirstEver", 0, 0, 1, 1, 1},
                                           DayCase{"SameDayNumberNextMonth", 3, 5, 3, 6, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each pass builds a world on the same folder and destroys it at the end of the pass, as a real
// launch would. The second launch can reach 2 only if the first one's counters were written at
// quit and loaded again. The third world reads the file without a GSystem, so it adds no launch of
// its own.
TEST(GSystemLaunchTest, TwoLaunchesOnOneDayCountTwoAndTheCountersReachTheFileAtQuit) {
  testsupport::TempFolder folder("mf-gsystem");
  engine::WorldOptions options = testsupport::QuietWorldOptions();
  options.writableFolder = folder.Create();
  options.persistentStore = true;
  for (int launch = 1; launch <= 2; ++launch) {
    engine::World run(options);
    GSystem& system = run.CreateNode("GSystem").AddComponent<GSystem>();
    system.Hooks().dayOfMonth = [] { return 9; };
    system.LoadUserData();
    // The service hooks are left at their defaults here, and those do not hold start-up back: one
    // frame completes it.
    run.Step();
    ASSERT_TRUE(system.IsStartupDone());
    EXPECT_EQ(system.userData->sessionData.AppOpenInDayCount, launch);
    run.RaiseApplicationQuit();
  }
  engine::World after(options);
  const UserData saved = UserData().LoadData(after.GetStore(), after.GetLog());
  EXPECT_EQ(saved.sessionData.AppOpenCount, 2);
  EXPECT_EQ(saved.sessionData.AppOpenInDayCount, 2);
  EXPECT_EQ(saved.sessionData.LastAppOpenDay, 9);
}

TEST_F(GSystemTest, StartupWaitsForEachServiceInTurnThenCountsTheSessionAndShowsTheBanner) {
  GSystem& system = Make();
  system.LoadUserData();
  std::vector<std::string> calls;
  bool startupReady = false;
  bool abReady = false;
  bool bannerReady = false;
  auto& hooks = system.Hooks();
  hooks.startGame = [&] { calls.push_back("StartGame"); };
  hooks.isStartupInitialised = [&] {
    calls.push_back("isInitial?");
    return startupReady;
  };
  hooks.isABTestInit = [&] {
    calls.push_back("init?");
    return abReady;
  };
  hooks.isBannerReady = [&] {
    calls.push_back("banner?");
    return bannerReady;
  };
  hooks.trackAppNewSession = [&](const UserData&) { calls.push_back("session"); };
  hooks.showBannerBottom = [&] { calls.push_back("ShowBanner"); };

  world->Step();
  EXPECT_EQ(calls.front(), "StartGame");
  EXPECT_NE(system.reviewManager, nullptr) << "the review client is made at the start of the wait";
  Steps(5);
  EXPECT_FALSE(system.IsStartupDone());
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "init?"), 0) << "A/B is not asked before start-up is done";

  // Two services become ready together, so the banner is the only thing left to wait for. The
  // session must stay uncounted while it is missing.
  startupReady = true;
  abReady = true;
  Steps(3);
  EXPECT_FALSE(system.IsStartupDone()) << "no banner yet";
  EXPECT_EQ(system.userData->sessionData.AppOpenCount, 0);

  bannerReady = true;
  world->Step();
  ASSERT_TRUE(system.IsStartupDone());
  EXPECT_EQ(system.userData->sessionData.AppOpenCount, 1);
  ASSERT_GE(calls.size(), 2u);
  // The session is tracked before the banner is shown, and both happen in the frame in which the
  // banner becomes ready.
  EXPECT_EQ(calls[calls.size() - 2], "session");
  EXPECT_EQ(calls.back(), "ShowBanner");

  calls.clear();
  Steps(10);
  EXPECT_TRUE(calls.empty()) << "the wait runs once per launch";
}

// The session is counted only after the wait, which has no time limit within these ten seconds.
TEST_F(GSystemTest, ABannerThatNeverLoadsMeansNoSessionIsCounted) {
  GSystem& system = Make();
  system.LoadUserData();
  int sessions = 0;
  system.Hooks().isBannerReady = [] { return false; };
  system.Hooks().trackAppNewSession = [&](const UserData&) { ++sessions; };
  Simulate(10.0f);
  EXPECT_EQ(sessions, 0);
  EXPECT_EQ(system.userData->sessionData.AppOpenCount, 0);
}

TEST_F(GSystemTest, ConnectionStatusIsRefreshedWhenEmptyAndEvery300Frames) {
  GSystem& system = Make();
  std::string connection;
  int writes = 0;
  bool reachable = false;
  system.Hooks().getConnectionStatus = [&] { return connection; };
  system.Hooks().setConnectionStatus = [&](const std::string& value) {
    connection = value;
    ++writes;
  };
  system.Hooks().isInternetReachable = [&] { return reachable; };

  // Frame 1 finds the status empty and fills it without waiting for frame 300. From then on a
  // change in reachability is noticed only at the 300-frame refresh: 1 + 298 steps make frame 299,
  // which still says offline.
  world->Step();
  EXPECT_EQ(connection, "offline");
  EXPECT_EQ(writes, 1);
  reachable = true;
  Steps(298);  // frames 2..299
  EXPECT_EQ(connection, "offline");
  world->Step();  // frame 300
  EXPECT_EQ(connection, "online");
  EXPECT_EQ(writes, 2);

  connection.clear();
  world->Step();
  EXPECT_EQ(connection, "online") << "an empty value is refilled at once";
}

// The two directions do different work: going to the background writes the record once, and coming
// back cancels notifications without saving again.
TEST_F(GSystemTest, PauseSavesAndResumeCancelsNotifications) {
  GSystem& system = Make();
  system.LoadUserData();
  int cancels = 0;
  system.Hooks().cancelAllNotifications = [&] { ++cancels; };
  system.userData->Coins = 9;
  world->RaiseApplicationPause(true);
  world->Step();
  EXPECT_EQ(Stored().Coins, 9);
  EXPECT_EQ(log.Count("sJSonData Save: "), 1u);
  EXPECT_EQ(cancels, 0);
  world->RaiseApplicationPause(false);
  world->Step();
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(log.Count("sJSonData Save: "), 1u);
}

struct RatingCase {
  const char* name;
  const char* requestError;
  const char* launchError;
  const char* expectLine;
};

class GSystemRatingTest : public GSystemTest, public ::testing::WithParamInterface<RatingCase> {};

TEST_P(GSystemRatingTest, ShowRatingWaitsItsDelayAsksTheServiceAndAlwaysCallsOnDone) {
  const RatingCase& c = GetParam();
  GSystem& system = Make();
  platform::StoreReview* review = nullptr;
  system.Hooks().createReviewManager = [&] {
    platform::StoreReviewOptions options;
    options.requestError = c.requestError;
    options.launchError = c.launchError;
    auto made = std::make_unique<platform::StoreReview>(options);
    // The system takes ownership of the client when the hook returns, so the test keeps a plain
    // pointer taken beforehand. It is valid only while the system holds the client.
    review = made.get();
    return made;
  };
  // The client is made in the first frame, so the hook has to be set before this step; ShowRating
  // relies on the client being there.
  world->Step();
  ASSERT_NE(review, nullptr);

  int done = 0;
  system.StartRoutine(system.ShowRating(0.5f, [&] { ++done; }));
  EXPECT_TRUE(log.Contains("Show rating"));
  // The two stretches lie on either side of the 0.5 second delay: nothing is asked at 0.45, and by
  // 0.55 the request is made and onDone has run, also in the rows where the service reports an
  // error.
  Simulate(0.45f);
  EXPECT_TRUE(review->Calls().empty()) << "nothing is asked before the delay";
  EXPECT_EQ(done, 0);
  Simulate(0.1f);
  EXPECT_FALSE(review->Calls().empty());
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(log.Contains(c.expectLine)) << c.expectLine;
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, GSystemRatingTest,
    ::testing::Values(RatingCase{"Done", "", "", "Show rating done"},
                      RatingCase{"RequestFails", "StoreNotFound", "", "Request show rating error StoreNotFound"},
                      RatingCase{"LaunchFails", "", "ErrorLaunchingFlow", "Show rating error ErrorLaunchingFlow"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GSystemTest, ShowRatingWaitsForAnOpenDialogAndTakesAnEmptyOnDone) {
  GSystem& system = Make();
  platform::StoreReview* review = nullptr;
  system.Hooks().createReviewManager = [&] {
    platform::StoreReviewOptions options;
    // Keeps the dialog open until FinishLaunch is called, so the routine can be seen waiting in
    // the middle of the launch.
    options.holdLaunch = true;
    auto made = std::make_unique<platform::StoreReview>(options);
    review = made.get();
    return made;
  };
  world->Step();
  system.StartRoutine(system.ShowRating(0.0f, nullptr));
  Steps(10);
  ASSERT_TRUE(review->IsLaunchOpen());
  EXPECT_FALSE(log.Contains("Show rating done"));
  review->FinishLaunch();
  Steps(2);
  EXPECT_TRUE(log.Contains("Show rating done"));
}

TEST_F(GSystemTest, ALaterGSystemDestroysItselfAndTheFirstStaysTheInstance) {
  GSystem& first = Make();
  // This frame wakes the first system and makes it the instance before the second exists. Created
  // in the same frame, the two would not show clearly that the earlier one wins.
  world->Step();
  engine::Node& second = world->CreateNode("GSystem2");
  second.AddComponent<GSystem>();
  world->Step();
  EXPECT_EQ(GSystem::Instance(*world), &first);
  EXPECT_EQ(world->Find("GSystem2"), nullptr);
}

}  // namespace
