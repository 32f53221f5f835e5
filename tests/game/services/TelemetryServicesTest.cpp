/*
 * Runs the telemetry services in a test world and checks which events they record, which remote
 * values they take over and when they write to disk. A test installs the services, advances the
 * world so that start-up can finish, then calls the tracking methods and reads the result from the
 * events file or the analytics host. The first test needs two runs over one folder, because values
 * fetched in one run are used from the start of the next. The others cover the save points and two
 * worlds side by side.
 */
#include "game/services/TelemetryServices.h"

#include "game/tables/QB_GameOptions.h"
#include "game/services/abtest/ABTestManager.h"
#include "game/services/analytics/AnalyticService.h"
#include "game/services/startup/FirebaseManager.h"
#include "game/services/tracking/GameTrackingManager.h"
#include "game/services/tracking/FPSCounter.h"
#include "platform/analytics/AnalyticsService.h"
#include "platform/attribution/AttributionSdk.h"
#include "platform/messaging/Messaging.h"
#include "tests/game/services/TelemetryFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>

namespace {

// Expects one JSON object per line. A broken line throws and fails the test, while a missing file
// gives an empty list that the later comparison of names catches.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

class TelemetryServicesTest : public telemetrytest::TelemetryFixture {
 protected:
  // Belongs to the fixture and not to a world, so its files outlive the change from the first run
  // to the second.
  testsupport::TempFolder folder{"telemetry-run"};
};

TEST_F(TelemetryServicesTest, AHeadlessRunWritesTheFunnelInOrderAndAppliesTheRemoteValues) {
  folder.Create();
  const auto remote = folder.Path() / "remote.json";
  nlohmann::json values;
  // Remote values are strings, so the A/B list is a JSON document dumped to text inside another
  // one. It offers one option to 100 percent of users, which makes the outcome certain.
  values["listABTest"] = nlohmann::json{{"listABTest",
                                         {{{"abName", "weapon"},
                                           {"listOptName", {"rifle"}},
                                           {"listOptData", {"r"}},
                                           {"percentUser", 100},
                                           {"state", "RUN"},
                                           {"include", "all"}}}}}
                             .dump();
  // The rule sends the token "won" when a game_result event carries win equal to "True".
  values["adjust_tracking_config"] =
      R"([{"eventName":"game_result","paramName":"win","paramValue":"True","comparisonMethod":"=","adjustEventToken":"won"}])";
  // The temporary stream closes at the end of the statement, so the file is complete before any
  // service reads it.
  std::ofstream(remote) << values.dump();

  game::TelemetryOptions options;
  options.writableFolder = folder.Path() / "data";
  options.eventsFile = folder.Path() / "events.jsonl";
  options.remoteConfigSource = "file://" + remote.string();
  auto worldOptions = telemetrytest::ContentWorldOptions();
  worldOptions.writableFolder = options.writableFolder;
  // Both runs use the same options, and the store on disk is what carries the fetched values from
  // one world to the next.
  worldOptions.persistentStore = true;

  // The first run fetches and activates; its A/B initialisation comes with the
  // first fetch notice, before the values are active, and reads the shipped list.
  MakeWorld(worldOptions);
  Install(options);
  Simulate(0.5f);
  ASSERT_TRUE(services.firebase->isOnlineConfigInitialized());
  // -1 means the player has no option for this name, as the shipped list does not offer it.
  EXPECT_EQ(services.abTest->GetABTestOption("weapon"), -1);
  world->RaiseApplicationQuit();

  // The next run starts with those values active.
  MakeWorld(worldOptions);
  Install(options);
  auto& gameOptions = world->CreateNode("QB_GameOptions").AddComponent<game::QB_GameOptions>();
  gameOptions.SetRemoteConfig(services.firebase);
  // The hook passes the loaded rules on to analytics. It is set before time advances, so the
  // notice that the values are loaded finds it in place.
  gameOptions.SetRemoteConfigLoadedHook([this](const std::string& rules) {
    services.analytics->OnFirebaseRemoteConfigLoaded(rules);
  });
  Simulate(0.5f);
  // The result is the index of the chosen option, and "rifle" is the only one, at 0.
  EXPECT_EQ(services.abTest->GetABTestOption("weapon"), 0);

  auto& product = *services.tracking->productTracking;
  // With this value game_start and game_result are each followed by a twin ending in "_online", as
  // the expected list shows.
  services.analytics->Globals().connection = "online";
  product.TrackAppNewSession();
  services.tracking->ftueTracking->LogActionPhase();
  product.TrackGameStart("none");
  services.fpsCounter->StartCounting();
  Simulate(1.5f);
  services.fpsCounter->StopCounting(true);
  product.TrackGameResult("25", "2.0", true);

  const auto lines = ReadLines(options.eventsFile);
  std::vector<std::string> names;
  for (const auto& line : lines) names.push_back(line["name"]);
  // "weapon_rifle" comes first because the A/B assignment is logged during start-up, before the
  // calls above.
  EXPECT_EQ(names, (std::vector<std::string>{"weapon_rifle", "app_new_session", "fn_ap", "game_start", "game_start_online",
                                             "gameplay_fps", "game_result", "game_result_online"}));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[6]["params"]["accumulated_count"], "1");
  EXPECT_EQ(lines[5]["params"]["profile_range"], "Unknow");
  EXPECT_TRUE(std::filesystem::exists(options.writableFolder / "analytics.db"));
  EXPECT_EQ(services.host->attribution->DeliveredTokens(), std::vector<std::string>{"won"})
      << "the remote rules reached the attribution filter";

  // Takes the Firebase pointer back from the component before teardown, so that nothing reaches
  // through it while services and world go away.
  gameOptions.SetRemoteConfig(nullptr);
}

// What the funnel logged reaches analytics.db at the save points the game
// calls: the end of a level, going to the background, quitting.
TEST_F(TelemetryServicesTest, PauseQuitAndTheLevelFlushPutTheEventsOnDisk) {
  folder.Create();
  game::TelemetryOptions options;
  options.writableFolder = folder.Path();
  Install(options);
  Steps(5);
  platform::AnalyticsService& analytics = *services.host->analytics;
  // Logs one event, runs the save point and tells whether the queue is empty. Checking that
  // something is pending first keeps an already empty queue from passing as a flush.
  auto flushedBy = [&](const std::function<void()>& savePoint) {
    services.analytics->LogEvent("before_save_point", Corvane::Utils::ANALYTIC_MODULE::FIREBASE);
    EXPECT_GT(analytics.PendingWrites(), 0u);
    savePoint();
    return analytics.PendingWrites() == 0;
  };
  EXPECT_TRUE(flushedBy([&] { EXPECT_TRUE(services.FlushAnalytics()); }));
  // The pause is followed by a step before the queue is checked, while the quit further down must
  // flush without one.
  EXPECT_TRUE(flushedBy([&] {
    world->RaiseApplicationPause(true);
    world->Step();
  }));
  EXPECT_FALSE(flushedBy([&] {
    world->RaiseApplicationPause(false);
    world->Step();
  })) << "coming back is no save point";
  // The event left over from the resume is still waiting here, so quitting has to write two.
  EXPECT_TRUE(flushedBy([&] { world->RaiseApplicationQuit(); }));
}

TEST_F(TelemetryServicesTest, TwoWorldsKeepTheirServicesApart) {
  Install();
  // A different seed in the world and in the options makes the two messaging tokens differ, which
  // is compared below.
  auto other = std::make_unique<engine::World>(telemetrytest::ContentWorldOptions(2));
  game::TelemetryOptions otherOptions;
  otherOptions.seed = 2;
  auto otherServices = game::InstallTelemetryServices(*other, otherOptions);
  Steps(5);
  for (int i = 0; i < 5; ++i) other->Step();
  services.analytics->LogEvent("only_here", Corvane::Utils::ANALYTIC_MODULE::FIREBASE);
  EXPECT_NE(Last("only_here"), nullptr);
  // The empty check comes first, because back() must not be called on an empty list.
  EXPECT_TRUE(otherServices.host->analytics->Events().empty() ||
              otherServices.host->analytics->Events().back().name != "only_here");
  EXPECT_NE(otherServices.host->messaging->Token(), services.host->messaging->Token());
  // Locals are destroyed in reverse order, which would end the services first. The reset ends the
  // second world while its services still exist.
  other.reset();
}

}  // namespace
