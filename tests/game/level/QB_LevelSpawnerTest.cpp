/*
 * Builds levels from short cell texts and checks what each kind of cell brings into the world:
 * enemies, trucks with riders, barrel grids, traps and bridges. A cell's number is also the index
 * of its anchor, which a test passes to OnTriggerSpawnEnemy or lets the runner cross. Spawning is
 * spread over frames, so the world must be stepped before the manager's lists are counted.
 * Obstacles are the exception: they come with the level and need no trigger. The fixture preloads
 * nothing into the pools, and one test replaces the inline rows with the whole shipped table.
 */
#include "engine/core/Node.h"
#include "game/core/QB_Manager.h"
#include "game/level/QB_LevelController.h"
#include "game/level/QB_LevelObjectAnchor.h"
#include "game/units/QB_EnemyController.h"
#include "game/units/QB_GroupMovingController.h"
#include "game/units/enemies/QB_BarrelTrap.h"
#include "game/units/enemies/QB_EnemyBossSoloController.h"
#include "game/units/enemies/QB_TruckEnemyController.h"
#include "engine/pool/PoolManager.h"
#include "game/data/GSystem.h"
#include "game/data/UserData.h"
#include "game/tables/MapsCollection.h"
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
  // The first enemy comes with the call itself and the others follow every 6 frames. After 18
  // frames there are 1 + 3 = 4, and the fifth arrives at frame 24.
  EXPECT_EQ(scene.manager.listEnemy.size(), 1u);
  Steps(18);  // 0.3 s
  EXPECT_EQ(scene.manager.listEnemy.size(), 4u);
  Steps(12);
  ASSERT_EQ(scene.manager.listEnemy.size(), 5u);
  // A further half second shows that the routine ends at its count and does not go on to a sixth
  // enemy.
  Steps(30);
  EXPECT_EQ(scene.manager.listEnemy.size(), 5u);

  std::set<int> sideways;
  for (game::QB_CharacterController* unit : scene.manager.listEnemy) {
    auto* enemy = dynamic_cast<game::QB_EnemyController*>(unit);
    ASSERT_NE(enemy, nullptr);
    // Measured in the anchor's own space, so the expected numbers hold wherever the anchor stands
    // and whichever way it faces.
    const glm::vec3 local = anchor.InverseTransformPoint(enemy->GetNode().GetPosition());
    EXPECT_NEAR(local.z, -25.0f, 1e-3f) << "25 units back against the anchor's forward";
    // Sideways offsets are whole units from -4 to 3. Rounding first lets the test check both that
    // x is whole and that it lies in the range.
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
  // Moves the runner 0.8 a frame up to z = 56, with a step at each place so that no anchor is
  // jumped over. That crosses anchors 3 and 5 but not yet 6.
  for (int i = 0; i <= 70; ++i) {
    runner.SetPosition({0.0f, 0.0f, 0.8f * static_cast<float>(i)});
    Steps(1);
  }
  Steps(30);
  EXPECT_EQ(scene.manager.listEnemy.size(), 2u + 3u);
  // A crossed anchor switches its node off, while one not yet reached stays active.
  EXPECT_FALSE(level.levelObjectAnchors[3]->GetNode().IsActiveSelf());
  EXPECT_FALSE(level.levelObjectAnchors[5]->GetNode().IsActiveSelf());
  EXPECT_TRUE(level.levelObjectAnchors[6]->GetNode().IsActiveSelf());
}

TEST_F(QB_LevelSpawnerTest, StoppingTheSpawnerEndsEveryRoutineAtOnce) {
  game::QB_LevelController& level = Build({.cells = {{0, "Start"}, {7, "Enemy:C01-10"}, {20, "End"}}});
  level.OnTriggerSpawnEnemy(7);
  // After 12 frames about three of the ten enemies are out, so the routine is stopped in the
  // middle.
  Steps(12);
  scene.levelManager.StopSpawnEnemy();
  const size_t spawned = scene.manager.listEnemy.size();
  // The remaining enemies would need about 42 frames at 6 frames each, so 60 would show a routine
  // that is still running.
  Steps(60);
  EXPECT_EQ(scene.manager.listEnemy.size(), spawned);
  EXPECT_LT(spawned, 10u);
}

TEST_F(QB_LevelSpawnerTest, EveryEnemyKindComesFromItsOwnPoolWithItsUnitRow) {
  struct Case {
    const char* unit;
    const char* pool;
    float health;
  };
  const Case cases[] = {{"C02", "EnemySoldier", 6.0f}, {"S01", "EnemyNinja", 8.0f}, {"D01", "EnemyBomb", 20.0f},
                        {"S11", "EnemyGiant", 300.0f}, {"B01", "EnemyBoss", 1000.0f}};
  for (const Case& kind : cases) {
    SCOPED_TRACE(kind.unit);
    // Each round resets the level manager and empties the enemy list below, so that the counts
    // belong to the kind under test alone.
    scene.levelManager.ManualReset();
    game::QB_LevelController& level =
        Build({.cells = {{0, "Start"}, {6, std::string("Enemy:") + kind.unit + "-2"}, {20, "End"}}});
    scene.manager.listEnemy.clear();
    level.OnTriggerSpawnEnemy(6);
    Steps(12);
    ASSERT_EQ(scene.manager.listEnemy.size(), 2u);
    for (game::QB_CharacterController* unit : scene.manager.listEnemy) {
      EXPECT_TRUE(world->GetPools().IsSpawned(unit->GetNode()));
      // Ties the unit code in the cell to its pool: two enemies asked for, two objects out of the
      // pool of that name.
      EXPECT_EQ(world->GetPools().CountSpawned(kind.pool), 2u);
      EXPECT_FLOAT_EQ(unit->hp, kind.health);
    }
  }
  EXPECT_FALSE(log.Contains("not in this build"));
}

TEST_F(QB_LevelSpawnerTest, OnABossLevelTheBossStandsInTheMiddleOfTheRoad) {
  // A semicolon separates the unit entries of one cell, here one boss and six escorts.
  game::QB_LevelController& level =
      Build({.type = "Boss", .cells = {{0, "Start"}, {6, "Enemy:B01-1;C01-6"}, {20, "End"}}});
  level.OnTriggerSpawnEnemy(6);
  Steps(12);
  int bosses = 0;
  for (game::QB_CharacterController* unit : scene.manager.listEnemy) {
    if (dynamic_cast<game::QB_EnemyBossSoloController*>(unit) == nullptr) continue;
    ++bosses;
    // Ordinary enemies get a random sideways offset; the boss has to stand at exactly 0.
    EXPECT_FLOAT_EQ(unit->GetNode().GetPosition().x, 0.0f);
  }
  EXPECT_EQ(bosses, 1);
}

TEST_F(QB_LevelSpawnerTest, ATruckEntrySendsOneLoadedTruckPerRiderEntryFromAheadOfTheAnchor) {
  // The truck's unit stands before the bar and the rider groups after it. Each group gets a truck
  // of its own, so this cell gives two trucks, with 7 and 10 riders.
  game::QB_LevelController& level = Build({.cells = {{0, "Start"}, {4, "Enemy:V01|C02-7;C01-10"}, {20, "End"}}});
  const engine::Node& anchor = level.levelObjectAnchors[4]->GetNode();
  level.OnTriggerSpawnEnemy(4);
  Steps(12);
  ASSERT_EQ(scene.manager.listTruck.size(), 2u);
  // A multiset compares the loads without fixing which truck comes first, and would still count
  // two equal loads as two.
  std::multiset<size_t> riders;
  for (game::QB_CharacterController* unit : scene.manager.listTruck) {
    auto* truck = dynamic_cast<game::QB_TruckEnemyController*>(unit);
    ASSERT_NE(truck, nullptr);
    EXPECT_FLOAT_EQ(truck->hp, 150.0f) << "the truck's own unit row";
    riders.insert(truck->listEnemies.size());
    const glm::vec3 local = anchor.InverseTransformPoint(truck->GetNode().GetPosition());
    EXPECT_NEAR(local.z, -25.0f, 1e-3f);
    EXPECT_NEAR(local.x, 0.0f, 1e-3f) << "no sideways offset";
  }
  EXPECT_EQ(riders, (std::multiset<size_t>{7u, 10u}));
  EXPECT_TRUE(scene.manager.listEnemy.empty()) << "riders are not enemies until they jump off";
}

TEST_F(QB_LevelSpawnerTest, BarrelGridsStandThreeAnchorsAheadInFannedColumns) {
  // 5 columns fan out 0, -1.5, -3, +3, +1.5 from the entry; rows 1.5 apart.
  const std::vector<glm::vec3> five = game::BarrelGridOffsets(2, 5, 1.0f);
  // The offsets come row by row, so index 5 + j is column j of the second row. The entry of 1.0 is
  // mirrored to x = -1, and column 3 then lands at -1 + 3 = 2.
  ASSERT_EQ(five.size(), 10u);
  const float sideways[] = {0.0f, -1.5f, -3.0f, 3.0f, 1.5f};
  for (size_t j = 0; j < 5; ++j) {
    EXPECT_FLOAT_EQ(five[j].x, -1.0f + sideways[j]) << j;
    EXPECT_FLOAT_EQ(five[5 + j].z, 1.5f) << j;
  }
  EXPECT_FLOAT_EQ(game::BarrelGridOffsets(1, 1, 0.0f)[0].x, -0.2f) << "an entry on the line starts 0.2 off it";

  game::QB_LevelController& level =
      Build({.cells = {{0, "Start"}, {3, "Neutral:6"}, {6, "EnemyBarrel:N01-0.5-2-3"}, {20, "End"}}});
  // The call names anchor 3 although the barrels are written in cell 6: barrels are set up three
  // anchors early, so they stand there before the crowd arrives.
  level.OnTriggerSpawnEnemy(3);
  Steps(30);
  ASSERT_EQ(level.allBarrel.size(), 6u);
  EXPECT_EQ(scene.manager.listEnemy.size(), 6u) << "barrels count as enemies";
  const engine::Node& anchor = level.levelObjectAnchors[6]->GetNode();
  const glm::vec3 first = anchor.InverseTransformPoint(level.allBarrel[0]->GetNode().GetPosition());
  // The cell's position of 0.5 ends at the same -0.2 as the direct call with an entry of 0.0
  // above.
  EXPECT_NEAR(first.x, -0.2f, 1e-3f);
  EXPECT_NEAR(first.z, 0.0f, 1e-3f);
  EXPECT_FLOAT_EQ(level.allBarrel[0]->hp, 6.0f);

  level.ClearBarrel();
  // Clearing has to do both: return the barrels to their pool and take them off the enemy list,
  // where they are counted as enemies.
  EXPECT_EQ(world->GetPools().CountSpawned("BarrelTrap"), 0u);
  EXPECT_TRUE(scene.manager.listEnemy.empty());
}

TEST_F(QB_LevelSpawnerTest, EveryShippedRowSpawnsAllItsKinds) {
  auto* config = DUroreduvi::Config::ConfigManagerBase::Instance(*world);
  const auto& rows = config->GetConfig<game::MapsCollection>()->records;
  ASSERT_EQ(rows.size(), 44u);
  size_t trucks = 0;
  size_t enemies = 0;
  // Answers true for every flag, whatever its name or default, so content that depends on a flag
  // is spawned as well.
  scene.levelManager.readRemoteFlag = [](std::string_view, bool) { return true; };
  for (const game::MapsData& row : rows) {
    SCOPED_TRACE(row.Level);
    // The level number must be set before OnMainMenuIn, which builds the map for it.
    game::GSystem::Instance(*world)->userData->LevelMap = row.Level;
    scene.manager.OnMainMenuIn();
    game::QB_LevelController* level = scene.levelManager.CurrentMap();
    ASSERT_NE(level, nullptr);
    // Triggers every anchor at once, including those whose cell spawns nothing, which must be
    // harmless.
    for (size_t k = 0; k < level->levelObjectAnchors.size(); ++k) level->OnTriggerSpawnEnemy(static_cast<int>(k));
    Steps(10);
    trucks += scene.manager.listTruck.size();
    enemies += scene.manager.listEnemy.size();
    // Empties the truck list so that the next row does not count these trucks again.
    scene.manager.ClearTruck();
  }
  EXPECT_GT(trucks, 0u);
  EXPECT_GT(enemies, 0u);
  // Each text is the log message of a spawn kind that has no implementation; if none was logged,
  // no shipped row asked for such a kind.
  for (const char* stub : {"enemy kind is not in this build", "truck spawning is not in this build",
                           "barrel spawning is not in this build", "traps are not in this build",
                           "bridge jumpers are not in this build"}) {
    EXPECT_FALSE(log.Contains(stub)) << stub;
  }
}

TEST_F(QB_LevelSpawnerTest, TrapsAndBridgesAreBuiltWithTheLevel) {
  game::QB_LevelController& level =
      Build({.cells = {{0, "Start"}, {8, "Obstacle:SawSlide"}, {10, "ObsBridge01:C01-2"}, {20, "End"}}});
  // No anchor is triggered here; the steps only give the bridge time to bring out its jumpers.
  Steps(30);
  // The saw and the bridge with its two jumpers, who count as enemies.
  ASSERT_EQ(level.allObstacles.size(), 2u);
  EXPECT_EQ(scene.manager.listEnemy.size(), 2u);
  EXPECT_FALSE(log.Contains("not in this build"));
}

}  // namespace
