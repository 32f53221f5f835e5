// The loading screen of the game as it ships: the start-up runs in steps, one
// a frame, and the bar shows each of them before it fills.
#include "app/run/GameRun.h"

#include "engine/core/World.h"
#include "engine/ui/Slider.h"
#include "game/ui/screens/LoadingController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

TEST(LoadingBarTest, TheShippedStartUpFillsTheBarStepByStep) {
  app::ShippedGameOptions options;
  const char* content = std::getenv("MF_CONTENT_DIR");
  options.contentRoot = content != nullptr ? std::filesystem::path(content) : std::filesystem::path("content");
  options.log.console = false;
  app::ShippedGame game(options);
  engine::World& world = game.GetWorld();
  world.GetInput().SetScreenSize(1080, 1920);
  auto* loading = world.FindObjectOfType<game::LoadingController>();
  ASSERT_NE(loading, nullptr) << "the game starts behind its loading screen";
  engine::Slider* slider = loading->loadingSlider;
  ASSERT_NE(slider, nullptr);

  std::vector<float> shown;  // each new bar value, in order
  for (int frame = 0; frame < 600 && !game.IsLoaded(); ++frame) {
    world.Step();
    if (game.IsLoaded()) break;
    if (loading->Operation() != nullptr && (shown.empty() || shown.back() != slider->GetValue())) {
      shown.push_back(slider->GetValue());
    }
  }
  ASSERT_TRUE(game.IsLoaded());
  // More than an empty and a full bar: every step of the start-up shows.
  ASSERT_GE(shown.size(), 4u) << testing::PrintToString(shown);
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]) << testing::PrintToString(shown);
  EXPECT_FLOAT_EQ(shown.front(), 0.0f);
  EXPECT_FLOAT_EQ(shown.back(), 1.0f);
}

}  // namespace
