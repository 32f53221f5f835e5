/*
 * Runs the cross-promotion helper against a simulated house-ads plugin. Initialize fetches the
 * advertising id, builds one activation text from app, device and address data, and starts the ads
 * provider; shows then report back through completions. The plugin works in real time and needs a
 * component in the world to update it each frame, so its answers arrive only after steps. Because
 * world components hold plain pointers to the plugin, the world must be destroyed before it.
 */
#include "game/services/crosspromo/InHouseCrossPromotionHelper.h"

#include "engine/core/Component.h"
#include "game/services/crosspromo/InHouseCrossPromotionAndroid.h"
#include "platform/houseads/HouseAdsPlugin.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace {

using Diroder::CrossPromotion::InHouseCrossPromotionHelper;

// Drives the plugin from the world's frame loop. It does not own the plugin, and Update uses the
// pointer unchecked, so the pointer must be set before the first frame.
class PluginPump : public engine::Component {
 public:
  platform::HouseAdsPlugin* plugin = nullptr;

 protected:
  void Update() override { plugin->Update(GetWorld().GetTime().realtimeSinceStartup); }
};

class CrossPromotionTest : public testsupport::WorldFixture {
 protected:
  // Creates the plugin and a helper wired to it, but leaves Initialize to the test. Watch time is
  // fixed at 2 seconds whatever the options say. A nullopt address stands for a device without an
  // IPv4 address.
  void Build(platform::HouseAdsPluginOptions options = {}, std::optional<std::string> address = "192.168.1.20") {
    options.watchTime = 2.0f;
    plugin = std::make_unique<platform::HouseAdsPlugin>(options);
    world->CreateNode("Pump").AddComponent<PluginPump>().plugin = plugin.get();
    helper = &world->CreateNode("Promo").AddComponent<InHouseCrossPromotionHelper>();
    helper->androidSecretKey = "android-secret-5678";
    helper->iosSecretKey = "ios-secret-0000";
    platform::DeviceIdentity device;
    device.deviceModel = "x86_64";
    device.deviceName = "desk";
    device.operatingSystem = "Linux 6.1";
    helper->SetDeviceIdentity(device);
    // The address is captured by copy because the lookup runs after Build has returned and its
    // parameter is gone.
    helper->SetLocalAddressLookup([address] { return address; });
    helper->SetPlugin(plugin.get());
  }

  // The pump and the helper point at the plugin, so the world holding them goes first.
  void TearDown() override {
    world.reset();
    plugin.reset();
  }

  // Matches the start of a recorded call, so a test can leave out the arguments.
  bool Called(const std::string& prefix) const {
    return std::any_of(plugin->Calls().begin(), plugin->Calls().end(),
                       [&prefix](const std::string& call) { return call.rfind(prefix, 0) == 0; });
  }

  std::unique_ptr<platform::HouseAdsPlugin> plugin;
  InHouseCrossPromotionHelper* helper = nullptr;
};

TEST_F(CrossPromotionTest, InitializeActivatesWithTheDeviceTextAndStartsTheProvider) {
  Build();
  helper->Initialize();
  // The advertising id arrives in a later frame, so nothing may be activated straight after
  // Initialize.
  EXPECT_FALSE(plugin->LastActivation().has_value()) << "waits for the advertising id";
  Steps(2);
  ASSERT_TRUE(plugin->LastActivation().has_value());
  // The fields are joined by semicolons in a fixed order, starting with the advertising id; the
  // text ends with empty fields after the address. The key stands here in full, while the recorded
  // InitialAds call shows just its last four characters.
  EXPECT_EQ(*plugin->LastActivation(),
            "house-ads-device-0001;com.marchfire.game;1.0.0;March Fire;android-secret-5678;True;x86_64;desk;Desktop;"
            "Linux 6.1;English;192.168.1.20;;;");
  EXPECT_EQ(helper->GetAdsId(), "house-ads-device-0001");
  EXPECT_EQ(plugin->AdsId(), "house-ads-device-0001");
  EXPECT_TRUE(Called("InitialAds(***************5678)"));
  EXPECT_TRUE(helper->IsAdsProviderInitialized("Crosspromotion"));
  auto* android = dynamic_cast<Diroder::CrossPromotion::InHouseCrossPromotionAndroid*>(helper->GetAdsProvider("Crosspromotion"));
  ASSERT_NE(android, nullptr);
  EXPECT_TRUE(android->IsInitialized());
  EXPECT_FALSE(log.Contains("android-secret")) << "the activation text is never logged";
  EXPECT_TRUE(log.Contains("[CrossPromotion: ] callback from Android Cpro_loaded"));
}

TEST_F(CrossPromotionTest, ActivationStopsWithoutAnIdOrAnAddress) {
  struct Case {
    const char* name;
    std::string advertisingId;
    std::optional<std::string> address;
    bool logsAddressError;
  };
  // Either missing piece stops activation before InitialAds is called. Only the missing address is
  // reported with this error; an empty advertising id does not log it.
  for (const Case& c : {Case{"no advertising id", "", "10.0.0.2", false},
                        Case{"no IPv4 address", "id-1", std::nullopt, true}}) {
    // A fresh world per case also destroys the previous pump and helper before Build replaces the
    // plugin they point to. The new world has its own log, so a capture is added to it here.
    world = std::make_unique<engine::World>(testsupport::QuietWorldOptions());
    engine::LogCapture& capture = world->GetLog().AddCapture();
    platform::HouseAdsPluginOptions options;
    options.advertisingId = c.advertisingId;
    Build(options, c.address);
    helper->Initialize();
    Steps(3);
    EXPECT_FALSE(plugin->LastActivation().has_value()) << c.name;
    EXPECT_FALSE(Called("InitialAds")) << c.name;
    EXPECT_EQ(capture.Contains(engine::Severity::Error, "No network adapters with an IPv4 address in the system!"),
              c.logsAddressError)
        << c.name;
  }
}

TEST_F(CrossPromotionTest, CompletionsRunOnceWithWhetherTheAdPlayed) {
  struct Case {
    const char* name;
    bool failShow;
    int kind;  // 0 interstitial, 1 rewarded
    bool expected;
  };
  for (const Case& c : {Case{"interstitial played", false, 0, true}, Case{"rewarded played", false, 1, true},
                        Case{"interstitial failed", true, 0, false}, Case{"rewarded failed", true, 1, false}}) {
    world = std::make_unique<engine::World>(testsupport::QuietWorldOptions());
    engine::LogCapture& capture = world->GetLog().AddCapture();
    platform::HouseAdsPluginOptions options;
    options.failShow = c.failShow;
    Build(options);
    helper->Initialize();
    Steps(3);
    int inits = 0;
    // Both hooks raise the same counter. The expected 1 therefore means that a single hook ran,
    // once, for the kind of ad shown, and that it ran even when the show failed.
    helper->OnIntertitialInitEvent = [&inits] { ++inits; };
    helper->OnRewardVideoInitEvent = [&inits] { ++inits; };
    std::vector<bool> results;
    auto completion = [&results](bool completed) { results.push_back(completed); };
    if (c.kind == 0) {
      helper->ShowIntertitialAds(completion);
    } else {
      helper->ShowRewardVideoAds(completion);
    }
    // Three seconds outlast the 2-second watch time set in Build, so an ad that plays has finished
    // by now.
    Simulate(3.0f);
    // Comparing the whole list checks the number of calls together with the value: a completion
    // that ran twice would leave two entries.
    EXPECT_EQ(results, std::vector<bool>{c.expected}) << c.name;
    EXPECT_EQ(inits, 1) << c.name;
    EXPECT_EQ(capture.Contains(engine::Severity::Error, "ad request failed to load: "), c.failShow) << c.name;
  }
}

TEST_F(CrossPromotionTest, ShowsCallThePluginAndBannerIsPassedThrough) {
  Build();
  helper->Initialize();
  Steps(2);
  // An empty completion is passed, so the show has to work without a callback. The plugin's answer
  // needs one more frame before it is in the log.
  helper->ShowRewardBannerAds({});
  Steps(1);
  EXPECT_TRUE(Called("ShowBannerAds()"));
  EXPECT_TRUE(log.Contains("[CrossPromotion: ] show banner ads "));
  EXPECT_TRUE(log.Contains("[CrossPromotion: ] callback from Android bannerads_show"));
}

TEST_F(CrossPromotionTest, SecretKeyFollowsThePlatform) {
  Build();
  EXPECT_EQ(helper->GetSecretKey(), "android-secret-5678");
  // The key is chosen at each call, so changing the flag after set-up takes effect at once.
  helper->runningOnIOS = true;
  EXPECT_EQ(helper->GetSecretKey(), "ios-secret-0000");
}

}  // namespace
