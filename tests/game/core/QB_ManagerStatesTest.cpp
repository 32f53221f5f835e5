/*
 * Tests the manager's path through its states, from no state through MainMenu and Playing to
 * Ending, with pause and resume on the way. StartGame enters the menu at once but the crowd is
 * built at the frame's end, so the tests step the world before they look at soldiers. TapToPlay is
 * accepted only from the menu. What the manager tells the rest of the game is checked by
 * subscribing to the world's events before the action and comparing what the handlers collected.
 */
#include "engine/physics/Rigidbody.h"
#include "game/core/GameEvents.h"
#include "game/tables/GameTables.h"
#include "tests/game/core/FlowFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using flowtest::FlowFixture;

class QB_ManagerStatesTest : public FlowFixture {
 protected:
  game::GameEvents& Events() { return game::GameEvents::Of(*world); }
};

TEST_F(QB_ManagerStatesTest, NothingRunsBeforeStartGame) {
  EXPECT_EQ(manager->CurrentState(), "");
  Steps(3);
  EXPECT_EQ(manager->CountCurrentChars(), 0);
  manager->TapToPlay();  // refused with a warning, no throw
  EXPECT_EQ(manager->CurrentState(), "");
  EXPECT_TRUE(log.Contains(engine::Severity::Warning, "tap to play outside the main menu"));
}

TEST_F(QB_ManagerStatesTest, StartGameEntersTheMainMenuAndBuildsAtTheEndOfTheFrame) {
  manager->StartGame();
  EXPECT_TRUE(log.Contains("--- Corvane Test Start Game ---"));
  EXPECT_EQ(manager->CurrentState(), "MainMenu");
  EXPECT_EQ(manager->CountCurrentChars(), 0);
  world->Step();
  // No start-crowd table here: one soldier, exactly at the spawn point.
  ASSERT_EQ(manager->CountCurrentChars(), 1);
  EXPECT_EQ(Soldier(0).GetNode().GetPosition(), manager->spawnPoint);
  EXPECT_EQ(Soldier(0).gun, system->userData->currentGunID);
}

TEST_F(QB_ManagerStatesTest, AStartCrowdIsScatteredWithinTheUnitDisc) {
  // The table has to be in place before StartGame, because the crowd size is taken from it when
  // the crowd is built; without it there would be one soldier.
  auto& upgrades = AddTable<game::UpgradeCharacterCollection>();
  upgrades.records = {{1, 12, 0}};
  manager->StartGame();
  world->Step();
  ASSERT_EQ(manager->CountCurrentChars(), 12);
  for (auto* soldier : manager->listCharacters) {
    const engine::Vector3 offset = soldier->GetNode().GetPosition() - manager->spawnPoint;
    EXPECT_EQ(offset.y, 0.0f);
    // The scatter is flat and round: height stays that of the spawn point, and x and z together
    // may be at most 1 away from it.
    EXPECT_LE(std::hypot(offset.x, offset.z), 1.0f);
  }
}

TEST_F(QB_ManagerStatesTest, StartingAgainFromTheMainMenuReplacesTheStandingCrowd) {
  auto& upgrades = AddTable<game::UpgradeCharacterCollection>();
  upgrades.records = {{1, 5, 0}};
  manager->StartGame();
  world->Step();
  ASSERT_EQ(manager->CountCurrentChars(), 5);
  manager->StartGame();  // a skipped bonus level builds the next one
  world->Step();
  EXPECT_EQ(manager->CountCurrentChars(), 5);
  // The roster alone could hide leftovers. If the first five were dropped from the list but not
  // given back, the pool would show 10 active here.
  EXPECT_EQ(ActiveSoldiersInPool(), 5);
}

TEST_F(QB_ManagerStatesTest, TapToPlayStartsTheRun) {
  std::vector<std::string> events;
  Events().Subscribe<game::events::TrackGameStart>(
      [&](const game::events::TrackGameStart& e) { events.push_back("start " + e.booster); });
  Events().Subscribe<game::events::PlayRunningSound>([&](const auto&) { events.push_back("running"); });
  manager->StartGame();
  world->Step();
  world->Step();
  manager->TapToPlay();
  EXPECT_EQ(manager->CurrentState(), "Playing");
  // The order is part of the check: the running sound goes out before the start is tracked.
  EXPECT_EQ(events, (std::vector<std::string>{"running", "start empty"}));
  EXPECT_FLOAT_EQ(manager->startPlayTime, static_cast<float>(world->GetTime().realtimeSinceStartup));
  EXPECT_EQ(Soldier(0).moveSpeed, 3.0f);
  Simulate(1.0f);
  manager->TapToPlay();  // a second tap changes nothing
  EXPECT_EQ(events.size(), 2u);
  EXPECT_NEAR(manager->playTime, 1.0f, 1e-4f);
  EXPECT_NEAR(manager->GetPlayTime(), 1.0f, 1e-4f);
  EXPECT_GT(Soldier(0).updates, 50);
}

// The level type is changed while the state is already Playing, and the next frame acts on it. So
// the per-frame check reads the type each time and does not keep the one from when the level
// began.
TEST_F(QB_ManagerStatesTest, AnEmptyRosterEndsANormalLevelFromThePerFrameCheckButNotABossLevel) {
  SetLevelType("Boss");
  EnterPlaying(0);
  Steps(5);
  EXPECT_EQ(manager->CurrentState(), "Playing");
  SetLevelType("Normal");
  world->Step();
  EXPECT_EQ(manager->CurrentState(), "Ending");
  EXPECT_FALSE(manager->isWinning);
}

// Entering Playing raises the running sound, which makes it a probe for the state's enter
// callback. A count still at 1 after resuming means that the callback was not run again.
TEST_F(QB_ManagerStatesTest, PauseAndResumeRunNoStateCallbacks) {
  int runningSounds = 0;
  Events().Subscribe<game::events::PlayRunningSound>([&](const auto&) { ++runningSounds; });
  EnterPlaying(3);
  ASSERT_EQ(runningSounds, 1);
  manager->PauseGame();
  EXPECT_TRUE(manager->IsPauseGame());
  const int updates = Soldier(0).updates;
  Steps(10);
  EXPECT_EQ(Soldier(0).updates, updates);  // the crowd stands still
  manager->PauseGame();                     // a second pause keeps the way back
  manager->ResumeGame();
  EXPECT_EQ(manager->CurrentState(), "Playing");
  EXPECT_EQ(runningSounds, 1);
  world->Step();
  EXPECT_EQ(Soldier(0).updates, updates + 1);
}

TEST_F(QB_ManagerStatesTest, LongShotSoundFollowsTheCrowdSize) {
  struct Case {
    int crowd;
    int level;
    bool individual;
  };
  // The rows fit crowd / 15 in whole numbers with a cap of 3: 14 gives 0, 15 gives 1, 44 gives 2,
  // and 60 gives 4, cut to 3. Individual sounds are on only at level 0. The sizes jump up and down
  // so that a value left over from the row before would mostly be caught.
  const Case cases[] = {{44, 2, false}, {14, 0, true}, {15, 1, false}, {60, 3, false}, {200, 3, false}, {1, 0, true}};
  int level = -1;
  bool individual = false;
  Events().Subscribe<game::events::PlayLongShootSound>([&](const auto& e) { level = e.volleys; });
  Events().Subscribe<game::events::SetIndependentShootingSfx>([&](const auto& e) { individual = e.on; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.crowd);
    manager->listCharacters.clear();
    for (int i = 0; i < c.crowd; ++i) manager->CreateCharacter(engine::kZero, true);
    manager->UpdateShootingSound();
    EXPECT_EQ(level, c.level);
    EXPECT_EQ(individual, c.individual);
  }
}

TEST_F(QB_ManagerStatesTest, FirstLevelProgressEventsGoOutOnceEachAt10_20And30Seconds) {
  std::vector<std::string> sent;
  Events().Subscribe<game::events::LogActionPhase10>(
      [&](const auto&) { sent.push_back("10 at " + std::to_string(manager->playTime)); });
  Events().Subscribe<game::events::LogActionPhase20>([&](const auto&) { sent.push_back("20"); });
  Events().Subscribe<game::events::LogActionPhase30>([&](const auto&) { sent.push_back("30"); });
  for (int levelMap : {1, 2}) {
    SCOPED_TRACE(levelMap);
    sent.clear();
    // Play time and the tracking timer are set back by hand, so that the second map starts its 45
    // seconds from zero like the first.
    manager->playTime = 0.0f;
    manager->nextTimeToTrackGameProgress = 0.0f;
    system->userData->LevelMap = levelMap;
    manager->listCharacters.clear();
    // One soldier is needed: with an empty roster the per-frame check would end the level long
    // before 30 seconds.
    EnterPlaying(1);
    Simulate(45.0f);
    if (levelMap == 1) {
      ASSERT_EQ(sent.size(), 3u);
      EXPECT_EQ(sent[0].substr(0, 6), "10 at ");
      // The text after the six characters of "10 at " is the play time when the event went out. It
      // must be past 10 seconds, but by less than a thirtieth of a second.
      EXPECT_GT(std::stof(sent[0].substr(6)), 10.0f);
      EXPECT_LT(std::stof(sent[0].substr(6)), 10.0f + 1.0f / 30.0f);
      EXPECT_EQ(sent[1], "20");
      EXPECT_EQ(sent[2], "30");
    } else {
      EXPECT_TRUE(sent.empty());
    }
  }
}

// The manager tells the crowd label the roster size (only when it changed),
// the crowd colour and when to hide, through its events.
TEST_F(QB_ManagerStatesTest, TheCrowdLabelIsToldTheRosterSizeAndTheCrowdColour) {
  manager->uiShowNumberChar = &world->CreateNode("CountLabel");
  game::GameTables::Of(*world).tables.teamColors = {{0, {1, 0, 0, 1}}, {1, {0, 1, 0, 1}}};
  std::vector<int> counts;
  std::vector<bool> shown;
  std::vector<game::events::CrowdColorChanged> colours;
  Events().Subscribe<game::events::CrowdCountChanged>([&](const auto& e) { counts.push_back(e.count); });
  Events().Subscribe<game::events::CrowdLabelShown>([&](const auto& e) { shown.push_back(e.visible); });
  Events().Subscribe<game::events::CrowdColorChanged>([&](const auto& e) { colours.push_back(e); });

  EnterPlaying(3);
  world->Step();
  Steps(2);
  ASSERT_FALSE(counts.empty());
  EXPECT_EQ(counts.back(), 3);
  const size_t told = counts.size();
  Steps(3);
  EXPECT_EQ(counts.size(), told);  // nothing changed, nothing told

  manager->ChangeColor(1);
  ASSERT_EQ(colours.size(), 1u);
  EXPECT_EQ(colours[0].colorId, 1);
  EXPECT_EQ(colours[0].color, engine::Vector4(0, 1, 0, 1));
  EXPECT_EQ(colours[0].count, 3);

  // One soldier comes at once and one at the next frame's end, so three frames are enough for the
  // label to hear 3 + 2 = 5.
  manager->AddMoreCharacter(game::ItemType::Add, 2);
  Steps(3);
  EXPECT_EQ(counts.back(), 5);
  manager->BonusGame(engine::kZero);
  ASSERT_FALSE(shown.empty());
  EXPECT_FALSE(shown.back());  // hidden for the end fight
}

TEST_F(QB_ManagerStatesTest, TheIdleCrowdIsPulledTowardItsAnchorInTheMainMenu) {
  manager->StartGame();
  world->Step();
  // There is no tap here, so the state stays MainMenu and the crowd is idle. The anchor is put at
  // x = 4, and the soldier has to cover more than 0.5 along x in half a second.
  crowdNode->SetPosition({4.0f, 0.0f, 0.0f});
  auto* first = manager->listCharacters.at(0);
  const engine::Vector3 before = first->GetNode().GetPosition();
  // Stand-ins carry no body; steering needs one, so give the first soldier one.
  first->rigidBody = &first->GetNode().AddComponent<engine::Rigidbody>();
  first->crowdAnchor = crowdNode;
  Simulate(0.5f);
  EXPECT_GT(first->GetNode().GetPosition().x, before.x + 0.5f);
}

}  // namespace
