#include "engine/core/Node.h"
#include "game/core/QB_Manager.h"
#include "game/level/QB_LevelController.h"
#include "game/level/QB_LevelObjectAnchor.h"
#include "game/units/QB_EnemyController.h"
#include "game/units/QB_GroupMovingController.h"
#include "tests/game/level/LevelSceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using leveltest::Row;

class QB_LevelSpawnerTest : public leveltest::LevelSceneFixture {};

TEST_F(QB_LevelSpawnerTest, AnEnemyEntrySendsItsEnemiesOneTenthOfASecondApartFromAheadOfTheAnchor) {
  game::QB_LevelController& level = Build({.cells = {{0, "Start"}, {7, "Enemy:C01-5"}, {20, "End"}}});
  const engine::Node& anchor = level.levelObjectAnchors[7]->GetNode();
  level.OnTriggerSpawnEnemy(7);
  EXPECT_EQ(scene.manager.listEnemy.size(), 1u);
  Steps(18);  // 0.3 s
  EXPECT_EQ(scene.manager.listEnemy.size(), 4u);
  Steps(12);
  ASSERT_EQ(scene.manager.listEnemy.size(), 5u);
  Steps(30);
  EXPECT_EQ(scene.manager.listEnemy.size(), 5u);

  std::set<int> sideways;
  for (game::QB_CharacterController* unit : scene.manager.listEnemy) {
    auto* enemy = dynamic_cast<game::QB_EnemyController*>(unit);
    ASSERT_NE(enemy, nullptr);
    const glm::vec3 local = anchor.InverseTransformPoint(enemy->GetNode().GetPosition());
    EXPECT_NEAR(local.z, -25.0f, 1e-3f) << "25 units back against the anchor's forward";
    const float r = std::round(local.x);
    EXPECT_NEAR(local.x, r, 1e-3f);
    EXPECT_GE(r, -4.0f);
    EXPECT_LE(r, 3.0f);
    sideways.insert(static_cast<int>(r));
    // Heading down the road at the crowd.
    EXPECT_NEAR(glm::dot(enemy->GetVelocity(), anchor.Forward()), 1.0f, 1e-4f);
    EXPECT_EQ(enemy->chasingPoint, scene.groupMoving.CenterOfFormation());
  }
  EXPECT_GT(sideways.size(), 1u) << "spread across the road";
}

TEST_F(QB_LevelSpawnerTest, TheRunnerCrossingAnAnchorStartsItsSpawning) {
  game::QB_LevelController& level =
      Build({.cells = {{0, "Start"}, {3, "Enemy:C01-2"}, {5, "Enemy:C01-3"}, {20, "End"}}});
  engine::Node& runner = scene.groupMoving.GetNode();
  for (int i = 0; i <= 70; ++i) {
    runner.SetPosition({0.0f, 0.0f, 0.8f * static_cast<float>(i)});
    Steps(1);
  }
  Steps(30);
  EXPECT_EQ(scene.manager.listEnemy.size(), 2u + 3u);
  EXPECT_FALSE(level.levelObjectAnchors[3]->GetNode().IsActiveSelf());
  EXPECT_FALSE(level.levelObjectAnchors[5]->GetNode().IsActiveSelf());
  EXPECT_TRUE(level.levelObjectAnchors[6]->GetNode().IsActiveSelf());
}

TEST_F(QB_LevelSpawnerTest, StoppingTheSpawnerEndsEveryRoutineAtOnce) {
  game::QB_LevelController& level = Build({.cells = {{0, "Start"}, {7, "Enemy:C01-10"}, {20, "End"}}});
  level.OnTriggerSpawnEnemy(7);
  Steps(12);
  scene.levelManager.StopSpawnEnemy();
  const size_t spawned = scene.manager.listEnemy.size();
  Steps(60);
  EXPECT_EQ(scene.manager.listEnemy.size(), spawned);
  EXPECT_LT(spawned, 10u);
}

TEST_F(QB_LevelSpawnerTest, KindsNotInThisBuildAreLoggedAndSkipped) {
  game::QB_LevelController& level =
      Build({.cells = {{0, "Start"},
                       {4, "Enemy:V01|C02-7"},
                       {6, "Enemy:S01-2;C01-1"},
                       {8, "Obstacle:SawSlide"},
                       {10, "ObsBridge01:C01-2"},
                       {20, "End"}}});
  level.OnTriggerSpawnEnemy(4);
  level.OnTriggerSpawnEnemy(6);
  Steps(30);
  EXPECT_TRUE(log.Contains("truck spawning is not in this build"));
  EXPECT_TRUE(log.Contains("this enemy kind is not in this build"));
  // Traps and bridges are built: the saw and the bridge with its two jumpers.
  EXPECT_FALSE(log.Contains("traps are not in this build"));
  EXPECT_FALSE(log.Contains("bridge jumpers are not in this build"));
  ASSERT_EQ(level.allObstacles.size(), 2u);
  const int jumpers = 2;
  EXPECT_EQ(scene.manager.listEnemy.size(), 1u + jumpers);
}

}  // namespace
