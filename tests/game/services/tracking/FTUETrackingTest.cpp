/*
 * Checks that first-time events are sent once per install, with the list of fired names carried
 * from one launch to the next by the persistent store. A restart is played by building a second
 * world on the same options and folder, then calling Start again. Whether the world is paused
 * before it is replaced decides if the record survives. The remaining tests look at event
 * parameters and at how the tracking manager is created.
 */
#include "game/services/tracking/FTUETracking.h"

#include "game/services/tracking/GameTrackingManager.h"
#include "tests/game/services/TelemetryFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

class FTUETrackingTest : public telemetrytest::TelemetryFixture {
 protected:
  // Called by the tests instead of SetUp, because a restart test has to make its world with a
  // store first and start the services again after each MakeWorld.
  void Start() {
    Install();
    Steps(5);
  }
  game::FTUETracking& Ftue() { return *services.tracking->ftueTracking; }
  size_t Sent(const std::string& name) {
    size_t count = 0;
    for (const auto& event : EventNames()) count += event == name ? 1 : 0;
    return count;
  }
};

TEST_F(FTUETrackingTest, EachEventGoesOutOncePerInstallAcrossRestarts) {
  testsupport::TempFolder folder("ftue");
  auto options = telemetrytest::ContentWorldOptions();
  options.writableFolder = folder.Create();
  options.persistentStore = true;
  MakeWorld(options);
  Start();
  Ftue().LogActionPhaseFail(42.5f, 18.0f);
  // Different values do not make it a new event: the name has already fired, so the 42.5 of the
  // first call is what stays.
  Ftue().LogActionPhaseFail(80.0f, 30.0f);
  Ftue().LogActionPhase();
  EXPECT_EQ(Sent("fn_ap_fail"), 1u);
  const auto* fail = Last("fn_ap_fail");
  EXPECT_EQ(Keys(*fail), (std::vector<std::string>{"level_progress", "level_playtime", "accumulated_count"}));
  EXPECT_EQ(*Param(*fail, "level_progress"), platform::AnalyticsValue(42.5));
  // The pause and the step after it get the record into the store before the world is replaced.
  world->RaiseApplicationPause(true);
  world->Step();

  MakeWorld(options);
  Start();
  Ftue().LogActionPhaseFail(10.0f, 5.0f);
  Ftue().LogActionPhase();
  Ftue().LogActionPhaseResult();
  EXPECT_EQ(Sent("fn_ap_fail"), 0u);
  EXPECT_EQ(Sent("fn_ap"), 0u);
  EXPECT_EQ(Sent("fn_ap_result"), 1u);
  // The two restored names come first and the new one is appended, so the order is that of firing
  // across both launches.
  EXPECT_EQ(Ftue().Data().firedEvents, (std::vector<std::string>{"fn_ap_fail", "fn_ap", "fn_ap_result"}));
}

TEST_F(FTUETrackingTest, AnEventNotSavedBeforeAKillIsSentAgain) {
  testsupport::TempFolder folder("ftue-kill");
  auto options = telemetrytest::ContentWorldOptions();
  options.writableFolder = folder.Create();
  options.persistentStore = true;
  MakeWorld(options);
  Start();
  Ftue().LogActionPhase10();
  MakeWorld(options);  // no pause: the record never reached the store
  Start();
  Ftue().LogActionPhase10();
  // Counted in the second world alone, so 1 means the event went out again.
  EXPECT_EQ(Sent("fn_ap_10s"), 1u);
}

TEST_F(FTUETrackingTest, UnlockEventsCarryTheLastResultAndNoDefaults) {
  Start();
  Ftue().LogLevelUnlock1("Win");
  Ftue().LogLevelUnlock2("Lose");
  EXPECT_EQ(*Param(*Last("fn_level_unlock_1"), "last_level_result"), platform::AnalyticsValue(std::string("Win")));
  // Besides the count there is just the call's own key: no session, level or coin as in the
  // product events.
  EXPECT_EQ(Keys(*Last("fn_level_unlock_2")), (std::vector<std::string>{"last_level_result", "accumulated_count"}));
}

TEST_F(FTUETrackingTest, TheManagerIsMadeOnFirstUseOnItsOwnNode) {
  auto& manager = game::GameTrackingManager::Instance(*world);
  EXPECT_EQ(&game::GameTrackingManager::Instance(*world), &manager);
  EXPECT_EQ(manager.GetNode().GetName(), "[GameTrackingManager]");
  EXPECT_NE(manager.productTracking, nullptr);
  EXPECT_NE(manager.ftueTracking, nullptr);
}

}  // namespace
