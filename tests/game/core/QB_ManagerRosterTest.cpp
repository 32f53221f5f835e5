/*
 * Tests how the manager's roster of soldiers grows, shrinks and ends a level. The tests build a
 * crowd through the shared fixture, call the manager directly, and step the world where an effect
 * is spread over frames: growth adds a soldier at each frame's end, while removal and damage act
 * within the call. The roster list is the shared state and its order matters, because gates kill
 * from the front and gun sounds go by position. When the last soldier dies, the level kind decides
 * between a win, a loss at once and a delayed loss.
 */
#include "game/tables/GameTables.h"
#include "tests/game/core/FlowFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using flowtest::FlowFixture;
using game::ItemType;

class QB_ManagerRosterTest : public FlowFixture {};

// One gate applied to a crowd of a given size. For Mul the soldiers added are crowd * (number -
// 1), so 3 on a crowd of 10 adds 20; for Add it is the number itself, whatever the crowd.
struct GrowthCase {
  ItemType type;
  int number;
  int crowd;
  int added;
};

TEST_F(QB_ManagerRosterTest, GatesGrowTheCrowdOneSoldierPerFrame) {
  const GrowthCase cases[] = {
      {ItemType::Add, 5, 3, 5},   // +5
      {ItemType::Mul, 2, 0, 0},   // ×2 on nobody
      {ItemType::Mul, 3, 10, 20}, // ×3 multiplies what it finds
      {ItemType::Mul, 1, 7, 0},   // ×1 adds nothing
      {ItemType::Add, 0, 4, 0},
  };
  for (const GrowthCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(c.type) << " number " << c.number);
    manager->listCharacters.clear();
    for (int i = 0; i < c.crowd; ++i) manager->CreateCharacter(engine::kZero, true);
    manager->AddMoreCharacter(c.type, c.number);
    // The first soldier comes at once, then one at each frame's end.
    EXPECT_EQ(manager->CountCurrentChars(), c.crowd + (c.added > 0 ? 1 : 0));
    // Runs three frames longer than the growth needs, to show that it stops. For +5 on a crowd of
    // 3 the count is 4 at once, 5 after frame 1, 8 after frame 4, and must still be 8 after frame
    // 8.
    for (int frame = 1; frame <= c.added + 3; ++frame) {
      world->Step();
      EXPECT_EQ(manager->CountCurrentChars(), c.crowd + std::min(c.added, frame + 1)) << "after frame " << frame;
    }
  }
}

// The positions are read only after the last move, so this also shows that soldiers already
// standing are not carried along when the node moves on.
TEST_F(QB_ManagerRosterTest, EachNewSoldierStandsAtTheCrowdNodeOfItsFrame) {
  crowdNode->SetLocalPosition({1.0f, 0.0f, 0.0f});
  manager->AddMoreCharacter(ItemType::Add, 3);
  crowdNode->SetLocalPosition({2.0f, 0.0f, 5.0f});
  world->Step();  // the second soldier is made at this frame's end
  crowdNode->SetLocalPosition({-3.0f, 0.0f, 9.0f});
  world->Step();
  ASSERT_EQ(manager->CountCurrentChars(), 3);
  EXPECT_EQ(Soldier(0).GetNode().GetPosition(), engine::Vector3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(Soldier(1).GetNode().GetPosition(), engine::Vector3(2.0f, 0.0f, 5.0f));
  EXPECT_EQ(Soldier(2).GetNode().GetPosition(), engine::Vector3(-3.0f, 0.0f, 9.0f));
  EXPECT_EQ(Soldier(2).GetNode().GetParent(), manager->stickmanGroup);
}

// Two growths run side by side: each gives one soldier at once and one at the first frame's end, 2
// + 2 = 4. Sixteen are still owed when stopped is set, and none of them comes.
TEST_F(QB_ManagerRosterTest, ReachingTheFinishStopsEveryGrowthAfterItsCurrentSoldier) {
  manager->AddMoreCharacter(ItemType::Add, 10);
  manager->AddMoreCharacter(ItemType::Add, 10);
  world->Step();
  EXPECT_EQ(manager->CountCurrentChars(), 4);
  manager->stopped = true;
  Steps(5);
  EXPECT_EQ(manager->CountCurrentChars(), 4);
}

// Mul takes away crowd / number in whole soldiers: 30 / 3 = 10 go, but 3 / 4 gives 0 and nobody
// goes. Zero needs its own path, because it cannot divide.
TEST_F(QB_ManagerRosterTest, WrongColourGatesKillAtOnceFromTheFront) {
  struct Case {
    ItemType type;
    int number;
    int crowd;
    int left;
  };
  const Case cases[] = {
      {ItemType::Mul, 3, 30, 20},  // one third
      {ItemType::Add, 4, 10, 6},
      {ItemType::Mul, 0, 10, 10},  // ×0 removes nothing
      {ItemType::Mul, 4, 3, 3},
  };
  EnterPlaying(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(c.type) << " number " << c.number);
    manager->listCharacters.clear();
    for (int i = 0; i < c.crowd; ++i) manager->CreateCharacter(engine::kZero, true);
    auto* survivor = manager->listCharacters.back();
    manager->RemoveCharacter(c.type, c.number);
    EXPECT_EQ(manager->CountCurrentChars(), c.left);
    EXPECT_EQ(manager->listCharacters.back(), survivor);
  }
  EXPECT_EQ(manager->CurrentState(), "Playing");
}

TEST_F(QB_ManagerRosterTest, RemovingFromAnEmptyRosterLosesTheLevelOnce) {
  EnterPlaying(0);
  manager->totalRewardCoin = 12.0f;
  manager->RemoveCharacter(ItemType::Add, 3);
  EXPECT_EQ(manager->CurrentState(), "Ending");
  EXPECT_FALSE(manager->isWinning);
  EXPECT_EQ(manager->totalRewardCoin, 0.0f);
  EXPECT_EQ(manager->numberPlayTime, 1);  // the end ran once
}

TEST_F(QB_ManagerRosterTest, TheLastSoldiersDeathDecidesByLevelKind) {
  struct Case {
    const char* type;
    const char* state;
    bool won;
  };
  // The Boss row stays in Playing because its loss is delayed, yet EndGame is already set and
  // isFighting cleared by then, as in the other rows.
  const Case cases[] = {{"Normal", "Ending", false}, {"Bonus", "Ending", true}, {"Boss", "Playing", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SetLevelType(c.type);
    manager->EndGame = false;
    manager->isWinning = false;
    manager->listCharacters.clear();
    EnterPlaying(2);
    // A dead soldier leaves the roster at once, so Soldier(0) is a different one at the second
    // hit.
    Soldier(0).TakeDamage(5.0f);
    EXPECT_EQ(manager->CurrentState(), "Playing");
    Soldier(0).TakeDamage(5.0f);
    EXPECT_EQ(manager->CurrentState(), c.state);
    EXPECT_EQ(manager->isWinning, c.won);
    EXPECT_TRUE(manager->EndGame);
    EXPECT_FALSE(manager->isFighting);
    if (manager->CurrentState() == "Ending") manager->GetStateMachine().SetCurrentState("MainMenu");
  }
}

TEST_F(QB_ManagerRosterTest, OnABossLevelTheLossComesTwoRealSecondsLater) {
  SetLevelType("Boss");
  EnterPlaying(1);
  // At a quarter of the speed, two seconds of game time would take four times as many steps. The
  // checks after 115 and 121 steps bracket two real seconds, so a timer on game time would still
  // be waiting at the second one.
  world->GetTime().timeScale = 0.25f;  // real time, not game time
  Soldier(0).TakeDamage(5.0f);
  Steps(115);
  EXPECT_EQ(manager->CurrentState(), "Playing");
  Steps(6);
  EXPECT_EQ(manager->CurrentState(), "Ending");
  EXPECT_FALSE(manager->isWinning);
}

TEST_F(QB_ManagerRosterTest, ASecondLastSoldierDeathChangesNothing) {
  SetLevelType("Bonus");
  EnterPlaying(1);
  Soldier(0).TakeDamage(5.0f);
  ASSERT_EQ(manager->CurrentState(), "Ending");
  const int ended = manager->numberPlayTime;
  // Only the state is put back by hand; the test leaves EndGame alone. If the next death ran the
  // end again, numberPlayTime would go up.
  manager->GetStateMachine().SetCurrentState("Playing");
  manager->CreateCharacter(engine::kZero, true);
  Soldier(0).TakeDamage(5.0f);
  EXPECT_EQ(manager->CurrentState(), "Playing");
  EXPECT_EQ(manager->numberPlayTime, ended);
}

TEST_F(QB_ManagerRosterTest, OneSoldierInTenPlaysGunSounds) {
  manager->currentGunID = "G01";
  for (int i = 0; i < 25; ++i) manager->CreateCharacter(engine::kZero, true);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(Soldier(i).LastSound(), i == 0 || i == 10 || i == 20) << i;
  // After the first three die, ChangeGun counts roster positions afresh.
  for (int i = 0; i < 3; ++i) Soldier(0).TakeDamage(5.0f);
  manager->ChangeGun("G07");
  EXPECT_EQ(manager->currentGunID, "G07");
  // The roster closes up as soldiers die, so the one now at 10 was made at 13 and had no sound,
  // while the one made at 10 now stands at 7 and must lose it.
  for (int i = 0; i < 22; ++i) {
    EXPECT_EQ(Soldier(i).gun, "G07");
    EXPECT_EQ(Soldier(i).LastSound(), i % 10 == 0) << i;
  }
}

TEST_F(QB_ManagerRosterTest, DeadSoldiersLeaveTheRosterAndTheFallList) {
  for (int i = 0; i < 3; ++i) manager->CreateCharacter(engine::kZero, true);
  auto* faller = manager->listCharacters[1];
  manager->AddCharacterToDropList(faller);
  EXPECT_TRUE(faller->IsDropDown());
  EXPECT_EQ(faller->GetNode().GetParent(), nullptr);
  faller->TakeDamage(5.0f);
  EXPECT_EQ(manager->CountCurrentChars(), 2);
  EXPECT_TRUE(manager->listDropDownCharacters.empty());
  EXPECT_EQ(ActiveSoldiersInPool(), 2);
}

TEST_F(QB_ManagerRosterTest, RandomSoldierIsNoneOnAnEmptyRosterAndAlwaysFromIt) {
  EXPECT_EQ(manager->GetRandomSoldier(), nullptr);
  for (int i = 0; i < 4; ++i) manager->CreateCharacter(engine::kZero, true);
  std::set<game::QB_CharacterController*> seen;
  for (int i = 0; i < 200; ++i) seen.insert(manager->GetRandomSoldier());
  // Equal sets prove two things: no draw came from outside the roster, null included, and each
  // soldier can be drawn. With even draws, missing one of 4 in 200 tries is practically
  // impossible.
  EXPECT_EQ(seen, std::set<game::QB_CharacterController*>(manager->listCharacters.begin(), manager->listCharacters.end()));
}

TEST_F(QB_ManagerRosterTest, ChangeColorByIdRecolorsTheCrowd) {
  game::GameTables::Of(*world).tables.teamColors = {{0, {1, 0, 0, 1}}, {1, {1, 1, 0, 1}}, {2, {0, 0, 1, 1}}};
  for (int i = 0; i < 3; ++i) manager->CreateCharacter(engine::kZero, true);
  manager->ChangeColor(2);
  EXPECT_EQ(manager->CurrentTeamColor().ID, 2);
  EXPECT_EQ(manager->CurrentTeamColor().Color, engine::Vector4(0, 0, 1, 1));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Soldier(i).ID(), 2);
  manager->ChangeColor(9);  // unknown: nothing changes
  EXPECT_EQ(manager->CurrentTeamColor().ID, 2);
}

}  // namespace
