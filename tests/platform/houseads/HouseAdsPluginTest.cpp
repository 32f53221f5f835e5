/*
 * Drives a house ads plugin the way its host does: CallStatic with a method name starts something,
 * Update moves time on, and the results come back as text through sendMessage. Initialising has to
 * be followed by an Update before shows can work. Failures of a known method arrive as error
 * texts, while an unknown method name throws at once.
 */
#include "platform/houseads/HouseAdsPlugin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::HouseAdsPlugin;
using platform::HouseAdsPluginOptions;

TEST(HouseAdsPluginTest, ShowsAnswerWithTheirTextCallbacks) {
  struct Case {
    const char* method;
    bool failShow;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases{
      {"ShowIntertitialAds", false, {"fullads_init", "fullads_show", "fullads_end", "fullads_close"}},
      {"ShowRewardAds", false, {"videoads_init", "videoads_show", "videoads_end", "videoads_close"}},
      {"ShowBannerAds", false, {"bannerads_show"}},
      {"ShowRewardAds", true, {"videoads_init", "videoads_error: no fill"}},
      {"ShowIntertitialAds", true, {"fullads_init", "fullads_error: no fill"}},
  };
  for (const Case& c : cases) {
    HouseAdsPluginOptions options;
    options.failShow = c.failShow;
    options.watchTime = 3.0f;
    HouseAdsPlugin plugin(options);
    std::vector<std::string> texts;
    plugin.sendMessage = [&texts](const std::string& text) { texts.push_back(text); };
    // Initialisation completes in the Update that follows, and its own texts are cleared so that
    // the expected lists hold nothing but the show's callbacks.
    plugin.CallStatic("InitialAds", "key");
    plugin.Update(0.0);
    texts.clear();
    plugin.CallStatic(c.method);
    // The two updates sit on either side of the three-second watch time, so an ad that has to be
    // watched is over by the second one. A banner has no end or close callback to wait for.
    plugin.Update(2.9);
    plugin.Update(3.0);
    EXPECT_EQ(texts, c.expected) << c.method << " fail=" << c.failShow;
  }
}

TEST(HouseAdsPluginTest, InitAnswersLoadedOrInitFail) {
  for (const bool fail : {false, true}) {
    HouseAdsPluginOptions options;
    options.failInit = fail;
    HouseAdsPlugin plugin(options);
    std::vector<std::string> texts;
    plugin.sendMessage = [&texts](const std::string& text) { texts.push_back(text); };
    plugin.CallStatic("InitialAds", "my-secret-key");
    plugin.Update(0.0);
    const std::vector<std::string> expected =
        fail ? std::vector<std::string>{"Cpro_init_fail"} : std::vector<std::string>{"Cpro_Request", "Cpro_loaded"};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(plugin.IsInitialised(), !fail);
    // The recorded call hides the key except for its last four characters: "my-secret-key" has 13,
    // so nine stars are followed by "-key".
    EXPECT_EQ(plugin.Calls().back(), "InitialAds(*********-key)");
  }
}

TEST(HouseAdsPluginTest, UnknownMethodsThrowAndShowsBeforeInitFail) {
  HouseAdsPlugin plugin;
  EXPECT_THROW(plugin.CallStatic("Nope"), platform::HouseAdsPluginError);
  std::vector<std::string> texts;
  plugin.sendMessage = [&texts](const std::string& text) { texts.push_back(text); };
  // The call itself doesn't throw; the refusal is delivered as an error text, with no init text
  // before it.
  plugin.CallStatic("ShowRewardAds");
  plugin.Update(10.0);
  EXPECT_EQ(texts, std::vector<std::string>{"videoads_error: not initialised"});
}

TEST(HouseAdsPluginTest, AdvertisingIdIsAnsweredFromUpdate) {
  HouseAdsPluginOptions options;
  options.advertisingId = "ad-id-7";
  HouseAdsPlugin plugin(options);
  std::string answer = "none";
  plugin.RequestAdvertisingId([&answer](const std::string& id) { answer = id; });
  // The callback must not run inside the request, so the old value is still there until Update.
  EXPECT_EQ(answer, "none");
  plugin.Update(0.0);
  EXPECT_EQ(answer, "ad-id-7");
}

}  // namespace
