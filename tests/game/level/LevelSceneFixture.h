#pragma once

// A World holding the whole game scene (no screens), read from the repository's
// content, with the level table replaced by inline rows when a test asks.
#include "engine/core/World.h"
#include "engine/log/LogCapture.h"
#include "game/content/GameScene.h"
#include "game/data/GSystem.h"
#include "game/tables/ConfigManagerBase.h"
#include "game/tables/MapsCollection.h"
#include "game/level/QB_LevelController.h"
#include "game/level/QB_LevelManager.h"
#include "support/WorldFixture.h"
#include "tests/game/level/LevelTableText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace leveltest {

inline engine::WorldOptions ContentWorldOptions(uint64_t seed = 1) {
  engine::WorldOptions options = testsupport::QuietWorldOptions(seed);
  if (const char* content = std::getenv("MF_CONTENT_DIR")) options.contentRoot = content;
  return options;
}

class LevelSceneFixture : public ::testing::Test {
 protected:
  LevelSceneFixture()
      : world(std::make_unique<engine::World>(ContentWorldOptions())),
        log(world->GetLog().AddCapture()),
        scene(game::BuildGameScene(*world, SceneOptions())) {
    // Tests build levels themselves; the flow's start on the first frame would
    // replace them. A test that wants the flow calls scene.manager.StartGame().
    if (auto* system = game::GSystem::Instance(*world)) system->Hooks().startGame = nullptr;
  }

  static game::GameSceneOptions SceneOptions() {
    game::GameSceneOptions options;
    options.registerUI = false;
    options.preloadSoldiers = 0;
    options.preloadEnemies = 0;
    options.preloadBullets = 0;
    options.preloadEffects = 0;
    return options;
  }

  void TearDown() override { world.reset(); }

  // Replaces the level table's rows.
  void UseRows(const std::vector<Row>& rows) {
    auto* config = DUroreduvi::Config::ConfigManagerBase::Instance(*world);
    ASSERT_NE(config, nullptr);
    auto* maps = config->GetConfig<game::MapsCollection>();
    ASSERT_NE(maps, nullptr);
    std::optional<std::vector<game::MapsData>> parsed = maps->LoadDataFromText(TableText(rows), world->GetLog());
    ASSERT_TRUE(parsed.has_value());
    maps->records = std::move(*parsed);
  }

  // Builds level 1 of a one-row table straight through the level manager.
  game::QB_LevelController& Build(const Row& row) {
    UseRows({row});
    scene.levelManager.CreateMap(1, 1);
    game::QB_LevelController* map = scene.levelManager.CurrentMap();
    EXPECT_NE(map, nullptr);
    return *map;
  }

  void Steps(int frames) {
    for (int i = 0; i < frames; ++i) world->Step();
  }

  std::unique_ptr<engine::World> world;
  engine::LogCapture& log;
  game::GameScene scene;
};

}  // namespace leveltest
