/*
 * Checks the start-up that reads the build settings, starts ads and attribution a moment later,
 * and passes fetch notices on to the A/B tests and the ad configuration. The two paths are
 * independent: missing settings stop ads and attribution but not the ad configuration, and a
 * failed service check does the reverse. Settings are swapped after Install but before the first
 * step, because that step already judges them.
 */
#include "game/services/startup/GameInitialManager.h"

#include "game/services/abtest/ABTestManager.h"
#include "platform/attribution/AttributionSdk.h"
#include "tests/game/services/TelemetryFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

class GameInitialManagerTest : public telemetrytest::TelemetryFixture {
 protected:
  // Installs with the ad hooks counted; `settings` replaces the shipped file
  // (nothing: no file at all).
  void Start(std::optional<std::optional<std::string>> settings = std::nullopt, game::TelemetryOptions options = {}) {
    options.initializeAds = [this] { ++adsInitialised; };
    options.initAdsConfig = [this] { ++adsConfigured; };
    Install(options);
    // The outer optional says whether to replace the settings, the inner one what with: nullopt
    // keeps the shipped file, while an empty optional string removes it.
    if (settings) services.gameInitial->settingJson = *settings;
  }
  platform::AttributionSdk& Attribution() { return *services.host->attribution; }

  int adsInitialised = 0;
  int adsConfigured = 0;
};

TEST_F(GameInitialManagerTest, TheShippedSettingsStartAdsAndAttributionATenthOfASecondIn) {
  Start();
  Steps(1);
  EXPECT_TRUE(services.gameInitial->isInitial) << "set in the first frame";
  ASSERT_TRUE(services.gameInitial->InitSettingData());
  // This stops about 0.05 s after the first step and the next call about 0.15 s after it, so the
  // 0.1 s delay ends between the two checks.
  Simulate(0.05f);
  EXPECT_EQ(adsInitialised, 0);
  Simulate(0.1f);
  EXPECT_EQ(adsInitialised, 1);
  EXPECT_TRUE(Attribution().IsStarted());
  EXPECT_TRUE(log->Contains(engine::Severity::Warning, "GameInitialManager->GameInitialManager:InitialService"));
  EXPECT_TRUE(log->Contains("GameInitialManager->Finish Initilal all third party services"));
}

TEST_F(GameInitialManagerTest, WithoutASettingsFileNoAdOrAttributionStarts) {
  Start(std::optional<std::string>{});
  Steps(1);
  EXPECT_TRUE(services.gameInitial->isInitial);
  EXPECT_TRUE(services.gameInitial->errorConfig);
  const char* error =
      "GameInitialManager->Lum Cannot Initial any Service dueto Error setting Json, please drag "
      "BuildGame/BuildSetting.json to GameInitialManager->settingJson";
  // The error flag is set after one frame, but the warning is written only later, around the time
  // the delayed start is due.
  EXPECT_FALSE(log->Contains(error));
  Simulate(0.2f);
  EXPECT_TRUE(log->Contains(engine::Severity::Warning, error));
  EXPECT_EQ(adsInitialised, 0);
  EXPECT_FALSE(Attribution().IsStarted());
  EXPECT_GE(adsConfigured, 1) << "remote config does not depend on the settings";
}

struct SettingsCase {
  const char* json;
  bool started;
  const char* token;
  const char* environment;
  bool logs;
};

// An empty object is valid and starts attribution in the sandbox. Token and environment are
// compared only for rows that start, so those columns go unchecked where enable_adjust is false.
TEST_F(GameInitialManagerTest, TheSettingsDecideTheAttributionStart) {
  const SettingsCase cases[] = {
      {"{}", true, "", "sandbox", true},
      {R"({"adjust_token":"abc","enable_adjust_production_env":true})", true, "abc", "production", true},
      {R"({"enable_adjust":false})", false, "", "sandbox", true},
      {R"({"enable_log_analytics":false,"adjust_token":"q"})", true, "q", "sandbox", false},
  };
  for (const auto& c : cases) {
    MakeWorld(telemetrytest::ContentWorldOptions());
    // The counter belongs to the fixture and survives the new world, so each case clears it.
    adsInitialised = 0;
    Start(std::optional<std::string>(c.json));
    Simulate(0.2f);
    EXPECT_EQ(adsInitialised, 1) << c.json;
    EXPECT_EQ(Attribution().IsStarted(), c.started) << c.json;
    if (c.started) {
      EXPECT_EQ(Attribution().Config().appToken, c.token) << c.json;
      EXPECT_EQ(Attribution().Config().environment, c.environment) << c.json;
      EXPECT_FALSE(Attribution().Config().sendInBackground);
      EXPECT_FALSE(Attribution().Config().eventBufferingEnabled);
      EXPECT_TRUE(Attribution().Config().launchDeferredDeeplink);
    }
    EXPECT_EQ(log->Contains("GameInitialManager->GameInitialManager:InitialService"), c.logs) << c.json;
  }
}

// Covers text that is cut off and text that parses but isn't an object. A JSON null is an error
// too, unlike the empty object, which selects the defaults.
TEST_F(GameInitialManagerTest, UnreadableSettingsAreAnError) {
  for (const char* bad : {"{\"enable_adjust\":", "[1]", "null"}) {
    MakeWorld(telemetrytest::ContentWorldOptions());
    adsInitialised = 0;
    Start(std::optional<std::string>(bad));
    Simulate(0.2f);
    EXPECT_TRUE(services.gameInitial->errorConfig) << bad;
    EXPECT_TRUE(log->Contains(engine::Severity::Error, "Lum GameInitialManager Exception:")) << bad;
    EXPECT_EQ(adsInitialised, 0) << bad;
  }
}

TEST_F(GameInitialManagerTest, EveryFetchNoticeInitialisesTheABTestsInTheUSAndTheAdConfig) {
  Start();
  Steps(10);
  EXPECT_EQ(adsConfigured, 2) << "a successful fetch notifies twice";
  ASSERT_NE(services.abTest, nullptr);
  EXPECT_TRUE(services.abTest->init);
  EXPECT_EQ(services.abTest->countryCode, "US");
}

// Ads start from the settings alone, while the ad configuration and the A/B tests wait for a fetch
// notice, which doesn't come here.
TEST_F(GameInitialManagerTest, AFailedServiceCheckNeverInitialisesTheABTests) {
  game::TelemetryOptions options;
  options.dependencyStatus = platform::DependencyStatus::UnavailableOther;
  Start(std::nullopt, options);
  Simulate(1.0f);
  EXPECT_EQ(adsInitialised, 1);
  EXPECT_EQ(adsConfigured, 0);
  EXPECT_FALSE(services.abTest->init);
}

}  // namespace
