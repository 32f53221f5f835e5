/*
 * Checks how a player is assigned to an A/B test and how that assignment lives on. The static
 * helpers for rolls, option weights and list keys are tested alone; the other tests put a list
 * into the remote map, optionally put a stored assignment into the world's store, and call
 * Initialize on a manager. Results are read from the manager, the stored text, the analytics
 * events and the log. Store and log belong to the world and outlast any one manager, so tests that
 * initialise repeatedly must clear or rewrite the stored key themselves.
 */
#include "game/services/abtest/ABTestManager.h"

#include "engine/storage/JsonRecord.h"
#include "engine/storage/KeyValueStore.h"
#include "game/services/analytics/AnalyticService.h"
#include "tests/game/services/TelemetryFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

namespace {

using DUroreduvi::ABTest::ABTestManagerBase;
using DUroreduvi::ABTest::ABTestModel;

// Builds one entry of the remote list. Option data is the option name with "data_" in front, so a
// check can tell which option it belongs to and that it came from the remote list.
nlohmann::json AbTest(const std::string& name, const std::string& state, int percent,
                    std::vector<std::string> options = {"A", "B"}, const std::string& include = "all",
                    const std::string& exclude = "", int focus = -1) {
  std::vector<std::string> data;
  for (const auto& option : options) data.push_back("data_" + option);
  return {{"abName", name},     {"listOptName", options}, {"listOptData", data}, {"percentUser", percent},
          {"state", state},     {"focusOpIdx", focus},    {"include", include},  {"exclude", exclude}};
}

std::string List(std::vector<nlohmann::json> tests) { return nlohmann::json{{"listABTest", tests}}.dump(); }

class ABTestManagerTest : public telemetrytest::TelemetryFixture {
 protected:
  // The installed services, up and running; the start-up has already
  // initialised the installed manager from the shipped (empty) list.
  void SetUp() override {
    Install();
    Steps(5);
    // Cleared because a test may call SetUp again after MakeWorld, when the old manager has been
    // destroyed along with its world.
    current = nullptr;
  }

  // A manager of its own that reads `remote` (a manager reads its list once).
  game::ABTestManager& Manager() {
    if (current == nullptr) {
      current = &world->CreateNode("ABTestManagerUnderTest").AddComponent<game::ABTestManager>();
      // A key that was not set reads as an empty string, since the map's operator[] creates it.
      // The reader looks at the map on every call, so entries added later are seen.
      current->SetRemoteReader([this](const std::string& key) { return remote[key]; });
      current->SetCountryCode("US");
    }
    return *current;
  }
  game::ABTestManager& Reload() {
    // Only forgets the pointer: the earlier manager's node stays in the world, and the next one is
    // created beside it.
    current = nullptr;
    return Manager();
  }
  std::string Stored() { return world->GetStore().GetString(ABTestManagerBase::kCurrentKey); }

  std::map<std::string, std::string> remote;
  game::ABTestManager* current = nullptr;
};

TEST(ABTestDrawTest, ARollPicksTheLastIndexWhoseStartItReached) {
  struct Case {
    std::vector<int> weights;
    int roll;
    int index;
  };
  // Each index starts where the weights before it end. For {80, 10, 10} the starts are 0, 80 and
  // 90, so roll 89 gives 1. For {0, 100, 30} they are 0, 0 and 100: roll 0 reaches the first two
  // and the later one wins, so a zero weight is passed over. If all weights are zero the last
  // index wins, and an empty list gives -1.
  const Case cases[] = {
      {{80, 10, 10}, 0, 0},  {{80, 10, 10}, 79, 0}, {{80, 10, 10}, 80, 1}, {{80, 10, 10}, 89, 1},
      {{80, 10, 10}, 90, 2}, {{80, 10, 10}, 99, 2}, {{0, 100, 30}, 0, 1},  {{0, 100, 30}, 99, 1},
      {{0, 100, 30}, 100, 2}, {{50, 0}, 49, 0},     {{0, 0, 0}, 0, 2},     {{}, 0, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ABTestManagerBase::IndexForRoll(c.weights, c.roll), c.index) << "roll " << c.roll;
  }
}

TEST(ABTestDrawTest, OptionsShareAHundredAndTheLastTakesTheRest) {
  // Integer division gives 100 / 3 = 33 for the first two options and 100 - 66 = 34 for the last,
  // so the weights still add up to 100.
  EXPECT_EQ(ABTestManagerBase::OptionWeights(3), (std::vector<int>{33, 33, 34}));
  EXPECT_EQ(ABTestManagerBase::OptionWeights(2), (std::vector<int>{50, 50}));
  EXPECT_EQ(ABTestManagerBase::OptionWeights(1), (std::vector<int>{100}));
  EXPECT_EQ(ABTestManagerBase::OptionWeights(7).back(), 100 - 6 * 14);
}

TEST(ABTestDrawTest, TheListKeysCarryTheVersionAndPlatform) {
  // Keys run from most to least specific, with dots in the version turned into underscores. An
  // empty suffix leaves out the first form, so no key appears twice.
  EXPECT_EQ(ABTestManagerBase::ListKeys("1.4.2", "a"),
            (std::vector<std::string>{"listABTest_1_4_2a", "listABTest_1_4_2", "listABTest"}));
  EXPECT_EQ(ABTestManagerBase::ListKeys("1.0", ""), (std::vector<std::string>{"listABTest_1_0", "listABTest"}));
}

TEST_F(ABTestManagerTest, TheFirstNonEmptyListKeyWins) {
  Manager().applicationVersion = "1.4.2";
  Manager().platformSuffix = "a";
  remote["listABTest"] = List({AbTest("generic", "RUN", 10)});
  remote["listABTest_1_4_2"] = List({AbTest("versioned", "RUN", 10)});
  auto list = Manager().GetListAllABTest();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].abName, "versioned");
  // The same manager is asked again after the map changed, so the suffixed key has to be looked up
  // afresh and placed ahead of the versioned one.
  remote["listABTest_1_4_2a"] = List({AbTest("android", "RUN", 10)});
  EXPECT_EQ(Manager().GetListAllABTest()[0].abName, "android");
}

TEST_F(ABTestManagerTest, OnlyTestsForThePlayersCountryApply) {
  struct Case {
    const char* include;
    const char* exclude;
    bool applies;
  };
  // Matching is by substring, which is why "RUS" applies to a player in "US". An empty include
  // matches nobody, "all" works in either case, and an exclusion beats an include.
  const Case cases[] = {{"all", "", true},       {"ALL", "", true},  {"US,VN", "", true}, {"RUS", "", true},
                        {"VN", "", false},        {"", "", false},    {"all", "US", false}, {"all", "VN", true}};
  for (const auto& c : cases) {
    ABTestModel model;
    model.include = c.include;
    model.exclude = c.exclude;
    EXPECT_EQ(Manager().Applies(model), c.applies) << c.include << " / " << c.exclude;
  }
}

TEST_F(ABTestManagerTest, ANewPlayerDrawnIntoATestGetsAnOptionAnEventAndAStoredAssignment) {
  // At 100 percent no share is left for staying outside, so the player is sure to enter; only the
  // option is random, hence the range checks.
  remote["listABTest"] = List({AbTest("shop", "RUN", 100, {"red", "blue", "green"})});
  Manager().Initialize();
  ASSERT_TRUE(Manager().init);
  ASSERT_TRUE(Manager().curABTestModel);
  const int option = Manager().GetABTestOption("shop");
  ASSERT_GE(option, 0);
  ASSERT_LT(option, 3);
  const std::vector<std::string> names{"red", "blue", "green"};
  EXPECT_NE(Last("shop_" + names[static_cast<size_t>(option)]), nullptr);
  EXPECT_EQ(Manager().GetABTestData("shop"), "data_" + names[static_cast<size_t>(option)]);
  EXPECT_EQ(nlohmann::json::parse(Stored())["focusOpIdx"], option);
  EXPECT_TRUE(log->Contains("New user choose model shop focusOpIdx " + std::to_string(option)));
}

TEST_F(ABTestManagerTest, DrawsWithAFixedSeedFollowTheShares) {
  // The two tests take 10 percent each and leave 80 outside, so 2000 draws should give about 1600,
  // 200 and 200.
  remote["listABTest"] = List({AbTest("first", "RUN", 10), AbTest("second", "RUN", 10)});
  Manager().showDebugLog = false;
  std::map<std::string, int> counts;
  std::vector<std::string> sequence;
  for (int i = 0; i < 2000; ++i) {
    // Without a stored assignment each pass counts as a new player; otherwise the first one drawn
    // would simply be continued.
    world->GetStore().DeleteKey(ABTestManagerBase::kCurrentKey);
    Manager().Initialize();
    const std::string name = Manager().curABTestModel ? Manager().curABTestModel->abName : "none";
    ++counts[name];
    if (i < 20) sequence.push_back(name);
  }
  EXPECT_NEAR(counts["none"], 1600, 80);
  EXPECT_NEAR(counts["first"], 200, 50);
  EXPECT_NEAR(counts["second"], 200, 50);

  // The same seed draws the same players into the same tests.
  MakeWorld(telemetrytest::ContentWorldOptions());
  // Repeats the whole start-up, so that any random numbers it uses are used again before the first
  // draw. The remote map belongs to the fixture and survives the new world.
  SetUp();
  Manager().showDebugLog = false;
  std::vector<std::string> again;
  for (int i = 0; i < 20; ++i) {
    world->GetStore().DeleteKey(ABTestManagerBase::kCurrentKey);
    Manager().Initialize();
    again.push_back(Manager().curABTestModel ? Manager().curABTestModel->abName : "none");
  }
  EXPECT_EQ(again, sequence);
}

TEST_F(ABTestManagerTest, SharesAbove100LeaveNobodyOutside) {
  // The shares add up to 130, so nothing is left outside and the roll has to cover 130 rather than
  // 100: 1300 draws give about 1000 for "big" and 300 for "small".
  remote["listABTest"] = List({AbTest("big", "RUN", 100), AbTest("small", "RUN", 30)});
  Manager().showDebugLog = false;
  std::map<std::string, int> counts;
  for (int i = 0; i < 1300; ++i) {
    world->GetStore().DeleteKey(ABTestManagerBase::kCurrentKey);
    Manager().Initialize();
    ++counts[Manager().curABTestModel ? Manager().curABTestModel->abName : "none"];
  }
  EXPECT_EQ(counts["none"], 0);
  EXPECT_NEAR(counts["big"], 1000, 70);
}

TEST_F(ABTestManagerTest, APlayerLeftOutsideIsDrawnAgainAtEveryInitialisation) {
  remote["listABTest"] = List({AbTest("never", "RUN", 0)});
  Manager().Initialize();
  Manager().Initialize();
  // Index 0 is the share outside all tests. Nothing is stored for such a player, so the second
  // call draws again and logs a second line.
  EXPECT_EQ(log->Count("ABChoose: 0"), 2u);
  EXPECT_EQ(Stored(), "");
  EXPECT_EQ(Manager().GetABTestOption("never"), -1);
}

TEST_F(ABTestManagerTest, AStoredAssignmentContinuesUpdatesOrPausesWithTheRemoteState) {
  ABTestModel mine;
  mine.abName = "shop";
  mine.listOptName = {"red", "blue"};
  // The stored data differs from the remote "data_" values, so the result shows which copy the
  // manager used.
  mine.listOptData = {"old_red", "old_blue"};
  mine.state = "RUN";
  mine.focusOpIdx = 1;
  mine.include = "all";
  const std::string storedText = engine::RecordToText(mine);

  struct Case {
    std::string remoteState;
    int option;
    std::string data;
    bool replacesStore;
  };
  // RUN keeps the stored option 1 with its stored data. FOCUS moves the player to the remote focus
  // index 0, takes the remote data and rewrites the store. STOP hides the test but leaves the
  // stored text alone.
  const Case cases[] = {
      {"RUN", 1, "old_blue", false},
      {"FOCUS", 0, "data_red", true},
      {"STOP", -1, "", false},
      {"paused", -1, "", false},  // unknown states count as STOP
  };
  for (const auto& c : cases) {
    // Written again for each case, because the FOCUS case replaces it.
    world->GetStore().SetString(ABTestManagerBase::kCurrentKey, storedText);
    remote["listABTest"] = List({AbTest("shop", c.remoteState, 10, {"red", "blue"}, "all", "", 0)});
    auto& manager = Reload();
    manager.Initialize();
    EXPECT_EQ(manager.GetABTestOption("shop"), c.option) << c.remoteState;
    EXPECT_EQ(manager.GetABTestData("shop"), c.data) << c.remoteState;
    EXPECT_EQ(Stored() != storedText, c.replacesStore) << c.remoteState;
  }
  EXPECT_TRUE(log->Contains(engine::Severity::Warning, "Old user continue model shop focusIdx 1"));
  EXPECT_TRUE(log->Contains(engine::Severity::Warning, "Old user update model shop focusIdx 1"));
  EXPECT_TRUE(log->Contains(engine::Severity::Warning, "paused undefined"));
}

TEST_F(ABTestManagerTest, ATestNoLongerForTheCountryIsSuspendedNotDeleted) {
  ABTestModel mine;
  mine.abName = "shop";
  mine.listOptName = {"red"};
  mine.state = "RUN";
  mine.focusOpIdx = 0;
  world->GetStore().SetString(ABTestManagerBase::kCurrentKey, engine::RecordToText(mine));
  // The entry is now for "VN" only, while the manager's country is "US".
  remote["listABTest"] = List({AbTest("shop", "RUN", 10, {"red"}, "VN")});
  Manager().Initialize();
  EXPECT_FALSE(Manager().curABTestModel);
  // The stored text stays, so the assignment is not lost while the test does not apply.
  EXPECT_FALSE(Stored().empty());
}

TEST_F(ABTestManagerTest, AFocusTestIsNotReadForAPlayerWithoutATest) {
  // The entry names a percentage and a focus index, yet a player with nothing stored must not get
  // an option from it.
  remote["listABTest"] = List({AbTest("focus", "FOCUS", 10, {"a", "b"}, "all", "", 1)});
  Manager().Initialize();
  EXPECT_FALSE(Manager().curABTestModel);
  EXPECT_EQ(Manager().GetABTestOption("focus"), -1);
  EXPECT_EQ(Manager().GetABTestData("focus"), "");
}

TEST_F(ABTestManagerTest, BrokenStoredTextAndNoListStillInitialise) {
  // Text that does not parse is logged as an error and treated as no assignment; with no remote
  // list either, Initialize must still finish and the getters return -1 and an empty string.
  world->GetStore().SetString(ABTestManagerBase::kCurrentKey, "{broken");
  Manager().Initialize();
  EXPECT_TRUE(Manager().init);
  EXPECT_TRUE(log->Contains(engine::Severity::Error, "parse Json ABTEST_CURRENT error"));
  EXPECT_EQ(Manager().GetABTestOption("any"), -1);
  EXPECT_EQ(Manager().GetABTestData("any"), "");
}

TEST_F(ABTestManagerTest, ATestWithoutOptionsLogsTheEventError) {
  remote["listABTest"] = List({AbTest("empty", "RUN", 100, {})});
  Manager().Initialize();
  EXPECT_TRUE(log->Contains(engine::Severity::Error, "EventName error"));
  // The assignment is stored even though there is no option name to build an event from.
  EXPECT_EQ(nlohmann::json::parse(Stored())["abName"], "empty");
}

}  // namespace
