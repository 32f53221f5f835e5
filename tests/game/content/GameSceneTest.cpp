#include "engine/core/Node.h"
#include "engine/pool/PoolManager.h"
#include "engine/render/Camera.h"
#include "game/content/GameScene.h"
#include "game/core/QB_Manager.h"
#include "game/level/QB_LevelController.h"
#include "game/level/QB_LevelManager.h"
#include "game/units/QB_GroupMovingController.h"
#include "game/units/skills/QB_SkillObjectSpawner.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

engine::WorldOptions Content() {
  engine::WorldOptions options = testsupport::QuietWorldOptions();
  if (const char* content = std::getenv("MF_CONTENT_DIR")) options.contentRoot = content;
  return options;
}

game::GameSceneOptions Quiet() {
  game::GameSceneOptions options;
  options.registerUI = false;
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
  EXPECT_EQ(game::QB_Manager::Instance(world), &scene.manager);
  EXPECT_EQ(game::QB_LevelManager::Instance(world), &scene.levelManager);
  EXPECT_EQ(scene.manager.groupMoving, &scene.groupMoving);
  EXPECT_EQ(scene.manager.endgameTrigger, &scene.endGameTrigger);
  EXPECT_EQ(scene.manager.centerSpawnPoint, &scene.centerSpawnPoint);
  EXPECT_EQ(scene.manager.stickmanGroup, &scene.stickmanGroup);
  EXPECT_NE(scene.manager.uiShowNumberChar, nullptr);
  EXPECT_NE(scene.manager.congratulationEffect, nullptr);
  ASSERT_NE(scene.manager.theme, nullptr);
  EXPECT_NE(scene.manager.theme->GetThemeByID(1), nullptr);
  EXPECT_EQ(scene.manager.teamColors.size(), 6u);
  EXPECT_EQ(scene.groupMoving.camera, &scene.camera);
  EXPECT_EQ(engine::Camera::Main(world), &scene.camera);
  // The centre marker rides on the crowd anchor.
  EXPECT_TRUE(scene.centerSpawnPoint.IsChildOf(*scene.groupMoving.CenterOfFormation()));
}

TEST(GameSceneTest, TheFirstFrameStartsTheGameOnTheSavedLevel) {
  engine::World world(Content());
  game::GameScene scene = game::BuildGameScene(world, Quiet());
  for (int i = 0; i < 3; ++i) world.Step();
  EXPECT_EQ(scene.manager.CurrentState(), "MainMenu");
  game::QB_LevelController* map = scene.levelManager.CurrentMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->levelObjectAnchors.size(), 30u);
  EXPECT_GT(scene.manager.CountCurrentChars(), 0);
}

}  // namespace

namespace {

TEST(GameSceneTest, EveryEnemyConfigAndSkillEmissionHasItsPoolAndTheSkillSpawnerStands) {
  engine::World world(Content());
  game::BuildGameScene(world, Quiet());
  const game::AuthoredTables& tables = game::GameTables::Of(world).tables;
  for (const game::EnemyConfig& config : tables.enemyConfigs.EnemyConfigs) {
    EXPECT_TRUE(world.GetPools().HasPool(config.poolName)) << config.ID << " " << config.poolName;
  }
  for (const auto& [id, skill] : tables.skills.m_skillMap) {
    for (const game::SkillEmissionConfig& emission : skill.SkillEmissions()) {
      EXPECT_TRUE(world.GetPools().HasPool(emission.SkillPoolName)) << id << " " << emission.SkillPoolName;
    }
  }
  EXPECT_NE(game::QB_SkillObjectSpawner::Instance(world), nullptr);
}

}  // namespace
