/*
 * Pins down how rules delivered as JSON decide which logged events send a token to the attribution
 * SDK. The comparison is tested alone as a table of typed values against rule text. The other
 * tests go through the whole chain: the analytics service hands the rule text to the filter, a
 * logged event is counted and matched, and the tokens are read back from the attribution service.
 * The fixture therefore installs the services and lets simulated time pass before a test logs
 * anything.
 */
#include "game/services/analytics/AdjustTrackingFilter.h"

#include "game/services/analytics/AnalyticService.h"
#include "platform/attribution/AttributionSdk.h"
#include "tests/game/services/TelemetryFixture.h"

#include <gtest/gtest.h>

namespace {

using Corvane::Utils::AnalyticValue;
using Corvane::Utils::ANALYTIC_MODULE;
using game::AdjustTrackingFilter;

// One row of the table: the event's typed value on the left, the rule's text on the right, the
// operator text, and whether the pair should match.
struct CompareCase {
  AnalyticValue left;
  const char* right;
  const char* method;
  bool match;
};

TEST(AdjustTrackingFilterCompareTest, TheEventsValueTypeDecidesHowTheRuleIsRead) {
  // The left value's type selects how the right text is parsed, and text that does not parse as
  // that type is no match. An empty operator fails even for equal values. Bools order false before
  // true, so true > "false" holds, while strings compare alphabetically.
  const CompareCase cases[] = {
      {int32_t{3}, "3", "=", true},
      {int32_t{3}, "3", ">=", true},
      {int32_t{4}, "3", ">=", true},
      {int32_t{2}, "3", ">=", false},
      {int32_t{2}, "3", "<=", true},
      {int32_t{3}, "3", "<>", false},
      {int32_t{4}, "3", "<>", true},
      {int32_t{3}, "3.0", "=", false},  // not a 32-bit integer text
      {int32_t{3}, "x", "=", false},
      {int32_t{3}, "3", "", false},
      {3.5f, "3.5", "=", true},
      {3.5f, "3", ">", true},
      {2.25, "2.5", "<", true},
      {true, "True", "=", true},
      {true, "false", ">", true},
      {false, "yes", "=", false},
      {std::string("a"), "b", "<", true},
      {std::string("b"), "a", "<", false},
      {std::string("abc"), "abc", "=", true},
      {int64_t{3}, "3", "=", false},  // 64-bit integers never match
      {std::monostate{}, "", "=", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AdjustTrackingFilter::Compare(c.left, c.right, c.method), c.match)
        << Corvane::Utils::AnalyticValueText(c.left) << " " << c.method << " " << c.right;
  }
}

class AdjustTrackingFilterTest : public telemetrytest::TelemetryFixture {
 protected:
  void SetUp() override {
    Install();
    Simulate(0.2f);  // past the attribution start
  }

  // Tokens in delivery order, which lets a test check the order of rules as well as which ones
  // fired.
  std::vector<std::string> Delivered() { return services.host->attribution->DeliveredTokens(); }
  void Interstitial(ANALYTIC_MODULE module = ANALYTIC_MODULE::FIREBASE) {
    services.analytics->LogEvent("fullads_show", module);
  }
};

TEST_F(AdjustTrackingFilterTest, RulesOnTheStampedCountFireOnTheMatchingInterstitials) {
  // The count is stamped before the rules are read, so the four events carry 1, 2, 3 and 4. Events
  // 1 and 2 fire "every"; event 3 fires "third", "third_on" and "every"; event 4 fires "third_on"
  // and "every". That gives seven tokens, in rule order within an event. A rule value may be JSON
  // text or a number, and an empty or absent paramName matches unconditionally.
  services.analytics->OnFirebaseRemoteConfigLoaded(R"([
    {"eventName":"fullads_show","paramName":"accumulated_count","paramValue":"3","comparisonMethod":"=","adjustEventToken":"third"},
    {"eventName":"fullads_show","paramName":"accumulated_count","paramValue":3,"comparisonMethod":">=","adjustEventToken":"third_on"},
    {"eventName":"fullads_show","paramName":"","adjustEventToken":"every"},
    {"eventName":"videoads_show","adjustEventToken":"never"}
  ])");
  for (int i = 0; i < 4; ++i) Interstitial();
  EXPECT_EQ(Delivered(),
            (std::vector<std::string>{"every", "every", "third", "third_on", "every", "third_on", "every"}));
}

TEST_F(AdjustTrackingFilterTest, AnEventWithoutDestinationIsStillFiltered) {
  services.analytics->OnFirebaseRemoteConfigLoaded(R"([{"eventName":"fullads_show","adjustEventToken":"tok"}])");
  Interstitial(ANALYTIC_MODULE::APPSFLYER);
  EXPECT_EQ(Delivered(), std::vector<std::string>{"tok"});
  EXPECT_EQ(Last("fullads_show"), nullptr);
  EXPECT_EQ(services.analytics->userAnalyticsData.accumulatedCountDics["fullads_show"], 1);
}

TEST_F(AdjustTrackingFilterTest, ReinitialisingReplacesRulesAndBadTextLeavesNone) {
  auto& filter = *services.trackingFilter;
  // Two rules for the same event are kept side by side in text order, so the second one is found
  // at index 1.
  filter.Initialize(R"([{"eventName":"a","adjustEventToken":"1"},{"eventName":"a","adjustEventToken":"2"},{"eventName":"b"}])");
  ASSERT_EQ(filter.m_configDict["a"].size(), 2u);
  EXPECT_EQ(filter.m_configDict["a"][1].adjustEventToken, "2");
  filter.Initialize(R"([{"eventName":"c","adjustEventToken":"3"}])");
  EXPECT_EQ(filter.m_configDict.count("a"), 0u);
  // An empty text, broken JSON and a JSON object where an array is expected all end with no rules.
  // The first of them also has to drop the rule for "c" left by the call before the loop.
  for (const char* bad : {"", "{not json", R"({"eventName":"a"})"}) {
    filter.Initialize(bad);
    EXPECT_TRUE(filter.m_configDict.empty()) << bad;
  }
}

TEST_F(AdjustTrackingFilterTest, AMissingParameterOrAnUnreadableRuleValueNeverMatches) {
  // The first rule asks for a parameter the event does not carry. The second compares the integer
  // count 1 with "many", which cannot be read as an integer, so even ">" fails.
  services.analytics->OnFirebaseRemoteConfigLoaded(R"([
    {"eventName":"fullads_show","paramName":"placement","paramValue":"x","comparisonMethod":"=","adjustEventToken":"absent"},
    {"eventName":"fullads_show","paramName":"accumulated_count","paramValue":"many","comparisonMethod":">","adjustEventToken":"bad"}
  ])");
  Interstitial();
  EXPECT_TRUE(Delivered().empty());
}

TEST_F(AdjustTrackingFilterTest, APushTokenReachesTheAttributionSdk) {
  services.analytics->OnPushNotificationTokenRefresh("push-token");
  EXPECT_EQ(services.host->attribution->PushToken(), "push-token");
}

}  // namespace
