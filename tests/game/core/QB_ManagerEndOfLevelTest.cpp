#include "game/ui/QB_GUIManager.h"
#include "game/core/GameEvents.h"
#include "tests/game/core/FlowFixture.h"
#include "tests/game/ui/RecordingScreen.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>

namespace {

using flowtest::FlowFixture;
using flowtest::StandInEnemy;
namespace GUI = DUroreduvi::GUI;

class QB_ManagerEndOfLevelTest : public FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    engine::Node& guiNode = world->CreateNode("GUIManager");
    gui = &guiNode.AddComponent<GUI::QB_GUIManager>();
    // The recorder is registered under the end screen's own id, so whatever the manager shows
    // there lands in its list.
    gui->AddHandler<GUI::UIEndGameHandler>(GUI::GUI_UIEndGameHandler, guitest::RecordingScreenPrefab());
    // Income 50 for coin upgrade level 2; the level pays 40.
    auto& coins = AddTable<game::UpgradeCoinsCollection>();
    // Two levels with different incomes make a wrong lookup visible: level 1 would pay 10 + 40 =
    // 50 instead of 50 + 40 = 90.
    coins.records = {{1, 10, 0}, {2, 50, 100}};
    system->userData->LevelUpgradeCoin = 2;
    map->masterData.CoinRewards = 40;
    map->totalMapLength = 200.0f;
  }

  // Null until the screen has been shown for the first time, which the tests use to mean "not
  // yet".
  guitest::RecordingScreen* EndScreen() { return gui->GetGUI<guitest::RecordingScreen>(GUI::GUI_UIEndGameHandler); }
  // The end screen's parameters: home callback, isWinning, totalRewardCoin.
  void ExpectEndScreen(bool won, float coins) {
    ASSERT_NE(EndScreen(), nullptr);
    // Exactly one show is allowed, so an ending that opens the screen twice fails here.
    ASSERT_EQ(EndScreen()->shows.size(), 1u);
    const GUI::GUIParams& p = EndScreen()->shows[0];
    ASSERT_EQ(p.size(), 3u);
    // The pointer form of any_cast gives null on a type mismatch, while the value forms below
    // throw. Types must match exactly: coins passed as an int would not read as a float.
    EXPECT_NE(std::any_cast<std::function<void()>>(&p[0]), nullptr);
    EXPECT_EQ(std::any_cast<bool>(p[1]), won);
    EXPECT_EQ(std::any_cast<float>(p[2]), coins);
  }

  // The cast holds because the fixture fills the enemy pool with StandInEnemy objects.
  StandInEnemy* Enemy() { return static_cast<StandInEnemy*>(manager->CreateEnemy(engine::kZero, true)); }

  // Stands for the crowd touching the finish. A normal level goes on to the end fight in Bonus,
  // and a bonus level goes straight to Ending.
  void ReachFinish() { manager->OnEndGameTrigger(engine::Vector3(0.0f, 10.0f, 0.0f)); }

  GUI::QB_GUIManager* gui = nullptr;
};

TEST_F(QB_ManagerEndOfLevelTest, AWonEndFightPaysIncomePlusReward) {
  EnterPlaying(5);
  Enemy();
  ReachFinish();
  EXPECT_EQ(manager->CurrentState(), "Bonus");
  EXPECT_TRUE(manager->stopped);
  // This kills the only enemy, so the fight is already decided while the state must still hold for
  // three steps.
  manager->listEnemy.front()->TakeDamage(10.0f);
  Steps(3);
  EXPECT_EQ(manager->CurrentState(), "Bonus");  // not judged before the trigger allows it
  manager->CanCheckEndGame = true;
  world->Step();
  EXPECT_EQ(manager->CurrentState(), "Ending");
  EXPECT_TRUE(manager->isWinning);
  EXPECT_EQ(manager->lastLevelResult, game::LastLevelResult::Win);
  EXPECT_TRUE(system->userData->CanShowUpgradeUI);
  ExpectEndScreen(true, 90.0f);
}

TEST_F(QB_ManagerEndOfLevelTest, TheEndFightVerdict) {
  struct Case {
    int soldiers;
    int enemies;
    const char* state;
    bool won;
  };
  // No enemies left is a win even when no soldiers are left either, as the third case shows. With
  // units on both sides the fight goes on and the state stays Bonus.
  const Case cases[] = {{3, 0, "Ending", true}, {0, 2, "Ending", false}, {0, 0, "Ending", true}, {3, 2, "Bonus", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.soldiers << " soldiers, " << c.enemies << " enemies");
    // All cases share one manager, so units and a win left from the case before would count in
    // this one. EnterPlaying then puts the state machine back to MainMenu, whatever state the last
    // case ended in.
    manager->listCharacters.clear();
    manager->listEnemy.clear();
    manager->isWinning = false;
    EnterPlaying(c.soldiers);
    for (int i = 0; i < c.enemies; ++i) Enemy();
    manager->BonusGame(engine::kZero);
    ASSERT_EQ(manager->CurrentState(), "Bonus");
    manager->CanCheckEndGame = true;
    world->Step();
    EXPECT_EQ(manager->CurrentState(), c.state);
    EXPECT_EQ(manager->isWinning, c.won);
  }
}

TEST_F(QB_ManagerEndOfLevelTest, TheEnemyStuckRuleKillsEveryEnemyAndTruck) {
  EnterPlaying(2);
  // Each death takes the unit out of the manager's list, so a kill loop that walks the live list
  // carelessly would skip some. Several enemies and two trucks make that show.
  for (int i = 0; i < 4; ++i) Enemy();
  manager->CreateTruckEnemy("Truck", engine::kZero, true);
  manager->CreateTruckEnemy("Truck", engine::kZero, true);
  manager->BonusGame(engine::kZero);
  manager->CanCheckEndGame = true;
  manager->ForceDieEndGameByStuck();
  EXPECT_TRUE(manager->listEnemy.empty());
  EXPECT_TRUE(manager->listTruck.empty());
  world->Step();
  EXPECT_EQ(manager->CurrentState(), "Ending");
  EXPECT_TRUE(manager->isWinning);
}

TEST_F(QB_ManagerEndOfLevelTest, TheSoldierStuckRuleKillsTheWholeCrowdAndLoses) {
  EnterPlaying(6);
  Enemy();
  manager->BonusGame(engine::kZero);
  manager->CanCheckEndGame = true;
  manager->ForcePlayerDieEndGameByStuck();
  // Checked before any step: the whole crowd is gone by the time the call returns, and the step
  // after it only delivers the verdict.
  EXPECT_EQ(manager->CountCurrentChars(), 0);
  world->Step();
  EXPECT_EQ(manager->CurrentState(), "Ending");
  EXPECT_FALSE(manager->isWinning);
  // A loss pays nothing, not even the upgrade income of 50.
  ExpectEndScreen(false, 0.0f);
}

TEST_F(QB_ManagerEndOfLevelTest, ABonusLevelIsWonAtTheFinishAndPaysBarrelCoinsThreeSecondsLater) {
  SetLevelType("Bonus");
  system->userData->CoinsInBonusMode = 0;
  // With no soldiers at all, the win can only come from reaching the finish, not from a fight.
  EnterPlaying(0);
  ReachFinish();
  EXPECT_EQ(manager->CurrentState(), "Ending");
  EXPECT_EQ(EndScreen(), nullptr);  // not yet
  // Set after the level has ended, so the total passes only if these coins are read when the
  // screen opens, not at the finish.
  system->userData->CoinsInBonusMode = 7;  // a barrel pays out meanwhile
  // The two waits bracket the three-second delay: nothing at 2.9, shown by 3.1. The total is then
  // 50 + 40 + 7 = 97.
  Simulate(2.9f);
  EXPECT_EQ(EndScreen(), nullptr);
  Simulate(0.2f);
  ExpectEndScreen(true, 97.0f);
}

TEST_F(QB_ManagerEndOfLevelTest, EndingReturnsEnemiesAndTrucksToTheirPools) {
  EnterPlaying(3);
  StandInEnemy* enemy = Enemy();
  auto* truck = static_cast<StandInEnemy*>(manager->CreateTruckEnemy("Truck", engine::kZero, true));
  EXPECT_TRUE(log.Contains("poolName:Truck"));
  manager->EndGameFromPlaying(false);
  EXPECT_EQ(manager->CurrentState(), "Ending");
  EXPECT_TRUE(manager->listEnemy.empty());
  EXPECT_TRUE(manager->listTruck.empty());
  // Nobody was damaged here, so the single reset comes from the ending's own clean-up and not from
  // a death.
  EXPECT_EQ(enemy->resets, 1);
  EXPECT_EQ(truck->resets, 1);
  EXPECT_FALSE(enemy->GetNode().IsActiveSelf());
  EXPECT_FALSE(truck->GetNode().IsActiveSelf());
  EXPECT_EQ(manager->numberPlayTime, 1);
}

TEST_F(QB_ManagerEndOfLevelTest, RepeatedEndRequestsKeepTheFirstResultShown) {
  EnterPlaying(1);
  manager->EndGameFromPlaying(true);
  manager->EndGameFromPlaying(false);  // ignored by the machine; only isWinning changes
  // The second request must not count as another run played.
  EXPECT_EQ(manager->numberPlayTime, 1);
  ExpectEndScreen(true, 90.0f);
}

TEST_F(QB_ManagerEndOfLevelTest, ALostLevelReportsTheShareOfTheRoadRun) {
  // Starts at -1, a value no real share can have, so an event that is never sent cannot pass for a
  // result.
  float progress = -1.0f;
  std::vector<std::string> results;
  auto& events = game::GameEvents::Of(*world);
  events.Subscribe<game::events::LogActionPhaseFail>([&](const auto& e) { progress = e.progress; });
  events.Subscribe<game::events::TrackGameResult>(
      [&](const auto& e) { results.push_back(e.coins + (e.win ? " won" : " lost")); });
  EnterPlaying(1);
  // 50 of the map's 200 is a quarter, reported in percent as 25 rather than 0.25.
  groupMoving->totalTravelDistance = 50.0f;
  // The death of the last soldier ends the level within this call; both events have arrived
  // without a world step.
  Soldier(0).TakeDamage(5.0f);
  EXPECT_FLOAT_EQ(progress, 25.0f);
  EXPECT_EQ(results, (std::vector<std::string>{"0 lost"}));
}

TEST_F(QB_ManagerEndOfLevelTest, HomeReturnsTheSurvivorsAndOnlyWorksFromTheEnd) {
  EnterPlaying(4);
  manager->HomeCallBack();  // still playing: refused
  EXPECT_EQ(manager->CountCurrentChars(), 4);
  EXPECT_EQ(manager->CurrentState(), "Playing");
  manager->EndGameFromPlaying(true);
  ASSERT_NE(EndScreen(), nullptr);
  // The end screen's home button is the callback it was given.
  std::any_cast<std::function<void()>>(EndScreen()->shows[0][0])();
  EXPECT_EQ(manager->CurrentState(), "MainMenu");
  // The next level's crowd: none here, as there is no level table.
  EXPECT_EQ(ActiveSoldiersInPool(), manager->CountCurrentChars());
  world->Step();
  EXPECT_FALSE(gui->IsShowed(GUI::GUI_UIEndGameHandler));
}

TEST_F(QB_ManagerEndOfLevelTest, TheRKeyOnTheEndScreenGoesBackToTheMainMenu) {
  EnterPlaying(2);
  manager->EndGameFromPlaying(false);
  // The key is injected before the step because that step is the one that reads it.
  world->GetInput().InjectKeyDown(engine::KeyCode::R);
  world->Step();
  EXPECT_EQ(manager->CurrentState(), "MainMenu");
}

}  // namespace
