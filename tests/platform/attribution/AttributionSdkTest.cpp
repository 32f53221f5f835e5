/*
 * Checks that an attribution SDK keeps events sent before the start on record without delivering
 * them, and logs the environment but not the app token.
 */
#include "platform/attribution/AttributionSdk.h"

#include "engine/log/LogCapture.h"
#include "engine/log/Logger.h"
#include "tests/support/QuietLogger.h"

#include <gtest/gtest.h>

namespace {

TEST(AttributionSdkTest, EventsBeforeTheStartAreDroppedAndTheTokenNeverReachesTheLog) {
  engine::Logger log(testsupport::QuietLoggerOptions());
  auto& capture = log.AddCapture();
  platform::AttributionSdk sdk(&log);
  sdk.TrackEvent("early");
  platform::AttributionConfig config;
  config.appToken = "secret-app-token";
  config.environment = "production";
  sdk.Start(config);
  // An empty configuration would wipe the token if it replaced the first one. The call still
  // counts, so StartCount reaches 2 while the settings stay as they were.
  sdk.Start(platform::AttributionConfig{});
  sdk.TrackEvent("abc123");

  EXPECT_EQ(sdk.StartCount(), 2);
  EXPECT_EQ(sdk.Config().appToken, "secret-app-token") << "the second start is ignored";
  EXPECT_EQ(sdk.DeliveredTokens(), std::vector<std::string>{"abc123"});
  ASSERT_EQ(sdk.TrackedEvents().size(), 2u);
  EXPECT_FALSE(sdk.TrackedEvents()[0].delivered);
  EXPECT_TRUE(capture.Contains("production"));
  EXPECT_FALSE(capture.Contains("secret-app-token"));
}

}  // namespace
