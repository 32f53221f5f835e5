/*
 * Checks the names, parameters and order of the product analytics events. A tracking call gathers
 * default parameters from the connection, the player record and the clock, appends its own, and
 * the accumulated count closes the list. The fixture replaces the record and the clock with fixed
 * ones, and tests set the connection through a reference. Some calls send a second event whose
 * name ends in the connection text, so that setting changes names as well as values.
 */
#include "game/services/tracking/ProductTracking.h"

#include "game/data/UserData.h"
#include "game/services/analytics/AnalyticService.h"
#include "game/services/tracking/GameTrackingManager.h"
#include "tests/game/services/TelemetryFixture.h"

#include <gtest/gtest.h>

namespace {

using platform::AnalyticsValue;

class ProductTrackingTest : public telemetrytest::TelemetryFixture {
 protected:
  void SetUp() override {
    Install();
    Steps(5);
    record.sessionData.AppOpenInDayCount = 2;
    record.RealLevelMap = 7;
    record.Coins = 350;
    // Hands out the address of the fixture's own record, so the tracker reads the values set above
    // and the pointer holds as long as the fixture lives.
    Product().SetUserDataSource([this] { return &record; });
    // Hour 14 and minute 7 are fixed so that the expected time text does not depend on when the
    // test runs.
    Product().SetLocalClock([] { return std::make_pair(14, 7); });
  }
  game::ProductTracking& Product() { return *services.tracking->productTracking; }
  // Returned by reference so that a test can assign to it. It feeds the "connection" parameter and
  // the suffix of the second event name.
  std::string& Connection() { return services.analytics->Globals().connection; }

  game::UserData record;
};

TEST_F(ProductTrackingTest, EveryEventCarriesTheDefaultsFirstThenItsOwnParameters) {
  Connection() = "online";
  Product().TrackGameResult("120", "33.5", true);
  const auto* event = Last("game_result");
  ASSERT_NE(event, nullptr);
  // "location" is still empty: empty values are not sent.
  EXPECT_EQ(Keys(*event), (std::vector<std::string>{"connection", "session", "session_time", "level", "coin",
                                                    "local_time", "win", "coin_earned", "play_time",
                                                    "accumulated_count"}));
  EXPECT_EQ(*Param(*event, "connection"), AnalyticsValue(std::string("online")));
  // The session, level and coin numbers travel as text: an AppOpenInDayCount of 2 arrives as the
  // string "2".
  EXPECT_EQ(*Param(*event, "session"), AnalyticsValue(std::string("2")));
  // The elapsed time is the one default sent as a number. Its type is checked rather than its
  // value.
  EXPECT_TRUE(std::holds_alternative<double>(*Param(*event, "session_time")));
  EXPECT_EQ(*Param(*event, "level"), AnalyticsValue(std::string("7")));
  EXPECT_EQ(*Param(*event, "coin"), AnalyticsValue(std::string("350")));
  EXPECT_EQ(*Param(*event, "local_time"), AnalyticsValue(std::string("14:7")));
  EXPECT_EQ(*Param(*event, "win"), AnalyticsValue(std::string("True")));
}

TEST_F(ProductTrackingTest, ResultsGoOutTwiceAndEachNameCountsOnItsOwn) {
  Connection() = "offline";
  Product().TrackGameResult("10", "20", false);
  Connection() = "online";
  Product().TrackGameResult("10", "20", true);
  const auto names = EventNames();
  // Guards the iterator below: end() - 4 needs at least four names.
  ASSERT_GE(names.size(), 4u);
  // Comparing just the last four leaves out whatever was sent while the services started.
  const std::vector<std::string> tail(names.end() - 4, names.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"game_result", "game_result_offline", "game_result", "game_result_online"}));
  // Two results were tracked, so the plain name has reached 2, while the offline and online names
  // were each sent once and stand at 1. A counter shared by all names would give other figures.
  EXPECT_EQ(*Param(*Last("game_result"), "accumulated_count"), AnalyticsValue(std::string("2")));
  EXPECT_EQ(*Param(*Last("game_result_offline"), "accumulated_count"), AnalyticsValue(std::string("1")));
  EXPECT_EQ(*Param(*Last("game_result_online"), "accumulated_count"), AnalyticsValue(std::string("1")));
}

TEST_F(ProductTrackingTest, NamesOfTheGameCalls) {
  // An empty connection leaves the bare underscore, as in "game_start_", and drops the
  // "connection" parameter.
  Connection() = "";
  // One tracking call with the names it must send, in order, and the keys it adds itself to the
  // last of those events.
  struct Case {
    std::function<void(game::ProductTracking&)> call;
    std::vector<std::string> names;
    std::vector<std::string> extra;
  };
  // Arguments do not always become parameters alone: the "12" of TrackGameProgress also ends up in
  // the event name, and false in TrackGameCampaignResult picks "_lose", sent ahead of the plain
  // name. TrackGameStart adds no key for its "none".
  const Case cases[] = {
      {[](auto& p) { p.TrackAppNewSession(); }, {"app_new_session"}, {}},
      {[](auto& p) { p.TrackGameStart("none"); }, {"game_start", "game_start_"}, {}},
      {[](auto& p) { p.TrackGameFail("3", "12.5"); }, {"game_fail", "game_fail_"}, {"play_time"}},
      {[](auto& p) { p.TrackRouletteShow("50", "9"); }, {"roulette_show"}, {"coin_earned", "play_time"}},
      {[](auto& p) { p.TrackRouletteClaim("50", "9", "1.5"); },
       {"roulette_claim"},
       {"coin_earned", "play_time", "time_to_click"}},
      {[](auto& p) { p.TrackRouletteClaimSuccess("50", "9", "1.5"); },
       {"roulette_claim_success"},
       {"coin_earned", "play_time", "time_to_click"}},
      {[](auto& p) { p.TrackCoinEarn("EndGame"); }, {"coin_earned"}, {"placement"}},
      {[](auto& p) { p.TrackCoinSpent("Damage"); }, {"coin_spent"}, {"buy_item"}},
      {[](auto& p) { p.TrackUpgradePopupShow("Unit", "2", "Coin", "MainMenu"); },
       {"upgrade_popup_show"},
       {"buy_type", "upgrade_type", "upgrade_level", "placement"}},
      {[](auto& p) { p.TrackUpgradeClick("Unit", "2", "Ads", "EndGame", "0.8"); },
       {"upgrade_click"},
       {"upgrade_type", "buy_type", "upgrade_level", "placement", "time_to_click"}},
      {[](auto& p) { p.TrackUpgradePopupClaimSuccess("Coin", "3", "Coin", "MainMenu", "2"); },
       {"upgrade_popup_claim_success"},
       {"buy_type", "upgrade_type", "upgrade_level", "time_to_click", "placement"}},
      {[](auto& p) { p.TrackInventoryUpgradeClick("Rifle"); }, {"inventory_upgrade"}, {"inventory_item"}},
      {[](auto& p) { p.TrackInventoryUpgradeSuccess("Rifle"); }, {"inventory_upgrade_success"}, {"inventory_item"}},
      {[](auto& p) { p.TrackGameProgress("10", "1", "12"); }, {"game_progress_12"}, {"rank", "score", "difficulty"}},
      {[](auto& p) { p.TrackGameCampaignResult("4", false, "5", "6", "7"); },
       {"game_campaign_result_lose", "game_campaign_result", "game_campaign_result_"},
       {"campaign_level", "exp_earned", "coin_earned", "result", "play_time"}},
  };
  for (const auto& c : cases) {
    // The log keeps growing over the loop, so the length before the call marks where this call's
    // events begin.
    const size_t before = EventNames().size();
    c.call(Product());
    const auto names = EventNames();
    const std::vector<std::string> sent(names.begin() + static_cast<std::ptrdiff_t>(before), names.end());
    EXPECT_EQ(sent, c.names) << c.names.front();
    auto keys = Keys(*Last(c.names.back()));
    // The five defaults that have a value here (connection and location are
    // empty, so not sent), then the call's own, then the count.
    ASSERT_GE(keys.size(), 6u) << c.names.front();
    // Skips session, session_time, level, coin and local_time at the front and accumulated_count
    // at the back. TrackCoinEarn gives seven keys, which leaves "placement". The check for six
    // keys above keeps this range from turning inside out.
    const std::vector<std::string> extra(keys.begin() + 5, keys.end() - 1);
    EXPECT_EQ(extra, c.extra) << c.names.front();
  }
}

TEST_F(ProductTrackingTest, WithoutAPlayerRecordTheDefaultsGatheredSoFarAreSent) {
  // Replaces the source from SetUp. The connection is gathered before the record is needed, so it
  // is still sent, while session, level and the other defaults after it are missing. The failure
  // is logged and the event goes out with its own "placement".
  Product().SetUserDataSource([]() -> const game::UserData* { return nullptr; });
  Connection() = "online";
  Product().TrackCoinEarn("EndGame");
  EXPECT_EQ(Keys(*Last("coin_earned")),
            (std::vector<std::string>{"connection", "placement", "accumulated_count"}));
  EXPECT_TRUE(log->Contains("Product tracking exception the player record is not loaded"));
}

TEST(ProductTrackingTimeTest, LocalTimeHasNoLeadingZeros) {
  EXPECT_EQ(game::ProductTracking::LocalTimeText(14, 7), "14:7");
  EXPECT_EQ(game::ProductTracking::LocalTimeText(9, 5), "9:5");
  EXPECT_EQ(game::ProductTracking::LocalTimeText(0, 0), "0:0");
}

}  // namespace
