#include "game/services/analytics/AnalyticService.h"

#include "game/services/analytics/AdjustTrackingFilter.h"
#include "game/services/startup/FirebaseManager.h"
#include "platform/analytics/EngineAnalytics.h"
#include "platform/attribution/AttributionSdk.h"
#include "tests/game/services/TelemetryFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using Corvane::Utils::AnalyticParams;
using Corvane::Utils::AnalyticService;
using Corvane::Utils::ANALYTIC_MODULE;
using platform::AnalyticsValue;

class AnalyticServiceTest : public telemetrytest::TelemetryFixture {
 protected:
  // Installs the services and runs five frames so that Firebase initialisation can finish.
  // ASSERT_TRUE requires a void function, and its failure returns from this helper alone; the test
  // body still continues.
  void StartUp(game::TelemetryOptions options = {}) {
    Install(std::move(options));
    Steps(5);
    ASSERT_TRUE(services.firebase->IsFirebaseAnalyticInitSuccess());
  }
  AnalyticService& Hub() { return *services.analytics; }
};

TEST_F(AnalyticServiceTest, NamesAndKeysAreCleanedAndValuesTyped) {
  StartUp();
  services.firebase->LogEvent("level start-2", AnalyticParams{{"my key", int32_t{5}},
                                                              {"wide", int64_t{5}},
                                                              {"ratio", 1.5f},
                                                              {"precise", 0.1f},
                                                              {"flag", true},
                                                              {"off", false},
                                                              {"label", "a-b c"},
                                                              {"location", ""},
                                                              {"gone", std::monostate{}}});
  const auto* event = Last("level_start_2");
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(Keys(*event), (std::vector<std::string>{"my_key", "wide", "ratio", "precise", "flag", "off", "label"}))
      << "empty values (no value, empty text) are not sent";
  EXPECT_EQ(*Param(*event, "my_key"), AnalyticsValue(std::string("5")));
  EXPECT_EQ(*Param(*event, "wide"), AnalyticsValue(int64_t{5}));
  EXPECT_EQ(*Param(*event, "ratio"), AnalyticsValue(1.5));
  EXPECT_EQ(*Param(*event, "precise"), AnalyticsValue(static_cast<double>(0.1f))) << "widened exactly";
  EXPECT_EQ(*Param(*event, "flag"), AnalyticsValue(std::string("True")));
  EXPECT_EQ(*Param(*event, "off"), AnalyticsValue(std::string("False")));
  EXPECT_EQ(*Param(*event, "label"), AnalyticsValue(std::string("a-b c"))) << "values are not cleaned";
}

TEST_F(AnalyticServiceTest, AnEmptySetSendsNoParametersAndAServiceErrorIsLogged) {
  StartUp();
  services.firebase->LogEvent("plain", AnalyticParams{});
  ASSERT_NE(Last("plain"), nullptr);
  EXPECT_TRUE(Last("plain")->parameters.empty());

  // The failure is switched on only after the first event has gone through. The service's error
  // must end up in the log and not escape from LogEvent.
  Analytics().Options().failLogEvent = "offline";
  services.firebase->LogEvent("lost");
  EXPECT_TRUE(log->Contains(engine::Severity::Error, "Firebase LogEvent Exception:offline"));
}

TEST_F(AnalyticServiceTest, EveryEventIsStampedWithItsOwnRunningCount) {
  StartUp();
  // The caller's own accumulated_count of 99 is a decoy: the hub replaces it with the real count.
  // The entry starts out first in the set and is last afterwards, so the stamp goes to the end and
  // does not keep the old position.
  AnalyticParams mine{{"accumulated_count", int32_t{99}}, {"placement", "EndGame"}};
  Hub().LogEvent("fullads_show", mine, ANALYTIC_MODULE::FIREBASE);
  Hub().LogEvent("fullads_show", ANALYTIC_MODULE::FIREBASE);
  Hub().LogEvent("videoads_show", ANALYTIC_MODULE::FIREBASE);

  EXPECT_EQ(*mine.Find("accumulated_count"), Corvane::Utils::AnalyticValue(int32_t{1})) << "changed in place";
  EXPECT_EQ(mine.Entries().back().first, "accumulated_count");
  // The second "fullads_show" carries 2 and the first "videoads_show" carries 1, since counts are
  // kept per event name. They arrive as text because the stamp is an int32.
  EXPECT_EQ(*Param(*Last("fullads_show"), "accumulated_count"), AnalyticsValue(std::string("2")));
  EXPECT_EQ(*Param(*Last("videoads_show"), "accumulated_count"), AnalyticsValue(std::string("1")));
}

TEST_F(AnalyticServiceTest, CountsSurviveAPauseAndARestart) {
  testsupport::TempFolder folder("analytic-counts");
  auto options = telemetrytest::ContentWorldOptions();
  options.writableFolder = folder.Create();
  options.persistentStore = true;
  MakeWorld(options);
  StartUp();
  Hub().LogEvent("fullads_show", ANALYTIC_MODULE::FIREBASE);
  Hub().LogEvent("fullads_show", ANALYTIC_MODULE::FIREBASE);
  world->RaiseApplicationPause(true);
  world->Step();
  Hub().LogEvent("after_pause", ANALYTIC_MODULE::FIREBASE);  // lost with the process

  MakeWorld(options);
  StartUp();
  Hub().LogEvent("fullads_show", ANALYTIC_MODULE::FIREBASE);
  Hub().LogEvent("after_pause", ANALYTIC_MODULE::FIREBASE);
  EXPECT_EQ(*Param(*Last("fullads_show"), "accumulated_count"), AnalyticsValue(std::string("3")));
  EXPECT_EQ(*Param(*Last("after_pause"), "accumulated_count"), AnalyticsValue(std::string("1")));
}

TEST_F(AnalyticServiceTest, TheModuleDecidesWhereAnEventGoes) {
  StartUp();
  // Expected destinations for one module number: the engine's analytics and the Firebase service.
  struct Route {
    int module;
    bool engine;
    bool service;
  };
  // Modules 3 and 9 reach neither sink, and 42, far outside the run from 0 to 14, goes to both
  // just as 0 does. A change to the hub's routing has to be matched here row by row.
  const Route routes[] = {{0, true, true},   {1, true, false},  {2, false, true},  {3, false, false},
                          {4, true, true},   {5, false, true},  {6, true, true},   {7, true, true},
                          {8, true, false},  {9, false, false}, {10, true, true},  {11, true, false},
                          {12, true, true},  {13, true, true},  {14, false, true}, {42, true, true}};
  auto& engineSink = *services.host->engineAnalytics;
  for (const auto& route : routes) {
    // Both sinks keep their events for the whole loop, so each row compares sizes before and after
    // its own event.
    const size_t engineBefore = engineSink.Events().size();
    const size_t serviceBefore = Analytics().Events().size();
    Hub().LogEvent("routed event", static_cast<ANALYTIC_MODULE>(route.module));
    EXPECT_EQ(engineSink.Events().size() - engineBefore, route.engine ? 1u : 0u) << route.module;
    EXPECT_EQ(Analytics().Events().size() - serviceBefore, route.service ? 1u : 0u) << route.module;
  }
  EXPECT_EQ(engineSink.Events().back().name, "routed event") << "the engine gets the name as given";
  EXPECT_EQ(Analytics().Events().back().name, "routed_event");
  // The table has 16 rows, hence 16. The count is kept under the name as given, with its space,
  // not under the cleaned "routed_event".
  EXPECT_EQ(Hub().userAnalyticsData.accumulatedCountDics["routed event"], 16) << "every event counts, routed or not";
}

TEST_F(AnalyticServiceTest, WithoutAnalyticsEventsStillCountAndPrintButGoNowhere) {
  game::TelemetryOptions options;
  // With this status Firebase never becomes ready, so the test calls Install itself; the assertion
  // in StartUp would fail.
  options.dependencyStatus = platform::DependencyStatus::UnavailableMissing;
  Install(options);
  Steps(5);
  Hub().LogEvent("fullads_show", ANALYTIC_MODULE::FIREBASE);
  EXPECT_TRUE(Analytics().Events().empty());
  EXPECT_EQ(Hub().userAnalyticsData.accumulatedCountDics["fullads_show"], 1);
  EXPECT_TRUE(log->Contains("Event name:    fullads_show"));
  EXPECT_TRUE(log->Contains(engine::Severity::Error, "Could not resolve all Firebase dependencies: UnavailableMissing"));
}

TEST_F(AnalyticServiceTest, SwitchedOffAnalyticsDropsEventsUncounted) {
  StartUp();
  // The switch is tested before the counting step, unlike the missing-Firebase case above, where
  // the event is still counted.
  Hub().isEnableAnalytics = false;
  Hub().LogEvent("fullads_show", ANALYTIC_MODULE::FIREBASE);
  EXPECT_EQ(Last("fullads_show"), nullptr);
  EXPECT_EQ(Hub().userAnalyticsData.accumulatedCountDics.count("fullads_show"), 0u);
}

TEST_F(AnalyticServiceTest, ThePrintedDumpPadsKeysAndValues) {
  AnalyticParams parameters{{"level", int32_t{3}}, {"empty", std::monostate{}}};
  // Keys are padded to 40 characters and values to 60: "level" is 5 + 35, "3" is 1 + 59 and "null"
  // is 4 + 56. An empty value is printed as null, and a null parameter pointer gives the bare word
  // "empty".
  const std::string expected = std::string("{\n") + "    { level" + std::string(35, ' ') + ",  3" + std::string(59, ' ') +
                               " },\n" + "    { empty" + std::string(35, ' ') + ",  null" + std::string(56, ' ') +
                               " },\n}";
  EXPECT_EQ(AnalyticService::ParameterDump(&parameters), expected);
  EXPECT_EQ(AnalyticService::ParameterDump(nullptr), "empty");

  StartUp();
  Hub().LogEvent("shown", ANALYTIC_MODULE::FIREBASE);
  EXPECT_TRUE(log->Contains("==========  Event name:    shown  ==========\n{\n    { accumulated_count"));
  // Without clearing, the lines printed for "shown" would still satisfy the search for "Event
  // name:" and the last check would fail.
  log->Clear();
  Hub().isShowDebugLog = false;
  Hub().LogEvent("quiet", ANALYTIC_MODULE::FIREBASE);
  EXPECT_FALSE(log->Contains("Event name:"));
}

TEST_F(AnalyticServiceTest, UserPropertiesGoThroughTheManagerAndNeedKeyAndValue) {
  StartUp();
  // The pair with an empty value is refused and logged as an error, while the valid pair in the
  // same call is still sent.
  Hub().SetUserProperties({{"country", "US"}, {"empty", ""}});
  EXPECT_EQ(Analytics().UserProperties().at("country"), "US");
  EXPECT_EQ(Analytics().UserProperties().count("empty"), 0u);
  EXPECT_TRUE(log->Contains(engine::Severity::Error, "Firebase SetUserProperty Key or Value null!"));
}

TEST_F(AnalyticServiceTest, WithoutAFilterRulesAndPushTokensAreIgnored) {
  StartUp();
  // The filter object itself lives on in services, which lets the test look into it afterwards.
  // With the hub's pointer null, the rules, the push token and the event must each pass by without
  // reaching the filter or the attribution SDK.
  Hub().m_adjustEventFilter = nullptr;
  Hub().OnFirebaseRemoteConfigLoaded(R"([{"eventName":"e","adjustEventToken":"tok"}])");
  Hub().OnPushNotificationTokenRefresh("push");
  Hub().LogEvent("e", ANALYTIC_MODULE::FIREBASE);
  EXPECT_TRUE(services.trackingFilter->m_configDict.empty());
  EXPECT_TRUE(services.host->attribution->TrackedEvents().empty());
  EXPECT_NE(services.host->attribution->PushToken(), "push");
}

}  // namespace
