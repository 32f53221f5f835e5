#pragma once

// The shipped game scene as the binary builds it, for the benchmarks that
// measure a pass of a real frame (drawing, bullets).
#include "engine/core/World.h"
#include "engine/ui/Font.h"
#include "game/content/GameScene.h"
#include "game/core/QB_GameConstants.h"
#include "game/core/QB_Manager.h"
#include "game/ui/QB_GUIManager.h"
#include "game/ui/screens/GameScreens.h"

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <memory>
#include <utility>

namespace benchfight {

#ifdef NDEBUG
// Three seconds of fire, so the tracers in flight reach a steady number.
constexpr int kWarmUpFrames = 180;
constexpr int kMeasuredFrames = 120;
constexpr bool kFullFights = true;
#else
// Debug builds (the smoke run) only show the benchmark works, on one small
// fight: building the big scenes alone takes minutes and gigabytes there.
constexpr int kWarmUpFrames = 5;
constexpr int kMeasuredFrames = 3;
constexpr bool kFullFights = false;
#endif

// Registers the fights measured (soldiers, enemies), or one small one in the
// smoke run.
inline void FightSizes(benchmark::internal::Benchmark* bench,
                       std::initializer_list<std::pair<int, int>> sizes) {
  if (!kFullFights) {
    bench->Args({200, 30});
    return;
  }
  for (const auto& [soldiers, enemies] : sizes) bench->Args({soldiers, enemies});
}

// The shipped game scene as the binary builds it (screens included), in the
// middle of a level: an armed crowd firing into enemies kept topped up ahead.
struct GameFight {
  GameFight(int soldiers, int enemies, int warmUpFrames = kWarmUpFrames)
      : world(GameOptions()), enemyTarget(enemies) {
    world.GetInput().SetScreenSize(1080, 1920);
    game::GameSceneOptions options;
    options.preloadSoldiers = soldiers;
    options.preloadEnemies = enemies;
    options.preloadBullets = 2 * soldiers;
    game::BuildGameScene(world, options);
    if (auto* gui = DUroreduvi::GUI::QB_GUIManager::Instance(world)) game::RegisterGameScreens(*gui);
    manager = game::QB_Manager::Instance(world);
    for (int i = 0; i < 10 && manager->CurrentState() != game::QB_GameConstants::MAINMENU; ++i) world.Step();
    world.Step();
    manager->TapToPlay();
    world.Step();
    const engine::Vector3 at = manager->CenterSpawnPoint();
    while (manager->CountCurrentChars() < soldiers) manager->CreateCharacter(at, true);
    manager->ChangeGun(manager->currentGunID);
    font = engine::Font::Load(world.GetAssets(), "fonts/DejaVuSans.ttf", world.GetLog());
    for (int i = 0; i < warmUpFrames; ++i) Frame();
  }

  static engine::WorldOptions GameOptions() {
    engine::WorldOptions options;
    options.log.console = false;
    options.contentRoot = MF_SOURCE_CONTENT;
    return options;
  }

  bool Playing() const { return manager->CurrentState() == game::QB_GameConstants::PLAYING; }

  // Tops the enemies up ahead of the crowd, then runs one frame.
  void Frame() {
    TopUpEnemies();
    world.Step();
  }

  void TopUpEnemies() {
    const engine::Vector3 front = manager->CenterSpawnPoint();
    auto& random = world.GetRandom();
    while (static_cast<int>(manager->listEnemy.size()) < enemyTarget) {
      const engine::Vector3 at{random.Range(-3.5f, 3.5f), 0.0f, front.z + random.Range(15.0f, 45.0f)};
      if (manager->CreateEnemy(at, true) == nullptr) break;
    }
  }

  engine::World world;
  game::QB_Manager* manager = nullptr;
  int enemyTarget;
  std::unique_ptr<engine::Font> font;  // for the draw list's 3D text
};

}  // namespace benchfight
