/*
 * Builds the whole game scene without its UI and checks the wiring, the start, the number of draw
 * calls and the repair of a saved level. Content sets up the world's options and Quiet those of
 * the scene; the world is made first, and the scene returned by BuildGameScene refers to objects
 * inside it. Tests that need a running game then step the world a few frames before they look at
 * the level. State that the start depends on, such as the saved record, goes into the world before
 * the scene is built.
 */
#include "engine/core/Node.h"
#include "engine/pool/PoolManager.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawListBuilder.h"
#include "game/content/GameScene.h"
#include "game/core/GameLayers.h"
#include "game/core/QB_Manager.h"
#include "game/data/GSystem.h"
#include "game/data/UserData.h"
#include "game/tables/ConfigManagerBase.h"
#include "game/tables/MapsCollection.h"
#include "game/level/QB_LevelController.h"
#include "game/level/QB_LevelManager.h"
#include "game/core/QB_GameConstants.h"
#include "game/units/BulletSystem.h"
#include "game/units/QB_GroupMovingController.h"
#include "game/units/skills/QB_SkillObjectSpawner.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

engine::WorldOptions Content() {
  engine::WorldOptions options = testsupport::QuietWorldOptions();
  // Without the variable the default content root stays in place, so these tests still run and are
  // not skipped.
  if (const char* content = std::getenv("MF_CONTENT_DIR")) options.contentRoot = content;
  return options;
}

game::GameSceneOptions Quiet() {
  game::GameSceneOptions options;
  options.registerUI = false;
  // The preload counts are starting sizes and not limits: the fight test below goes up to 120
  // soldiers with these same options.
  options.preloadSoldiers = 2;
  options.preloadEnemies = 2;
  options.preloadBullets = 2;
  options.preloadEffects = 1;
  return options;
}

TEST(GameSceneTest, TheSceneHoldsEveryNamedPoolAndTheManagersReferences) {
  engine::World world(Content());
  game::GameScene scene = game::BuildGameScene(world, Quiet());
  for (const char* pool : {"Character", "EnemySoldier", "CoinItem", "EffectHit", "FloorInk", "BombExplosion",
                           "BulletPistol", "BulletRifle", "BulletShotgun", "BulletRPG", "BulletCrossbow"}) {
    EXPECT_TRUE(world.GetPools().HasPool(pool)) << pool;
  }
  // Addresses are compared, so Instance must find the very component the scene returned and not a
  // second one of the same type.
  EXPECT_EQ(game::QB_Manager::Instance(world), &scene.manager);
  EXPECT_EQ(game::QB_LevelManager::Instance(world), &scene.levelManager);
  EXPECT_EQ(scene.manager.groupMoving, &scene.groupMoving);
  EXPECT_EQ(scene.manager.endgameTrigger, &scene.endGameTrigger);
  EXPECT_EQ(scene.manager.centerSpawnPoint, &scene.centerSpawnPoint);
  EXPECT_EQ(scene.manager.stickmanGroup, &scene.stickmanGroup);
  EXPECT_NE(scene.manager.uiShowNumberChar, nullptr);
  EXPECT_NE(scene.manager.congratulationEffect, nullptr);
  EXPECT_NE(game::GameTables::Of(world).tables.themes.GetThemeByID(1), nullptr);
  EXPECT_EQ(game::GameTables::Of(world).tables.teamColors.size(), 6u);
  EXPECT_EQ(scene.groupMoving.camera, &scene.camera);
  EXPECT_EQ(engine::Camera::Main(world), &scene.camera);
  // The centre marker rides on the crowd anchor.
  EXPECT_TRUE(scene.centerSpawnPoint.IsChildOf(*scene.groupMoving.CenterOfFormation()));
  // So does the count label: steering sideways takes it along over the crowd.
  EXPECT_TRUE(scene.manager.uiShowNumberChar->IsChildOf(*scene.groupMoving.CenterOfFormation()));
}

TEST(GameSceneTest, TheFirstFrameStartsTheGameOnTheSavedLevel) {
  engine::World world(Content());
  game::GameScene scene = game::BuildGameScene(world, Quiet());
  // The level and its first soldiers are checked only after these frames, once the components have
  // had time to start.
  for (int i = 0; i < 3; ++i) world.Step();
  EXPECT_EQ(scene.manager.CurrentState(), "MainMenu");
  game::QB_LevelController* map = scene.levelManager.CurrentMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->levelObjectAnchors.size(), 30u);
  EXPECT_GT(scene.manager.CountCurrentChars(), 0);
}

// The level in the middle of a fight, drawn as the window would draw it: the
// draw calls stay few however many soldiers, enemies, shadows and tracers.
TEST(GameSceneTest, AFightDrawsInAFewCallsWhateverTheCrowd) {
  engine::World world(Content());
  world.GetInput().SetScreenSize(720, 1280);
  game::GameScene scene = game::BuildGameScene(world, Quiet());
  for (int i = 0; i < 3; ++i) world.Step();
  scene.manager.TapToPlay();
  world.Step();
  engine::DrawListBuilder builder;
  engine::DrawList drawList;
  std::vector<int> calls;
  for (const int soldiers : {10, 120}) {
    SCOPED_TRACE(soldiers);
    // The crowd's centre may have moved during the frames of the first pass, so it is read again
    // for each size.
    const engine::Vector3 at = scene.manager.CenterSpawnPoint();
    while (scene.manager.CountCurrentChars() < soldiers) scene.manager.CreateCharacter(at, true);
    // Both loops fill up to a target and keep what the first pass left. The enemies go from 10 / 4
    // = 2 to at least 120 / 4 = 30.
    while (static_cast<int>(scene.manager.listEnemy.size()) < soldiers / 4) {
      // The remainder runs from 0 to 7, which spreads the enemies over x from -3.5 to 3.5 in steps
      // of one. With eight already listed, the next is back at -3.5.
      const float x = static_cast<float>(scene.manager.listEnemy.size() % 8) - 3.5f;
      ASSERT_NE(scene.manager.CreateEnemy({x, 0.0f, at.z + 25.0f}, true), nullptr);
    }
    for (int i = 0; i < 30; ++i) world.Step();
    // The draw calls of a fight can be judged only while it lasts, so a game already won or lost
    // ends the test.
    ASSERT_EQ(scene.manager.CurrentState(), game::QB_GameConstants::PLAYING);
    builder.Build(world, {720, 1280}, drawList);
    const game::BulletSystem* flight = game::BulletSystem::Instance(world);
    ASSERT_NE(flight, nullptr);
    EXPECT_GT(flight->BatchedCount(), 0u) << "tracers fly drawn from the bullet pass's arrays";
    // The two counts must be equal, so the bullets account for every instance the draw list
    // reports as batched.
    EXPECT_EQ(drawList.stats.batchedInstances, static_cast<int>(flight->BatchedCount()));
    ASSERT_FALSE(drawList.unsortedBatches.empty()) << "shadow discs and tracers, unsorted";
    EXPECT_LE(drawList.transparentBatches.size(), 2u) << "only the gates' glass is sorted";
    calls.push_back(drawList.DrawCallCount());
  }
  EXPECT_LE(calls[1], calls[0] + 2) << "more soldiers add no calls (a new gun part or pose at most)";
  // The comparison above would also pass if both crowds were costly to draw; this fixed ceiling
  // rules that out.
  EXPECT_LE(calls[1], 40);
}

TEST(GameSceneTest, EveryEnemyConfigAndSkillEmissionHasItsPoolAndTheSkillSpawnerStands) {
  engine::World world(Content());
  game::BuildGameScene(world, Quiet());
  const game::AuthoredTables& tables = game::GameTables::Of(world).tables;
  for (const game::EnemyConfig& config : tables.enemyConfigs.EnemyConfigs) {
    EXPECT_TRUE(world.GetPools().HasPool(config.poolName)) << config.ID << " " << config.poolName;
  }
  for (const auto& [id, skill] : tables.skills.m_skillMap) {
    // Pool names are plain text in the tables, so the compiler cannot catch a wrong one. Looking
    // each one up here ties it to a pool before anything is spawned.
    for (const game::SkillEmissionConfig& emission : skill.SkillEmissions()) {
      EXPECT_TRUE(world.GetPools().HasPool(emission.SkillPoolName)) << id << " " << emission.SkillPoolName;
    }
  }
  EXPECT_NE(game::QB_SkillObjectSpawner::Instance(world), nullptr);
}

TEST(GameSceneTest, ASavedLevelOutsideTheTableIsBroughtBackAndThePlayerIsTold) {
  const struct {
    int saved;
    // A value of -1 means that no exact level is expected, because the last row depends on the
    // table. Such a case is checked only against the range from 1 to the number of rows.
    int played;
  } cases[] = {{-5, 1}, {0, 1}, {2147483647, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    std::vector<std::string> notices;
    engine::WorldOptions options = Content();
    // The callback holds a reference to notices, which is therefore declared before the world and
    // outlives it.
    options.storeNotice = [&](const std::string& text) { notices.push_back(text); };
    engine::World world(options);
    // The record is stored as text before the scene exists, as an earlier run would have left it.
    // For the first case the text is {"LevelMap": -5}.
    world.GetStore().SetString("MarchFireUserData", "{\"LevelMap\": " + std::to_string(c.saved) + "}");
    game::GameScene scene = game::BuildGameScene(world, Quiet());
    for (int i = 0; i < 3; ++i) world.Step();
    ASSERT_NE(scene.levelManager.CurrentMap(), nullptr) << "a level is built instead of none, run after run";
    const game::UserData& record = *game::GSystem::Instance(world)->userData;
    const int rows = static_cast<int>(
        DUroreduvi::Config::ConfigManagerBase::Instance(world)->GetConfig<game::MapsCollection>()->records.size());
    // Levels count from 1, so the number of rows is itself a valid level.
    EXPECT_GE(record.LevelMap, 1);
    EXPECT_LE(record.LevelMap, rows);
    if (c.played > 0) {
      EXPECT_EQ(record.LevelMap, c.played);
    }
    // One notice after three frames means the level is reported once and not again in each frame.
    // The assertion also guards the access to notices[0] below.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("Saved level " + std::to_string(c.saved) + " is outside the level table"),
              std::string::npos)
        << notices[0];
  }
}

TEST(GameSceneTest, TheGameNamesItsOwnLayersAndPutsItsUnitsOnThem) {
  engine::World world(Content());
  // This is asked before the scene is built, since building it is what registers the names; -1 is
  // the answer for an unknown one.
  EXPECT_EQ(world.GetLayers().NameToLayer("Enemy"), -1) << "the engine names no layer of the game";
  game::BuildGameScene(world, Quiet());
  const engine::Layers& layers = world.GetLayers();
  EXPECT_EQ(layers.NameToLayer("Enemy"), game::GameLayers::Enemy);
  EXPECT_EQ(layers.NameToLayer("Agent"), game::GameLayers::Agent);
  EXPECT_EQ(layers.NameToLayer("Bullet"), game::GameLayers::Bullet);
  for (const auto& [pool, layer] : {std::pair{"Character", "Agent"}, {"EnemySoldier", "Enemy"}, {"BulletRifle", "Bullet"}}) {
    engine::Node* node = world.GetPools().Spawn(pool, engine::kZero, engine::kIdentityRotation);
    ASSERT_NE(node, nullptr) << pool;
    // The node's layer number is turned back into a name, which checks the spawned unit and the
    // name table together.
    EXPECT_EQ(layers.LayerToName(node->GetLayer()), layer) << pool;
  }
}

}  // namespace
