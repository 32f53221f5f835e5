#include "game/services/startup/FirebaseManager.h"

#include "game/services/analytics/AnalyticService.h"
#include "platform/attribution/AttributionSdk.h"
#include "platform/messaging/Messaging.h"
#include "tests/game/services/TelemetryFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using platform::ForcedFetch;

// One fetch notice as the listener saw it. Activation and frame are read inside the callback,
// because after the steps the first notice could no longer be told from the second.
struct Notice {
  bool value;
  bool activated;
  int64_t frame;
};

class FirebaseManagerTest : public telemetrytest::TelemetryFixture {
 protected:
  Corvane::Utils::FirebaseManager& Firebase() { return *services.firebase; }

  void Listen() {
    Firebase().onRemoteConfigFetchComplete.Add([this](bool value) {
      notices.push_back({value, Firebase().isOnlineConfigInitialized(), world->GetTime().frameCount});
    });
  }

  // Writes the JSON to the temp folder and returns the path for remoteConfigSource. The stream is
  // a temporary, so the file is flushed and closed at the end of its statement, before the path is
  // handed out.
  std::string RemoteSource(const std::string& json) {
    folder.Create();
    const auto path = folder.Path() / "remote.json";
    std::ofstream(path) << json;
    return path.string();
  }

  std::vector<Notice> notices;
  testsupport::TempFolder folder{"firebase-manager"};
};

struct FetchCase {
  ForcedFetch forced;
  std::vector<bool> values;
  bool activated;
  const char* logLine;
};

// Only a cancelled or faulted fetch reports false, and then just once. A throttled, failed or
// pending fetch still notifies true twice, so a listener that needs activated values has to ask
// isOnlineConfigInitialized as well.
TEST_F(FirebaseManagerTest, EachFetchOutcomeNotifiesAsDocumented) {
  const FetchCase cases[] = {
      {ForcedFetch::None, {true, true}, true, "RemoteConfig Remote data loaded and ready (last fetch time "},
      {ForcedFetch::Throttled, {true, true}, false, "RemoteConfig Fetch throttled until "},
      {ForcedFetch::Failure, {true, true}, false, "RemoteConfig Fetch failed for unknown reason"},
      {ForcedFetch::Pending, {true, true}, false, "RemoteConfig Latest Fetch call still pending."},
      {ForcedFetch::Cancelled, {false}, false, "RemoteConfig Fetch canceled."},
      {ForcedFetch::Faulted, {false}, false, "RemoteConfig Fetch encountered an error."},
  };
  for (const auto& c : cases) {
    MakeWorld(telemetrytest::ContentWorldOptions());
    notices.clear();
    game::TelemetryOptions options;
    options.forcedFetch = c.forced;
    Install(options);
    Listen();
    Steps(10);
    std::vector<bool> values;
    for (const auto& notice : notices) values.push_back(notice.value);
    EXPECT_EQ(values, c.values) << static_cast<int>(c.forced);
    EXPECT_EQ(notices.back().frame, notices.front().frame) << "all in one frame " << static_cast<int>(c.forced);
    EXPECT_EQ(notices.back().activated, c.activated) << static_cast<int>(c.forced);
    EXPECT_FALSE(notices.front().activated) << "the first notice comes before activation";
    EXPECT_TRUE(log->Contains(c.logLine)) << c.logLine;
    // A single notice marks the cancelled and faulted cases, so the size picks the summary line.
    EXPECT_TRUE(log->Contains(c.values.size() == 1 ? "Firebase RemoteConfig Fetch Error"
                                                   : "Firebase RemoteConfig Fetch completed successfully!"));
  }
}

// A failed check raises neither the fetch notice nor the dependency notice, so callers must not
// count on either one arriving. Typed reads still answer, with the caller's fallback.
TEST_F(FirebaseManagerTest, AFailedServiceCheckStartsNothing) {
  game::TelemetryOptions options;
  options.dependencyStatus = platform::DependencyStatus::UnavailablePermission;
  Install(options);
  Listen();
  bool dependencyNotice = false;
  Firebase().onCheckFirebaseDependencyFinish.Add([&](bool) { dependencyNotice = true; });
  Steps(20);
  EXPECT_TRUE(notices.empty());
  EXPECT_FALSE(dependencyNotice);
  EXPECT_FALSE(Firebase().IsFirebaseAnalyticInitSuccess());
  EXPECT_EQ(Firebase().DependencyStatusName(), "UnavailablePermission");
  EXPECT_TRUE(services.host->remoteConfig->Calls().empty()) << "no defaults, no fetch";
  EXPECT_EQ(Firebase().GetIntValueRemoteConfig("delayBetweenInterstitial", -7), -7);
}

TEST_F(FirebaseManagerTest, ModulesComeUpWithTheirLogLinesAndTheDeviceUserId) {
  Install();
  Steps(5);
  for (const char* line : {"Corvane InitializeFirebase", "Firebase Messaging Initialized", "RemoteConfig Fetching data...",
                           "RemoteConfig configured and ready!", "GameInitialManager->SetDefaultValueForRemoteConfig"}) {
    EXPECT_TRUE(log->Contains(line)) << line;
  }
  EXPECT_EQ(services.host->messaging->Topics(), std::vector<std::string>{"VojkPezum"});
  EXPECT_FALSE(Analytics().UserId().empty());
  EXPECT_TRUE(Analytics().IsCollectionEnabled());
}

TEST_F(FirebaseManagerTest, AMessagingFailureIsLoggedAndStartUpGoesOn) {
  Install();
  // Set after Install and still in time, because the subscription happens during the steps below.
  services.host->messaging->Options().failSubscribe = "SERVICE_NOT_AVAILABLE";
  Listen();
  Steps(10);
  EXPECT_TRUE(log->Contains(engine::Severity::Error, "cloud messaging init failed"));
  EXPECT_FALSE(notices.empty());
}

TEST_F(FirebaseManagerTest, UnusableRemoteValuesAreWarnedAboutOnceAndGiveTheFallback) {
  game::TelemetryOptions options;
  options.remoteConfigSource = RemoteSource(
      R"({"delayBetweenInterstitial": -5, "delayBeforeFirstInterstitial": "lots", "maxSessionBetweenInterstitial": 1e308,
          "ratio": 1e308, "enableBossLevel": "maybe", "wide": 4294967297})");
  Install(options);
  Steps(10);
  ASSERT_TRUE(Firebase().isOnlineConfigInitialized());
  log->Clear();
  struct Case {
    const char* key;
    int min;
    int fallback;
    const char* said;
  };
  const Case ranged[] = {
      {"delayBetweenInterstitial", 1, 30, "'-5' is out of range; it must be a whole number from 1 to 86400, using 30"},
      {"delayBeforeFirstInterstitial", 0, 20, "'lots' is not a whole number"},
      {"maxSessionBetweenInterstitial", 0, 3, "is not a whole number"},
  };
  for (const Case& c : ranged) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Firebase().GetIntValueRemoteConfig(c.key, c.fallback, c.min, 86400), c.fallback);
    EXPECT_TRUE(log->Contains(engine::Severity::Warning, c.said));
  }
  EXPECT_FLOAT_EQ(Firebase().GetFloatValueRemoteConfig("ratio", 0.5f), 0.5f);
  EXPECT_TRUE(log->Contains(engine::Severity::Warning, "ratio = '1e+308' is out of range for a float"));
  EXPECT_FALSE(Firebase().GetBoolValueRemoteConfig("enableBossLevel", false));
  EXPECT_TRUE(log->Contains(engine::Severity::Warning, "enableBossLevel = 'maybe' is not true or false"));
  EXPECT_EQ(Firebase().GetIntValueRemoteConfig("wide", -1), 1);
  EXPECT_TRUE(log->Contains(engine::Severity::Warning, "wide = '4294967297' does not fit 32 bits"));

  log->Clear();
  Firebase().GetBoolValueRemoteConfig("enableBossLevel", false);
  EXPECT_FALSE(log->Contains(engine::Severity::Warning, "enableBossLevel")) << "once per key and value";
  Firebase().GetIntValueRemoteConfig("absent", 9);
  EXPECT_FALSE(log->Contains(engine::Severity::Warning, "absent")) << "a key that is not there is no fault";
}

TEST_F(FirebaseManagerTest, TypedReadsUseTheServiceValueAndFallBackOnlyWhenTheReadFails) {
  game::TelemetryOptions options;
  options.remoteConfigSource =
      RemoteSource(R"({"delayBetweenInterstitial": "abc", "wide": 4294967297, "ratio": 0.25, "enableBossLevel": "yes"})");
  Install(options);
  EXPECT_EQ(Firebase().GetIntValueRemoteConfig("delayBeforeFirstInterstitial", -1), -1) << "not ready yet";
  EXPECT_EQ(Firebase().GetStringValueRemoteConfig("listABTest", "fallback"), "fallback");
  Steps(10);
  ASSERT_TRUE(Firebase().isOnlineConfigInitialized());

  EXPECT_EQ(Firebase().GetIntValueRemoteConfig("delayBeforeFirstInterstitial", -1), 20) << "from the shipped defaults";
  EXPECT_EQ(Firebase().GetIntValueRemoteConfig("delayBetweenInterstitial", -1), -1) << "not an integer";
  EXPECT_EQ(Firebase().GetIntValueRemoteConfig("wide", -1), 1) << "narrowed to 32 bits";
  EXPECT_FLOAT_EQ(Firebase().GetFloatValueRemoteConfig("ratio", -1.0f), 0.25f);
  EXPECT_TRUE(Firebase().GetBoolValueRemoteConfig("enableBossLevel", false));
  EXPECT_TRUE(Firebase().GetBoolValueRemoteConfig("enableBonusLevel", false)) << "from the shipped defaults";
  EXPECT_FALSE(Firebase().GetBoolValueRemoteConfig("show_fake_rating", true)) << "from the shipped defaults";
  EXPECT_EQ(Firebase().GetIntValueRemoteConfig("absent", 9), 9);
  EXPECT_EQ(Firebase().GetStringValueRemoteConfig("absent", "fallback"), "") << "an absent key reads as empty text";

  const auto all = nlohmann::json::parse(Firebase().GetAllRemoteValue());
  EXPECT_EQ(all["wide"], "4294967297");
  EXPECT_EQ(all["enableBonusLevel"], "true");
  EXPECT_EQ(all["listABTest"], R"({"listABTest":[]})");
  for (const auto& [key, value] : all.items()) EXPECT_TRUE(value.is_string()) << key;

  Firebase().DisplayAllKeys();
  EXPECT_TRUE(log->Contains("RemoteConfig Current Keys:"));
  EXPECT_TRUE(log->Contains("Firebase Remotes Key:wide"));
}

// One successful fetch calls the subscriber twice, so its handler has to cope with repeats.
TEST_F(FirebaseManagerTest, TheGameOptionsHearEveryFetchThroughTheRemoteConfigSource) {
  Install();
  game::RemoteConfigSource& source = Firebase();
  int heard = 0;
  const int id = source.SubscribeFetchComplete([&](bool) { ++heard; });
  Steps(10);
  EXPECT_EQ(heard, 2);
  source.UnsubscribeFetchComplete(id);
  EXPECT_EQ(nlohmann::json::parse(source.GetAllRemoteValue())["adjust_tracking_config"], "[]");
}

TEST_F(FirebaseManagerTest, APushTokenReachesTheAttributionSdkButNotTheLog) {
  Install();
  Steps(5);
  const std::string token = services.host->messaging->Token();
  EXPECT_EQ(services.host->attribution->PushToken(), token);
  EXPECT_TRUE(log->Contains("Received Registration Token"));
  EXPECT_FALSE(log->Contains(token));
}

TEST_F(FirebaseManagerTest, AReceivedMessageIsLoggedLineByLine) {
  Install();
  Steps(3);
  platform::MessagingMessage message;
  message.from = "/topics/VojkPezum";
  message.link = "https://example.invalid/x";
  message.notification = platform::MessagingNotification{"Hello", "Come back"};
  message.data = {{"reward", "100"}};
  services.host->messaging->InjectMessage(message);
  Steps(1);
  // Each data entry gets its own line, indented by two spaces under the data heading.
  for (const char* line : {"title: Hello", "body: Come back", "from: /topics/VojkPezum", "link: https://example.invalid/x",
                           "data:", "  reward: 100"}) {
    EXPECT_TRUE(log->Contains(line)) << line;
  }
}

}  // namespace
