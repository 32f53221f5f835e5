#include "game/services/analytics/UserPropertiesTracker.h"

#include "engine/storage/KeyValueStore.h"
#include "tests/game/services/TelemetryFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using game::UserPropertiesTracker;

class UserPropertiesTrackerTest : public telemetrytest::TelemetryFixture {
 protected:
  // Valid only after Install, which creates the services; the store below belongs to the world.
  UserPropertiesTracker& Tracker() { return *services.userProperties; }
  engine::KeyValueStore& Store() { return world->GetStore(); }
};

TEST_F(UserPropertiesTrackerTest, EachCounterSendsAndStoresItsRunningCount) {
  Install();
  Steps(5);
  // Pairs a counter method with the key used both in the store and as the property name.
  // std::function wraps the member pointer and takes the tracker as its argument.
  struct Counter {
    std::function<void(UserPropertiesTracker&)> add;
    const char* key;
  };
  const Counter counters[] = {
      {&UserPropertiesTracker::AddInterstitialClickCount, "fullads_click"},
      {&UserPropertiesTracker::AddInterstitialShowCount, "fullads_show"},
      {&UserPropertiesTracker::AddInterstitialFinishCount, "fullads_finish"},
      {&UserPropertiesTracker::AddRewardVideoClickCount, "videoads_click"},
      {&UserPropertiesTracker::AddRewardVideoShowCount, "videoads_show"},
      {&UserPropertiesTracker::AddRewardVideoFinishCount, "videoads_finish"},
      {&UserPropertiesTracker::AddBannerAdsClickCount, "bannerads_click"},
      {&UserPropertiesTracker::AddBannerAdsShowCount, "bannerads_show"},
  };
  for (const auto& counter : counters) {
    // The old value is planted after start-up and still counts: 4 plus two adds gives 6. The
    // property carries the same number as text.
    Store().SetInt(counter.key, 4);  // from earlier runs
    counter.add(Tracker());
    counter.add(Tracker());
    EXPECT_EQ(Store().GetInt(counter.key), 6) << counter.key;
    EXPECT_EQ(Analytics().UserProperties().at(counter.key), "6") << counter.key;
  }
  EXPECT_TRUE(log->Contains("UserPropertiesTracker [fullads_show] : 6"));
}

TEST_F(UserPropertiesTrackerTest, WithoutAnalyticsCountsAreStoredButNotSent) {
  game::TelemetryOptions options;
  // Analytics cannot start with this status. The counter still reaches the store, nothing is sent,
  // and SetProperty returns false even for a known key.
  options.dependencyStatus = platform::DependencyStatus::UnavailableDisabled;
  Install(options);
  Steps(5);
  Tracker().AddInterstitialShowCount();
  EXPECT_EQ(Store().GetInt("fullads_show"), 1);
  EXPECT_TRUE(Analytics().UserProperties().empty());
  EXPECT_FALSE(Tracker().SetProperty("fullads_show", "1"));
}

TEST_F(UserPropertiesTrackerTest, AnUnknownKeyIsRefusedWithTheObjectsName) {
  Install();
  Steps(5);
  // Only keys the tracker already knows are accepted. The refusal is logged with the tracker's
  // name in front, while "uid" is a known key and goes through.
  EXPECT_FALSE(Tracker().SetProperty("favourite_colour", "red"));
  EXPECT_TRUE(
      log->Contains(engine::Severity::Error, "UserPropertiesTracker you are not init for this key, and it not be tracked!"));
  EXPECT_TRUE(Tracker().SetProperty("uid", "abc"));
  EXPECT_EQ(Analytics().UserProperties().at("uid"), "abc");
}

TEST_F(UserPropertiesTrackerTest, TotalTimeAddsTheSecondsBetweenResumeAndPause) {
  Install();
  Steps(5);
  double now = 100.0;
  Tracker().SetClock([&] { return now; });
  world->RaiseApplicationPause(true);
  world->Step();  // never resumed: counts nothing
  EXPECT_EQ(Store().GetFloat("total_time"), 0.0f);
  now = 110.0;
  world->RaiseApplicationPause(false);
  world->Step();
  now = 140.5;
  world->RaiseApplicationPause(true);
  world->Step();
  EXPECT_FLOAT_EQ(Store().GetFloat("total_time"), 30.5f);
  now = 150.0;
  world->RaiseApplicationPause(false);
  world->Step();
  now = 152.0;
  world->RaiseApplicationQuit();
  EXPECT_FLOAT_EQ(Store().GetFloat("total_time"), 32.5f);
  EXPECT_EQ(Analytics().UserProperties().at("total_time"), "32.5");
}

TEST_F(UserPropertiesTrackerTest, InstanceReportsAMissingTracker) {
  // Install is not called here, so the world holds no tracker; the lookup logs an error and
  // returns null.
  EXPECT_EQ(UserPropertiesTracker::Instance(*world), nullptr);
  EXPECT_TRUE(log->Contains(engine::Severity::Error, "InterstitialManager instance is null, is this an error?"));
}

TEST_F(UserPropertiesTrackerTest, ASongEndAddsThePlayTimePassed) {
  Install();
  Steps(5);
  // The passes add up to 12 + 3 = 15 seconds. The second song end has no new seconds to add, so
  // play_time stays at 15 and does not become 30, while song_end still rises to 2.
  Tracker().AddPlayTimePass(12.0f);
  Tracker().AddPlayTimePass(3.0f);
  Tracker().AddSongEnd();
  Tracker().AddSongEnd();
  EXPECT_FLOAT_EQ(Store().GetFloat("play_time"), 15.0f);
  EXPECT_EQ(Store().GetInt("song_end"), 2);
}

}  // namespace
