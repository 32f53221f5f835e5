/*
 * Tests the choice between HD and SD graphics and the screen size that goes with it. The scaling
 * rule is a plain function and is checked with a table. The other tests run SettingEffect on a
 * 1080 x 2340 screen with a replaced hardware reader and a resolution setter that only records its
 * arguments, then read the stored option and the log.
 */
#include "game/util/CheckScreenAPI.h"

#include "engine/storage/KeyValueStore.h"
#include "tests/game/services/TelemetryFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using game::CheckScreenAPI;

TEST(CheckScreenResolutionTest, WideScreensScaleToTheMaximumWidth) {
  struct Case {
    int width, height, maxWidth, defaultHeight;
    std::optional<std::pair<int, int>> result;
  };
  // A screen wider than the maximum is scaled to that width in proportion: 2340 * 720 / 1080 =
  // 1560. A result within 3 of the default height takes the default height, so the two rounding
  // rows use a default of 100 to stay clear of it. A screen no wider than the maximum gives no
  // result.
  const Case cases[] = {
      {1080, 2340, 720, 1280, std::make_pair(720, 1560)},
      {1080, 1920, 720, 1280, std::make_pair(720, 1280)},
      {1081, 1920, 720, 1280, std::make_pair(720, 1280)},  // 1279 is within 3
      {1440, 2561, 720, 100, std::make_pair(720, 1280)},   // 1280.5 rounds to even
      {1440, 2563, 720, 100, std::make_pair(720, 1282)},   // 1281.5 rounds to even
      {720, 1280, 720, 1280, std::nullopt},
      {600, 1000, 720, 1280, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckScreenAPI::ScaledResolution(c.width, c.height, c.maxWidth, c.defaultHeight), c.result)
        << c.width << "x" << c.height;
  }
}

class CheckScreenAPITest : public telemetrytest::TelemetryFixture {
 protected:
  void SetUp() override {
    Install();
    world->GetInput().SetScreenSize(1080, 2340);
    Steps(1);
    // Records the request in place of changing a real screen; each request must ask for full
    // screen.
    Check().setResolution = [this](int width, int height, bool fullScreen) {
      applied.push_back({width, height});
      EXPECT_TRUE(fullScreen);
    };
  }
  CheckScreenAPI& Check() { return *services.checkScreen; }
  std::vector<std::pair<int, int>> applied;
};

TEST_F(CheckScreenAPITest, StrongHardwareChoosesHDAndStoresIt) {
  Check().HD_HEIGHT = 1500;
  Check().readHardware = [] { return game::ScreenHardware{4096, 8, 2000}; };
  Check().SettingEffect();
  EXPECT_TRUE(applied.empty()) << "the resolution changes at the end of the frame";
  Steps(1);
  // The 1080 x 2340 screen from SetUp, scaled to a width of 720 as in the first table row.
  EXPECT_EQ(applied, (std::vector<std::pair<int, int>>{{720, 1560}}));
  EXPECT_TRUE(Check().option().HDGraphicOn());
  EXPECT_EQ(world->GetStore().GetInt("HDGraphicOn"), 1);
  EXPECT_TRUE(log->Contains("setting effect"));
  EXPECT_TRUE(log->Contains("ResolutionHD"));
}

TEST_F(CheckScreenAPITest, WeakOrUnknownHardwareChoosesSD) {
  // The first entry is low in its first number, the second in its second, and the default one
  // stands for hardware that reports nothing. Each must choose SD by itself.
  for (const game::ScreenHardware hardware : {game::ScreenHardware{1024, 8, 3000}, game::ScreenHardware{4096, 2, 2000},
                                              game::ScreenHardware{}}) {
    Check().readHardware = [hardware] { return hardware; };
    Check().SettingEffect();
    EXPECT_FALSE(Check().option().HDGraphicOn());
  }
  EXPECT_EQ(log->Count("ResolutionSD"), 3u);
}

TEST_F(CheckScreenAPITest, AFailureIsLogged) {
  // SettingEffect has to catch this exception and log its text; if it escaped, the test would fail
  // at the call.
  Check().readHardware = []() -> game::ScreenHardware { throw std::runtime_error("no GPU info"); };
  Check().SettingEffect();
  EXPECT_TRUE(log->Contains(engine::Severity::Error, "Setting Effect Exception:no GPU info"));
}

TEST_F(CheckScreenAPITest, OnlyOneMeansHD) {
  // Written straight to the store, so the option must read the stored value each time, and any
  // number but 1 counts as off here.
  world->GetStore().SetInt("HDGraphicOn", 2);
  EXPECT_FALSE(Check().option().HDGraphicOn());
  world->GetStore().SetInt("HDGraphicOn", 1);
  EXPECT_TRUE(Check().option().HDGraphicOn());
}

}  // namespace
