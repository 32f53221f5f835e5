// Runs the real binary's screenshot mode (under Xvfb when there is no display)
// and checks the picture shows the demo scene: not blank, and the expected
// colours where the UI, the road, the gate and the crowd are.
#include "support/BinaryRun.h"
#include "support/TempFolder.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>

namespace {

using RunResult = testsupport::BinaryRun;

// The command with its stderr folded into what it prints.
RunResult RunShell(const std::string& command) { return testsupport::RunCommandLine(command + " 2>&1"); }

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, end - start) + "/" + program;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // top row first
  std::array<int, 3> At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
  // Share of the pixels in [x0, x1) x [y0, y1) (y from the top) that pass `test`.
  double Share(int x0, int x1, int y0, int y1, const std::function<bool(int, int, int)>& test) const {
    int hits = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const auto c = At(x, y);
        hits += test(c[0], c[1], c[2]) ? 1 : 0;
      }
    }
    return static_cast<double>(hits) / static_cast<double>((x1 - x0) * (y1 - y0));
  }
};

// The PNG as RGB rows; no pixels when it cannot be read (stbi_failure_reason says why).
Image LoadPng(const std::filesystem::path& png) {
  Image image;
  int channels = 0;
  unsigned char* pixels = stbi_load(png.c_str(), &image.width, &image.height, &channels, 3);
  if (pixels == nullptr) return image;
  image.rgb.assign(pixels, pixels + static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
  stbi_image_free(pixels);
  return image;
}

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
      if (!OnPath("xvfb-run")) GTEST_SKIP() << "no display and no xvfb-run (scripts/install-deps.sh installs it)";
      // Tests run side by side: each process starts looking for a free
      // display at its own number, so two xvfb-runs never race for one, and
      // keeps its X authority file in its own folder (xvfb-run's own temp
      // folder clean-up fails now and then on a busy machine, exit 5).
      authority.Create();
      prefix = "xvfb-run -a -n " + std::to_string(1000 + ::getpid() % 20000) + " -f " +
               (authority.Path() / "Xauthority").string() + " ";
    }
  }

  // The X server and GL driver leave a few hundred bytes behind at exit in
  // libraries that are already unloaded, where the leak checker cannot name
  // them; every other sanitizer check stays on for the child.
  std::string Command(const std::string& arguments) const {
    return "ASAN_OPTIONS=detect_leaks=0 " + prefix + std::string(MF_BINARY) + " " + arguments;
  }

  testsupport::TempFolder authority{"mf-xauth"};
  std::string prefix;
};

TEST_F(ScreenshotTest, TheDemoSceneComesOutWithItsColoursInPlace) {
  const testsupport::TempFolder temp("mf-screenshot");
  const std::filesystem::path folder = temp.Create();
  const std::filesystem::path png = folder / "demo.png";
  const RunResult run =
      RunShell(Command("--quiet --data-dir " + folder.string() + " --screenshot " + png.string() + " --frames 30"));
  ASSERT_EQ(run.exitCode, 0) << run.out;

  // The instanced crowd keeps the frame to a handful of calls.
  std::smatch match;
  ASSERT_TRUE(std::regex_search(run.out, match, std::regex("540x960, 30 frames, ([0-9]+) draw calls"))) << run.out;
  EXPECT_LE(std::stoi(match[1]), 40);

  const Image image = LoadPng(png);
  ASSERT_FALSE(image.rgb.empty()) << stbi_failure_reason();
  ASSERT_EQ(image.width, 540);
  ASSERT_EQ(image.height, 960);

  // Not blank: plenty of distinct colours.
  std::set<int> colours;
  for (size_t i = 0; i < image.rgb.size(); i += 3) {
    colours.insert((image.rgb[i] >> 4) << 8 | (image.rgb[i + 1] >> 4) << 4 | (image.rgb[i + 2] >> 4));
  }
  EXPECT_GT(colours.size(), 200u);

  struct Probe {
    const char* what;
    int x;
    int y;  // from the top
    std::function<bool(int, int, int)> test;
  };
  const Probe probes[] = {
      {"UI top bar: dark blue", 270, 40, [](int r, int g, int b) { return r < 60 && g < 70 && b > r + 20 && b < 130; }},
      {"UI button: green", 140, 890, [](int r, int g, int b) { return g > 150 && r < 100 && b < 140; }},
      {"road: grey", 270, 945, [](int r, int g, int b) { return r > 70 && r < 210 && std::abs(r - g) < 25 && b >= g - 5 && b - r < 45; }},
      {"grass: green", 15, 300, [](int r, int g, int b) { return g > r + 50 && g > b + 50; }},
      {"left gate pane: blue glass", 200, 430, [](int r, int g, int b) { return b > r + 60 && b > g + 30; }},
      {"right gate pane: red glass", 360, 430, [](int r, int g, int b) { return r > b + 25 && r > g + 25; }},
  };
  for (const Probe& probe : probes) {
    const auto c = image.At(probe.x, probe.y);
    EXPECT_TRUE(probe.test(c[0], c[1], c[2]))
        << probe.what << " at (" << probe.x << ", " << probe.y << ") is " << c[0] << ", " << c[1] << ", " << c[2];
  }
  // Areas rather than points for what moves: the crowd bobs, enemies sway, the blast flickers.
  EXPECT_GT(image.Share(100, 440, 560, 840, [](int r, int g, int b) { return b > r + 80 && b > g + 30; }), 0.15)
      << "the blue crowd";
  EXPECT_GT(image.Share(150, 420, 230, 340, [](int r, int g, int b) { return r > g + 100 && r > b + 100; }), 0.03)
      << "the red enemies";
  EXPECT_GT(image.Share(150, 420, 230, 340, [](int r, int g, int b) { return r > 230 && g > 170 && b < 170; }), 0.01)
      << "the explosion";
}

TEST_F(ScreenshotTest, AScreenPreviewDrawsTheScreenAndLeavesTheSavedGameAlone) {
  const testsupport::TempFolder temp("mf-screen-preview");
  const std::filesystem::path folder = temp.Create();
  const std::filesystem::path data = folder / "data";
  const std::filesystem::path png = folder / "menu.png";
  // The stage gives the player coins and weapons to show them; none of it
  // may reach the saved game.
  const RunResult run = RunShell(Command("--quiet --data-dir " + data.string() + " --frames 20 preview --screen UIInventory --screenshot " + png.string()));
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(std::filesystem::exists(png));
  EXPECT_FALSE(std::filesystem::exists(data) && !std::filesystem::is_empty(data)) << "the preview wrote to the data folder";

  const RunResult unknown = RunShell(Command("--quiet preview --screen NoSuchScreen --screenshot " + png.string()));
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.out.find("UIMainMenu"), std::string::npos) << "the message lists the screens: " << unknown.out;
}

TEST_F(ScreenshotTest, TheEnemyKindsTemplatesAllComeOutOnThePreviewStage) {
  const testsupport::TempFolder temp("mf-enemy-preview");
  const std::filesystem::path folder = temp.Create();
  const std::filesystem::path png = folder / "enemies.png";
  const RunResult run = RunShell(Command("--quiet --data-dir " + (folder / "data").string() +
                                         " preview EnemyBoss EnemyNinja EnemyBomb EnemyGiant TruckEnemy BarrelTrap "
                                         "SkillSlam SkillRain --screenshot " + png.string()));
  ASSERT_EQ(run.exitCode, 0) << run.out;
  const Image image = LoadPng(png);
  ASSERT_FALSE(image.rgb.empty()) << stbi_failure_reason();
  // Across the row: red stick-men at the left, the olive truck in the middle,
  // the slam's orange ring at the right.
  const auto red = [](int r, int g, int b) { return r > g + 120 && r > b + 120; };
  const auto olive = [](int r, int g, int b) { return g > b + 20 && r > b && g < 140 && r < 120; };
  const auto amber = [](int r, int g, int b) { return r > 180 && g > 120 && b < 110 && r > g; };
  EXPECT_GT(image.Share(0, 230, 400, 540, red), 0.01) << "the boss, ninja, bomb carrier and giant";
  EXPECT_GT(image.Share(230, 360, 400, 540, olive), 0.05) << "the truck";
  EXPECT_GT(image.Share(360, 540, 440, 520, amber), 0.01) << "the slam and the barrel";
}

// The shipped crowd is drawn from its baked animation map by the instanced
// variant that reads it: a wrong fetch would throw the soldiers' vertices
// away from where they stand, and the crowd would be gone from the road.
TEST_F(ScreenshotTest, TheShippedCrowdDrawnFromItsAnimationMapStandsOnTheRoad) {
  const testsupport::TempFolder temp("mf-crowd-shot");
  const std::filesystem::path folder = temp.Create();
  const std::filesystem::path png = folder / "crowd.png";
  const RunResult run = RunShell(Command("--quiet --data-dir " + (folder / "data").string() +
                                         " run --headless --autoplay --bot-skill exact --seed 1 --max-frames 900 --screenshot " +
                                         png.string()));
  ASSERT_EQ(run.exitCode, 0) << run.out;
  const Image image = LoadPng(png);
  ASSERT_FALSE(image.rgb.empty()) << stbi_failure_reason();
  // Seed 1 at frame 900 with the exact bot: sixteen soldiers in the middle
  // of the road, behind a gate.
  const auto blue = [](int r, int g, int b) { return b > r + 80 && b > g + 30; };
  EXPECT_GT(image.Share(160, 380, 520, 660, blue), 0.15) << "the blue crowd";
}

TEST_F(ScreenshotTest, AFileThatCannotBeWrittenFailsWithAMessage) {
  const RunResult run = RunShell(Command("--quiet --screenshot /nonexistent-folder/shot.png --frames 1"));
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.out.find("Cannot write the screenshot"), std::string::npos) << run.out;
}

// Without any display: play says so and falls back to the headless demo; a
// screenshot fails with a hint instead of writing nothing.
TEST(NoDisplayTest, PlayFallsBackToTheHeadlessDemoAndScreenshotsExplain) {
  const testsupport::TempFolder temp("mf-no-display");
  const std::string folder = temp.Create().string();
  const std::string headless = "env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0 " + std::string(MF_BINARY) +
                               " --data-dir " + folder;
  // As the README's `./scripts/play.sh --seed 3` passes it on.
  const RunResult play = RunShell(headless + " play --seed 3 --frames 12");
  ASSERT_EQ(play.exitCode, 0) << play.out;
  EXPECT_NE(play.out.find("playing a headless autoplay demo instead"), std::string::npos) << play.out;
  EXPECT_NE(play.out.find("levels in 12 frames"), std::string::npos) << "the run's last line, with --frames applied\n"
                                                                     << play.out;

  const RunResult shot = RunShell(headless + " --screenshot " + folder + "/shot.png");
  EXPECT_NE(shot.exitCode, 0);
  EXPECT_NE(shot.out.find("xvfb-run"), std::string::npos) << shot.out;
  EXPECT_FALSE(std::filesystem::exists(folder + "/shot.png"));
}

}  // namespace
