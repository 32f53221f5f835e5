// The whole flow over a level built by the real level classes from an inline
// row: main menu, run, gate, finish, end fight, reward, and back.
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "game/tables/AuthoredTables.h"
#include "game/content/GameScene.h"
#include "game/core/QB_Manager.h"
#include "game/data/GSystem.h"
#include "game/data/UserData.h"
#include "game/tables/ConfigManagerBase.h"
#include "game/tables/MapsCollection.h"
#include "game/level/QB_LevelController.h"
#include "game/level/QB_LevelManager.h"
#include "game/tables/UpgradeCollections.h"
#include "game/units/QB_CharacterController.h"
#include "game/units/QB_GroupMovingController.h"
#include "tests/game/level/LevelTableText.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Content is read from the folder in MF_CONTENT_DIR when that variable is set; otherwise the
// options keep their own default root.
engine::WorldOptions Content() {
  engine::WorldOptions options = testsupport::QuietWorldOptions(7);
  if (const char* content = std::getenv("MF_CONTENT_DIR")) options.contentRoot = content;
  return options;
}

// Derives from the plain gtest class because the world has to be made with the content options
// above. Both pointers are null until Build has run, so each test calls it first.
class FlowWithLevelTest : public ::testing::Test {
 protected:
  void Build(const leveltest::Row& row) {
    world = std::make_unique<engine::World>(Content());
    game::GameSceneOptions options;
    // With no screens registered, the tests read the outcome from the manager's own fields.
    options.registerUI = false;
    options.preloadSoldiers = 8;
    options.preloadEnemies = 4;
    options.preloadBullets = 8;
    options.preloadEffects = 2;
    game::GameScene scene = game::BuildGameScene(*world, options);
    manager = &scene.manager;
    // The crowd's colour is a scene setting; the content's gates are written for a blue crowd.
    manager->currentColor = game::TeamColorByName(game::GameTables::Of(*world).tables.teamColors, game::kCrowdColorName);
    // Soldiers are carried down the road by their holder, which rides on the runner.
    if (scene.stickmanGroup.GetParent() == nullptr) scene.stickmanGroup.SetParent(&scene.groupMoving.GetNode(), false);
    auto* config = DUroreduvi::Config::ConfigManagerBase::Instance(*world);
    ASSERT_NE(config, nullptr);
    auto* maps = config->GetConfig<game::MapsCollection>();
    ASSERT_NE(maps, nullptr);
    // Loaded before the first Step, so the level that is then built comes from this row. The size
    // check below fails if the text did not parse or if other rows are still in the table.
    maps->SetDataFromText(leveltest::TableText({row}), world->GetLog());
    ASSERT_EQ(maps->records.size(), 1u);
  }

  // Runs until the state is reached, at most `seconds` of game time.
  bool RunUntil(const std::string& state, float seconds) {
    // Seconds become frames at 60 a second: 0.1 gives 6 steps and 30 gives 1800. The limit makes a
    // crowd that never arrives a failed test instead of an endless loop.
    const int frames = static_cast<int>(seconds * 60.0f);
    for (int i = 0; i < frames; ++i) {
      if (manager->CurrentState() == state) return true;
      world->Step();
    }
    // The loop checks before each step, so the state after the last step still has to be looked at
    // here.
    return manager->CurrentState() == state;
  }

  game::UserData& Record() { return *game::GSystem::Instance(*world)->userData; }

  std::unique_ptr<engine::World> world;
  game::QB_Manager* manager = nullptr;
};

TEST_F(FlowWithLevelTest, ALevelIsRunGrownFinishedFoughtAndPaid) {
  leveltest::Row row;
  row.coins = 40;
  // Both halves of the gate add 5 blue, so the result does not depend on which side the crowd
  // passes.
  row.cells = {{0, "Start"}, {3, "Gate:0.5;Add-Blue-5;Add-Blue-5"}, {8, "End"}};
  Build(row);
  ASSERT_TRUE(RunUntil("MainMenu", 0.1f));
  world->Step();
  ASSERT_NE(manager->CurrentMap(), nullptr);
  // The starting size is read, not assumed, and the later checks are relative to it: a crowd of 3
  // must be 8 after the gate and 3 again at home.
  const int start = manager->CountCurrentChars();
  ASSERT_GT(start, 0);

  manager->TapToPlay();
  EXPECT_EQ(manager->CurrentState(), "Playing");
  const bool reached = RunUntil("Bonus", 30.0f);
  ASSERT_TRUE(reached) << "the crowd never reached the finish: state " << manager->CurrentState() << ", crowd "
                       << manager->CountCurrentChars();
  EXPECT_EQ(manager->CountCurrentChars(), start + 5);
  EXPECT_TRUE(manager->stopped);

  ASSERT_TRUE(RunUntil("Ending", 5.0f));
  EXPECT_TRUE(manager->isWinning);
  // Coin-upgrade income + the row's 40; a normal level has no bonus coins.
  auto* coins = DUroreduvi::Config::ConfigManagerBase::Instance(*world)->GetConfig<game::UpgradeCoinsCollection>();
  ASSERT_NE(coins, nullptr);
  // Looked up at the player's current upgrade level; the result is empty when the table has no row
  // for it. An income of 10 would make the expected total 10 + 40 = 50.
  const auto income = coins->GetCoinDataByLevel(Record().LevelUpgradeCoin);
  ASSERT_TRUE(income.has_value());
  EXPECT_EQ(manager->totalRewardCoin, static_cast<float>(income->CoinEarn + 40));

  manager->HomeCallBack();
  EXPECT_EQ(manager->CurrentState(), "MainMenu");
  // Soldiers gained at the gate belong to that run only, so the next crowd is back at its starting
  // size.
  EXPECT_EQ(manager->CountCurrentChars(), start);
}

TEST_F(FlowWithLevelTest, AWrongColourTimesOneGateLosesTheLevel) {
  leveltest::Row row;
  // Multiplying by 1 would leave the crowd's size as it is, so the loss has to come from red not
  // matching the blue crowd. Both halves are alike, which leaves no side to escape through.
  row.cells = {{0, "Start"}, {3, "Gate:0.5;Mul-Red-1;Mul-Red-1"}, {8, "End"}};
  Build(row);
  ASSERT_TRUE(RunUntil("MainMenu", 0.1f));
  world->Step();
  manager->TapToPlay();
  // Waits for Ending alone, whichever states come before it; the checks below tell a loss from a
  // win.
  ASSERT_TRUE(RunUntil("Ending", 30.0f));
  EXPECT_FALSE(manager->isWinning);
  EXPECT_EQ(manager->lastLevelResult, game::LastLevelResult::Lose);
  EXPECT_EQ(manager->totalRewardCoin, 0.0f);
}

}  // namespace
