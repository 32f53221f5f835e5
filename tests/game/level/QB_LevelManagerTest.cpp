/*
 * Checks how the level manager turns the saved level into a built map, tears it down and moves the
 * player record on. Creating a map may skip boss or bonus rows that are switched off, and then
 * writes the level it really built back to the record. Each row pays a different number of coins,
 * so the reward of the current map tells which row was chosen.
 */
#include "engine/core/Node.h"
#include "game/data/GSystem.h"
#include "game/data/UserData.h"
#include "game/level/QB_LevelController.h"
#include "game/level/QB_LevelManager.h"
#include "tests/game/level/LevelSceneFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using leveltest::Row;

class QB_LevelManagerTest : public leveltest::LevelSceneFixture {
 protected:
  QB_LevelManagerTest() {
    UseRows({{.level = 1, .type = "Normal", .cells = {{0, "Start"}, {10, "End"}}, .coins = 11},
             {.level = 2, .type = "Boss", .cells = {{0, "Start"}, {10, "End"}}, .coins = 22},
             {.level = 3, .type = "Bonus", .cells = {{0, "Start"}, {10, "End"}}, .coins = 33},
             {.level = 4, .type = "Normal", .cells = {{0, "Start"}, {10, "End"}}, .coins = 44}});
  }

  // The manager updates this same record, so tests set the saved level here and read the result
  // back from it.
  game::UserData& User() { return *game::GSystem::Instance(*world)->userData; }

  void Flags(bool bonus, bool boss) {
    // The flags are captured by value because the function is kept by the manager after this
    // helper returns.
    scene.levelManager.readRemoteFlag = [bonus, boss](std::string_view key, bool fallback) {
      if (key == "enableBonusLevel") return bonus;
      if (key == "enableBossLevel") return boss;
      return fallback;
    };
  }
};

TEST_F(QB_LevelManagerTest, SwitchedOffRowsAreSkippedAndTheSavedLevelMovesPastThem) {
  struct Case {
    bool bonus;
    bool boss;
    int saved;
    int builtCoins;
    int savedAfter;
  };
  const Case cases[] = {
      {false, false, 2, 44, 4},  // boss and bonus both skipped
      {false, true, 2, 22, 2},   // boss on: played
      {true, false, 2, 33, 3},   // bonus on, boss skipped
      {true, true, 3, 33, 3},
      {false, false, 1, 11, 1},
  };
  for (const Case& c : cases) {
    Flags(c.bonus, c.boss);
    User().LevelMap = c.saved;
    scene.levelManager.ManualReset();
    // With both kinds off and level 2 saved, the search passes the boss row 2 and the bonus row 3
    // and builds row 4.
    scene.levelManager.CreateMap(User().LevelMap, 1);
    ASSERT_NE(scene.levelManager.CurrentMap(), nullptr);
    EXPECT_EQ(scene.levelManager.CurrentMap()->CoinReward(), c.builtCoins) << c.saved << c.bonus << c.boss;
    EXPECT_EQ(User().LevelMap, c.savedAfter);
    Steps(1);
  }
}

TEST_F(QB_LevelManagerTest, WithoutAFlagSourceBothKindsAreOff) {
  User().LevelMap = 3;
  scene.levelManager.CreateMap(3, 1);
  EXPECT_EQ(scene.levelManager.CurrentMap()->CoinReward(), 44);
}

// No row qualifies, so the search has to end after going through the table and build a level
// anyway.
TEST_F(QB_LevelManagerTest, ATableOfOnlySwitchedOffRowsStillBuildsInsteadOfHanging) {
  UseRows({{.level = 1, .type = "Boss", .cells = {{0, "Start"}, {10, "End"}}},
           {.level = 2, .type = "Bonus", .cells = {{0, "Start"}, {10, "End"}}}});
  User().LevelMap = 1;
  scene.levelManager.CreateMap(1, 1);
  EXPECT_NE(scene.levelManager.CurrentMap(), nullptr);
  EXPECT_TRUE(log.Contains("every level row is switched off"));
}

TEST_F(QB_LevelManagerTest, ManualResetTearsTheLevelDownWithEverythingOnIt) {
  scene.levelManager.CreateMap(1, 1);
  game::QB_LevelController* map = scene.levelManager.CurrentMap();
  ASSERT_NE(map, nullptr);
  engine::Node* levelNode = &map->GetNode();
  scene.levelManager.ManualReset();
  EXPECT_EQ(scene.levelManager.CurrentMap(), nullptr);
  // The node is marked as destroyed at once but can still be inspected until the next step, after
  // which no level controller is found.
  EXPECT_TRUE(levelNode->IsDestroyed());
  Steps(1);
  EXPECT_EQ(world->FindObjectOfType<game::QB_LevelController>(true), nullptr);
}

TEST_F(QB_LevelManagerTest, NextLevelAdvancesAndSavesTheRecord) {
  User().LevelMap = 1;
  scene.levelManager.NextLevel();
  // Level 2 is a boss row and is switched off here, yet the record stops on it: skipping happens
  // when the map is created, not when the level advances.
  EXPECT_EQ(User().LevelMap, 2);
  EXPECT_TRUE(world->GetStore().HasKey("MarchFireUserData"));
}

}  // namespace
