// The real binary plays one-row levels with hazards on them; the summary shows
// what each hazard cost or gave the crowd against the same row without it.
#include "support/LevelContent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::LevelContent;
using testsupport::Row;

// A crowd of 32 by cell 2, then `cells` from cell 4 on, the finish on cell 16.
std::vector<std::string> Road(const std::vector<std::pair<int, std::string>>& cells) {
  std::vector<std::string> road(17);
  road[0] = "Start";
  road[2] = "Gate:0.5;Add-Blue-30;Add-Blue-30";
  for (const auto& [cell, text] : cells) road[static_cast<size_t>(cell)] = text;
  road[16] = "End";
  return road;
}

nlohmann::json PlayOne(const std::vector<std::pair<int, std::string>>& cells, int seed = 1) {
  LevelContent content({Row(1, "Normal", 30, Road(cells))});
  const auto levels = content.Play(1, seed);
  EXPECT_EQ(levels.size(), 1u);
  return levels.empty() ? nlohmann::json::object() : levels[0];
}

TEST(HazardRunTest, AWallOfSawsCostsTheCrowdSoldiers) {
  const nlohmann::json plain = PlayOne({});
  const nlohmann::json saws = PlayOne({{5, "Obstacle:SawSlide"},
                                       {6, "Obstacle:SawSlide"},
                                       {7, "Obstacle:SawStatic"},
                                       {8, "Obstacle:SawSlide"},
                                       {9, "Obstacle:SawSlide"}});
  EXPECT_EQ(plain["result"], "win");
  EXPECT_EQ(plain["crowd_end"].get<int>(), plain["crowd_max"].get<int>()) << "nothing on the plain road costs anything";
  EXPECT_LT(saws["crowd_end"].get<int>(), plain["crowd_end"].get<int>());
}

TEST(HazardRunTest, AThornFloorSwitchedOffCostsNothing) {
  const nlohmann::json plain = PlayOne({});
  const nlohmann::json thorns = PlayOne({{7, "Obstacle:ThornControl"}});
  EXPECT_EQ(thorns["result"], "win");
  EXPECT_EQ(thorns["crowd_end"].get<int>(), plain["crowd_end"].get<int>());
}

TEST(HazardRunTest, BridgeJumpersAreCountedAsKills) {
  const nlohmann::json bridge = PlayOne({{8, "ObsBridge01:C01-6"}});
  EXPECT_EQ(bridge["result"], "win");
  EXPECT_EQ(bridge["enemies_killed"].get<int>(), 6);
  EXPECT_LT(bridge["crowd_end"].get<int>(), bridge["crowd_max"].get<int>()) << "the ones they land on die with them";
}

TEST(HazardRunTest, ABombBlowsAHoleInTheCrowdAndTurretsThinOutTheEnemies) {
  const nlohmann::json plain = PlayOne({{10, "Enemy:C01-12"}});
  // The bot steers round a mine when it can; the gate in the mine's cell
  // keeps the crowd in the mine's half (the better one).
  const nlohmann::json gate = PlayOne({{6, "Gate:0.5;Add-Blue-1;Add-Red-1"}, {10, "Enemy:C01-12"}});
  const nlohmann::json bomb =
      PlayOne({{6, "Gate:0.5;Add-Blue-1;Add-Red-1_Obstacle:BombStatic"}, {10, "Enemy:C01-12"}});
  // More than the two soldiers between the gate's halves.
  EXPECT_LT(bomb["crowd_end"].get<int>(), gate["crowd_end"].get<int>() - 2);
  const nlohmann::json turrets = PlayOne({{6, "Obstacle:TurretPush"}, {10, "Enemy:C01-12"}});
  EXPECT_EQ(turrets["enemies_killed"].get<int>(), 12);
  EXPECT_GE(turrets["crowd_end"].get<int>(), plain["crowd_end"].get<int>());
}

// The bot steers round what keeps to one side of the road (a fixed saw, a
// fixed mine, a drop platform): the crowd that reached the hazard finishes
// whole, where one run down the middle loses soldiers to each.
TEST(HazardRunTest, TheBotCrossesOneSidedHazardsWithoutLoss) {
  for (const char* hazard : {"Obstacle:SawStatic", "Obstacle:BombStatic", "Obstacle:PlatformMoving"}) {
    for (int seed : {1, 2}) {
      const nlohmann::json run = PlayOne({{8, hazard}}, seed);
      EXPECT_EQ(run["result"], "win") << hazard << " seed " << seed;
      EXPECT_EQ(run["crowd_max"].get<int>(), 32) << hazard << " seed " << seed;
      EXPECT_EQ(run["crowd_end"].get<int>(), 32) << hazard << " seed " << seed;
    }
  }
}

}  // namespace
