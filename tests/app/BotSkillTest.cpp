// How the autoplay bot steers, through the real binary: `--bot-skill exact`
// takes the better half of every gate and dodges every moving trap;
// `--bot-skill player` (the default) now and then takes the worse one of two
// close halves and notices a trap late, so its crowd varies from seed to
// seed, and the same seed plays the same level every time.
#include "support/BinaryRun.h"
#include "support/LevelContent.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::LevelContent;
using testsupport::Row;

// Five gates whose halves differ by one soldier: +10 or +9 from a crowd of 2.
constexpr int kBestCrowd = 2 + 5 * 10;

LevelContent& CloseGates() {
  static LevelContent content({Row(1, "Normal", 20,
                                   {"Start", "", "Gate:0.5;Add-Blue-10;Add-Blue-9", "", "", "Gate:0.5;Add-Blue-9;Add-Blue-10",
                                    "", "", "Gate:0.5;Add-Blue-10;Add-Blue-9", "", "", "Gate:0.5;Add-Blue-9;Add-Blue-10",
                                    "", "", "Gate:0.5;Add-Blue-10;Add-Blue-9", "", "", "Enemy:C01-2", "", "End"})});
  return content;
}

// Sliding saws and moving mines in turn after a gate that makes 22 soldiers.
constexpr int kDodgedCrowd = 22;

LevelContent& MovingHazards() {
  static LevelContent content({Row(1, "Normal", 20,
                                   {"Start", "", "Gate:0.5;Add-Blue-20;Add-Blue-20", "", "", "Obstacle:SawSlide", "", "",
                                    "Obstacle:BombMoving", "", "", "Obstacle:SawSlide", "", "", "Obstacle:BombMoving", "",
                                    "", "Obstacle:SawSlide", "", "", "Obstacle:BombMoving", "", "", "End"})});
  return content;
}

// The summary line of the one level, played from a fresh record.
nlohmann::json PlayOnce(const std::string& options, LevelContent& content = CloseGates()) {
  static int runs = 0;
  const std::string command = std::string(MF_BINARY) + " --quiet --content " + content.Content() + " --data-dir " +
                              content.DataFolder("run" + std::to_string(runs++)) +
                              " run --headless --autoplay --bot-spend none --levels 1 --summary - " + options + " 2>&1";
  const testsupport::BinaryRun run = testsupport::RunCommandLine(command);
  EXPECT_EQ(run.exitCode, 0) << run.out;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.front() == '{') return nlohmann::json::parse(line);
  }
  ADD_FAILURE() << "no summary line: " << run.out;
  return {};
}

TEST(BotSkillTest, TheExactBotTakesTheBetterHalfOfEveryGateOnEverySeed) {
  for (const int seed : {1, 2, 3}) {
    const nlohmann::json level = PlayOnce("--bot-skill exact --seed " + std::to_string(seed));
    EXPECT_EQ(level.value("crowd_max", 0), kBestCrowd) << "seed " << seed << ": " << level.dump();
  }
}

TEST(BotSkillTest, ThePlayerBotMixesCloseHalvesUpDifferentlyOnEachSeedAndTheSameOnTheSameSeed) {
  std::set<int> crowds;
  bool mixedUp = false;
  for (const int seed : {1, 2, 3}) {
    const nlohmann::json level = PlayOnce("--bot-skill player --seed " + std::to_string(seed));
    const int crowd = level.value("crowd_max", 0);
    EXPECT_LE(crowd, kBestCrowd) << level.dump();
    mixedUp = mixedUp || crowd < kBestCrowd;
    crowds.insert(crowd);
    if (seed == 1) {
      // Its own stream starts from the seed: the same seed, the same level.
      EXPECT_EQ(PlayOnce("--bot-skill player --seed 1"), level);
      // And the player is the default.
      EXPECT_EQ(PlayOnce("--seed 1"), level);
    }
  }
  EXPECT_TRUE(mixedUp) << "three seeds and fifteen close gates without one mix-up";
  EXPECT_GE(crowds.size(), 2u) << "every seed played the gates alike";
}

TEST(BotSkillTest, TheExactBotDodgesEveryMovingTrapAndThePlayerNoticesSomeTooLate) {
  bool hit = false;
  for (const int seed : {1, 2, 3}) {
    const nlohmann::json exact = PlayOnce("--bot-skill exact --seed " + std::to_string(seed), MovingHazards());
    EXPECT_EQ(exact.value("crowd_end", 0), kDodgedCrowd) << "seed " << seed << ": " << exact.dump();
    const nlohmann::json player = PlayOnce("--bot-skill player --seed " + std::to_string(seed), MovingHazards());
    EXPECT_EQ(player.value("crowd_max", 0), kDodgedCrowd) << player.dump();
    hit = hit || player.value("crowd_end", 0) < kDodgedCrowd;
  }
  EXPECT_TRUE(hit) << "three seeds and nine moving traps without one caught late";
}

}  // namespace
