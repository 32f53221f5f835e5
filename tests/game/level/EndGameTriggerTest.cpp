/*
 * Steps a level's finish frame by frame and checks the block the soldiers form there and the timed
 * rules that settle the end fight. The fixture builds a short level and keeps the trigger's
 * position, from which the tests place their units. A test then calls Form(), which starts the
 * block and the timers, and uses Seconds() to stop just before and just after a limit. The limits
 * checked are 1.5 seconds for the verdict, 7 for pulling soldiers back, 8 for distant enemies, 10
 * for distant soldiers and 20 for a forced win.
 */
#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/QB_Manager.h"
#include "game/level/EndGameTrigger.h"
#include "game/units/QB_CharacterController.h"
#include "tests/game/level/LevelSceneFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using leveltest::Row;

class EndGameTriggerTest : public leveltest::LevelSceneFixture {
 protected:
  EndGameTriggerTest() {
    Build({.cells = {{0, "Start"}, {10, "End"}}});
    // Read only after Build, because the trigger's place belongs to the level just built.
    finish = scene.endGameTrigger.GetNode().GetPosition();
  }

  // Places the crowd short of the finish in rows of ten, 0.3 apart, each row 0.5 further back.
  // Soldier 12, for example, stands at x 0.6 and z -3.5 from the finish. The returned order is the
  // order of creation, which the block test relies on for its indices.
  std::vector<game::QB_CharacterController*> Soldiers(int count) {
    std::vector<game::QB_CharacterController*> made;
    for (int i = 0; i < count; ++i) {
      made.push_back(scene.manager.CreateCharacter(finish + glm::vec3(0.3f * static_cast<float>(i % 10), 0.0f,
                                                                       -3.0f - 0.5f * static_cast<float>(i / 10)),
                                                   true));
    }
    return made;
  }

  // As the crowd reaching the finish would: the trigger is spent, then the block forms.
  void Form() {
    // The flag marks the trigger as fired, so a soldier touching it in the following steps does
    // not start a second formation.
    scene.endGameTrigger.isActive = true;
    scene.endGameTrigger.CreateDefFormation();
  }

  // Converts to frames at 60 per second. Adding 0.5 rounds to the nearest frame, so 1.45 seconds
  // gives 87 steps even if the float product falls slightly below 87.
  void Seconds(float seconds) { Steps(static_cast<int>(seconds * 60.0f + 0.5f)); }

  glm::vec3 finish{0.0f};
};

// Compares the ground position only; height is left free.
void ExpectNearXZ(glm::vec3 a, glm::vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-2f);
  EXPECT_NEAR(a.z, b.z, 1e-2f);
}

TEST_F(EndGameTriggerTest, TheBlockStandsInColumnsAheadOfTheFinish) {
  struct Case {
    int soldiers;
    int columns;
  };
  // The cases cover no full row, full rows with a remainder, and a wider pitch. 7 soldiers in 10
  // columns give 0 rows and 7 left over, 45 give 4 rows and 5 left over, and 12 in 5 columns give
  // 2 rows and 2 left over.
  for (const Case c : {Case{7, 10}, Case{45, 10}, Case{12, 5}}) {
    // Without this the soldiers of the case before would still be listed and take places in the
    // next block.
    scene.manager.listCharacters.clear();
    scene.manager.endgameFormationSizeX = c.columns;
    const std::vector<game::QB_CharacterController*> soldiers = Soldiers(c.soldiers);
    Form();
    Seconds(1.05f);
    const glm::vec3 origin = finish + glm::vec3(-4.5f, 0.0f, 1.5f);
    // The columns share a width of 10, so ten columns stand 1 apart and five stand 2 apart.
    const float pitch = 10.0f / static_cast<float>(c.columns);
    const int rows = c.soldiers / c.columns;
    for (int i = 0; i < c.columns; ++i) {
      for (int j = 0; j < rows; ++j) {
        // Columns are filled one after the other, not rows. With 45 soldiers and 4 rows, soldier 5
        // has i = 1 and j = 1 and stands at x 1, z 0.8 from the origin.
        ExpectNearXZ(soldiers[static_cast<size_t>(i * rows + j)]->GetNode().GetPosition(),
                     origin + glm::vec3(pitch * static_cast<float>(i), 0.0f, 0.8f * static_cast<float>(j)));
      }
    }
    // The remainder forms one more row behind the full ones, always 1 apart whatever the column
    // pitch. With 12 soldiers in 5 columns, soldiers 10 and 11 stand at x 0 and 1, z 1.6.
    for (int k = 0; c.columns * rows + k < c.soldiers; ++k) {
      ExpectNearXZ(soldiers[static_cast<size_t>(c.columns * rows + k)]->GetNode().GetPosition(),
                   origin + glm::vec3(static_cast<float>(k), 0.0f, 0.8f * static_cast<float>(rows)));
    }
  }
}

TEST_F(EndGameTriggerTest, TheVerdictMayBeJudgedAfterOneAndAHalfRealSeconds) {
  Soldiers(3);
  world->GetTime().timeScale = 0.5f;  // the timers ignore game speed
  Form();
  // This is frame 87 and the next check falls on frame 93, either side of the limit at frame 90. A
  // timer slowed by the time scale of 0.5 would need 180 frames.
  Seconds(1.45f);
  EXPECT_FALSE(scene.manager.CanCheckEndGame);
  Seconds(0.1f);
  EXPECT_TRUE(scene.manager.CanCheckEndGame);
}

TEST_F(EndGameTriggerTest, EnemiesThatNeverReachTheArenaDieAtEightSeconds) {
  Soldiers(3);
  game::QB_CharacterController* far = scene.manager.CreateEnemy(finish + glm::vec3(0.0f, 0.0f, -60.0f), true);
  ASSERT_NE(far, nullptr);
  Form();
  Seconds(7.9f);
  EXPECT_FALSE(far->IsDead());
  Seconds(0.2f);
  EXPECT_TRUE(far->IsDead());
}

TEST_F(EndGameTriggerTest, AnEnemyInTheArenaKeepsTheFightGoing) {
  Soldiers(3);
  // The distant enemy stands where it stood in the test before, so this one, 8 units past the
  // finish, is the only difference. Its presence holds back the eight-second rule for both.
  game::QB_CharacterController* near = scene.manager.CreateEnemy(finish + glm::vec3(0.0f, 0.0f, 8.0f), true);
  game::QB_CharacterController* far = scene.manager.CreateEnemy(finish + glm::vec3(0.0f, 0.0f, -60.0f), true);
  Form();
  Seconds(8.2f);
  EXPECT_FALSE(near->IsDead());
  EXPECT_FALSE(far->IsDead());
}

TEST_F(EndGameTriggerTest, SoldiersOutOfTheArenaDieAtTenSeconds) {
  const std::vector<game::QB_CharacterController*> soldiers = Soldiers(4);
  scene.manager.CreateEnemy(finish + glm::vec3(0.0f, 0.0f, 8.0f), true);
  Form();
  Seconds(1.2f);
  // Moved only after the block has formed, so that forming up does not carry them back. The checks
  // then fall at 9.9 and 10.1 seconds after Form().
  for (game::QB_CharacterController* soldier : soldiers) soldier->GetNode().SetPosition(finish + glm::vec3(0, 0, -80));
  Seconds(8.7f);
  for (game::QB_CharacterController* soldier : soldiers) EXPECT_FALSE(soldier->IsDead());
  Seconds(0.2f);
  for (game::QB_CharacterController* soldier : soldiers) EXPECT_TRUE(soldier->IsDead());
}

TEST_F(EndGameTriggerTest, AFightNoRuleEndsIsWonAtTwentySeconds) {
  Soldiers(3);
  // Standing in the arena, out of the block's reach: neither stuck rule applies.
  game::QB_CharacterController* standing = scene.manager.CreateEnemy(finish + glm::vec3(0.0f, 0.0f, 8.0f), true);
  ASSERT_NE(standing, nullptr);
  // With no speed the enemy stays where it was placed, in the arena but away from the soldiers,
  // until the twenty-second limit.
  standing->SetSpeed(0.0f);
  Form();
  Seconds(19.8f);
  EXPECT_FALSE(standing->IsDead());
  EXPECT_FALSE(scene.endGameTrigger.FightTimedOut());
  Seconds(0.4f);
  EXPECT_TRUE(standing->IsDead());
  EXPECT_TRUE(scene.manager.listEnemy.empty());
  // A last guard: it says so, and the run's summary can count it.
  EXPECT_TRUE(scene.endGameTrigger.FightTimedOut());
  EXPECT_TRUE(log.Contains(engine::Severity::Warning, "End fight undecided after 20 s"));
  scene.endGameTrigger.Arm();
  EXPECT_FALSE(scene.endGameTrigger.FightTimedOut()) << "the next level starts without it";
}

TEST_F(EndGameTriggerTest, EnemiesStillOnTheirWayDieOnceTheArenaIsEmpty) {
  // The crowd outran them: they chase it from far down the road at their own
  // pace, while the fight in the arena goes on past eight seconds.
  Soldiers(3);
  game::QB_CharacterController* fighting = scene.manager.CreateEnemy(finish + glm::vec3(0.0f, 0.0f, 8.0f), true);
  std::vector<game::QB_CharacterController*> onTheirWay = {
      scene.manager.CreateEnemy(finish + glm::vec3(0.0f, 0.0f, -60.0f), true),
      scene.manager.CreateEnemy(finish + glm::vec3(2.0f, 0.0f, -75.0f), true)};
  for (game::QB_CharacterController* enemy : {fighting, onTheirWay[0], onTheirWay[1]}) {
    ASSERT_NE(enemy, nullptr);
    enemy->SetSpeed(0.0f);
  }
  Form();
  // Past the eight-second limit, yet the distant enemies live because one enemy is still in the
  // arena.
  Seconds(9.5f);
  for (game::QB_CharacterController* enemy : onTheirWay) EXPECT_FALSE(enemy->IsDead()) << "the arena still fights";
  fighting->TakeDamage(10000.0f);
  // Two frames are enough for the rule to notice the empty arena. The distant enemies die with
  // that fight, long before twenty seconds, so the timeout flag stays down.
  Steps(2);
  for (game::QB_CharacterController* enemy : onTheirWay) EXPECT_TRUE(enemy->IsDead());
  EXPECT_TRUE(scene.manager.listEnemy.empty());
  EXPECT_FALSE(scene.endGameTrigger.FightTimedOut());
}

TEST_F(EndGameTriggerTest, SoldiersInTheBlockSurviveTheSoldierRule) {
  const std::vector<game::QB_CharacterController*> soldiers = Soldiers(4);
  scene.manager.CreateEnemy(finish + glm::vec3(0.0f, 0.0f, 8.0f), true);
  Form();
  // The same crowd and enemy as in the ten-second test, but nobody is moved away; past the limit,
  // only the soldiers' place decides that they live.
  Seconds(10.3f);
  for (game::QB_CharacterController* soldier : soldiers) EXPECT_FALSE(soldier->IsDead());
}

TEST_F(EndGameTriggerTest, StragglersFarDownTheArenaArePulledBackAtSevenSeconds) {
  const std::vector<game::QB_CharacterController*> soldiers = Soldiers(2);
  scene.manager.CreateEnemy(finish + glm::vec3(0.0f, 0.0f, 8.0f), true);
  Form();
  Seconds(1.2f);
  const glm::vec3 inBlock = soldiers[0]->GetNode().GetPosition();
  soldiers[1]->GetNode().SetPosition(finish + glm::vec3(2.0f, 0.0f, 12.0f));
  // Brings the time since Form() to 6.9 seconds, just before the pull, so the moved soldier must
  // still be where it was put.
  Seconds(5.7f);
  ExpectNearXZ(soldiers[1]->GetNode().GetPosition(), finish + glm::vec3(2.0f, 0.0f, 12.0f));
  Seconds(0.7f);
  // The pull ends at one fixed point, 1.5 past the finish on its middle line. The first soldier
  // stands 4.5 to the side of that point, inside the limit of 5, and keeps its place.
  ExpectNearXZ(soldiers[1]->GetNode().GetPosition(), finish + glm::vec3(0.0f, 0.0f, 1.5f));
  ExpectNearXZ(soldiers[0]->GetNode().GetPosition(), inBlock);  // within 5 units: stays
}

TEST_F(EndGameTriggerTest, ARearmedTriggerDropsTheTimersOfTheLevelBefore) {
  Soldiers(2);
  game::QB_CharacterController* far = scene.manager.CreateEnemy(finish + glm::vec3(0.0f, 0.0f, -60.0f), true);
  Form();
  Seconds(1.0f);
  scene.endGameTrigger.Arm();
  // Ten seconds after Form() in all, so the timers for 1.5 and 8 seconds would have run out had
  // Arm() not dropped them.
  Seconds(9.0f);
  EXPECT_FALSE(scene.manager.CanCheckEndGame);
  EXPECT_FALSE(far->IsDead());
  EXPECT_FALSE(scene.endGameTrigger.isActive);
}

TEST_F(EndGameTriggerTest, OnlyThePlayersCrowdFiresItAndOnlyOnce) {
  // Makes a kinematic body that the test moves by hand. Enemy and player get the same shape and
  // path, so only the tag can explain a different result.
  auto body = [this](const char* tag) -> engine::Node& {
    engine::Node& node = world->CreateNode(tag);
    node.SetTag(tag);
    node.SetPosition(finish + glm::vec3(0.0f, 0.0f, -4.0f));
    auto& rigid = node.AddComponent<engine::Rigidbody>();
    rigid.SetKinematic(true);
    node.AddComponent<engine::SphereCollider>(0.4f, glm::vec3(0.0f, 0.5f, 0.0f));
    return node;
  };
  engine::Node& enemy = body("Enemy");
  for (int i = 0; i < 10; ++i) {
    // Each step moves 0.8, the diameter of the sphere, so the path from -4 to 3.2 leaves no gap in
    // which the trigger could be jumped over.
    enemy.SetPosition(finish + glm::vec3(0.0f, 0.0f, -4.0f + 0.8f * static_cast<float>(i)));
    Steps(1);
  }
  EXPECT_FALSE(scene.endGameTrigger.isActive);
  engine::Node& player = body("Player");
  for (int i = 0; i < 10; ++i) {
    player.SetPosition(finish + glm::vec3(0.0f, 0.0f, -4.0f + 0.8f * static_cast<float>(i)));
    Steps(1);
  }
  EXPECT_TRUE(scene.endGameTrigger.isActive);
  // ManualReset leaves a fired trigger fired; it is Arm() that makes it ready again.
  scene.endGameTrigger.ManualReset();
  EXPECT_TRUE(scene.endGameTrigger.isActive);
}

}  // namespace
