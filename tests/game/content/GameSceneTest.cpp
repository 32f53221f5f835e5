#include "engine/core/Node.h"
#include "engine/pool/PoolManager.h"
#include "engine/render/Camera.h"
#include "game/content/GameScene.h"
#include "game/core/QB_Manager.h"
#include "game/data/GSystem.h"
#include "game/data/UserData.h"
#include "game/level/ConfigManagerBase.h"
#include "game/level/MapsCollection.h"
#include "game/level/QB_LevelController.h"
#include "game/level/QB_LevelManager.h"
#include "game/units/QB_GroupMovingController.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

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

TEST(GameSceneTest, ASavedLevelOutsideTheTableIsBroughtBackAndThePlayerIsTold) {
  const struct {
    int saved;
    int played;
  } cases[] = {{-5, 1}, {0, 1}, {2147483647, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    std::vector<std::string> notices;
    engine::WorldOptions options = Content();
    options.storeNotice = [&](const std::string& text) { notices.push_back(text); };
    engine::World world(options);
    world.GetStore().SetString("MarchFireUserData", "{\"LevelMap\": " + std::to_string(c.saved) + "}");
    game::GameScene scene = game::BuildGameScene(world, Quiet());
    for (int i = 0; i < 3; ++i) world.Step();
    ASSERT_NE(scene.levelManager.CurrentMap(), nullptr) << "a level is built instead of none, run after run";
    const game::UserData& record = *game::GSystem::Instance(world)->userData;
    const int rows = static_cast<int>(
        DUroreduvi::Config::ConfigManagerBase::Instance(world)->GetConfig<game::MapsCollection>()->records.size());
    EXPECT_GE(record.LevelMap, 1);
    EXPECT_LE(record.LevelMap, rows);
    if (c.played > 0) {
      EXPECT_EQ(record.LevelMap, c.played);
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("Saved level " + std::to_string(c.saved) + " is outside the level table"),
              std::string::npos)
        << notices[0];
  }
}

}  // namespace
