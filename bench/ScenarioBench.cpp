// The game's heaviest scene, headless: a level of the shipped content with a
// crowd of armed soldiers (1000, 2000, 5000) firing down the road into enemy
// soldiers (300, 1000), which are topped up as they die. The scene is the
// one the game builds, GUI manager and screens included, as the headless
// run assembles it. One iteration is one whole frame. The
// frame's split comes from the World's profiler: physics, the unit passes
// ("units"), bullet flight ("bullets"), and everything else.
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "game/content/GameScene.h"
#include "game/core/QB_GameConstants.h"
#include "game/core/QB_Manager.h"
#include "game/units/BulletSystem.h"
#include "game/ui/QB_GUIManager.h"
#include "game/ui/screens/GameScreens.h"
#include "game/units/QB_GroupMovingController.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

#ifdef NDEBUG
// Six seconds: the blob presses together and the bullets in flight reach
// their steady number (a bullet lives 5 s); then a few hundred measured frames.
constexpr int kWarmUpFrames = 360;
constexpr int kMeasuredFrames = 300;
#else
// Debug builds (the smoke run) only show the benchmark works.
constexpr int kWarmUpFrames = 10;
constexpr int kMeasuredFrames = 3;
#endif

engine::WorldOptions ScenarioOptions() {
  engine::WorldOptions options;
  options.log.console = false;
  options.contentRoot = MF_SOURCE_CONTENT;
  return options;
}

class CrowdFight {
 public:
  CrowdFight(int soldiers, int enemies) : world(ScenarioOptions()), enemyTarget(enemies) {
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
    for (int i = 0; i < kWarmUpFrames; ++i) Frame();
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
};

void BM_ScenarioCrowdFight(benchmark::State& state) {
  CrowdFight scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    if (!scene.Playing()) {
      state.SkipWithError("the level ended during the measurement");
      break;
    }
    state.PauseTiming();
    scene.TopUpEnemies();
    state.ResumeTiming();
    scene.world.Step();
  }
  // The split comes from further frames with the profiler on, so its own
  // clock reads stay out of the timed frames; it is given as shares of a
  // profiled frame in milliseconds of that frame. "bullets" is the bullet
  // pass; the transform changes it hands the physics before it starts (work
  // the next step would do otherwise) count under "rest".
  engine::FrameProfiler& profiler = scene.world.GetProfiler();
  profiler.SetEnabled(true);
  profiler.Reset();
  constexpr int kProfiledFrames = kMeasuredFrames < 60 ? kMeasuredFrames : 60;
  for (int i = 0; i < kProfiledFrames && scene.Playing(); ++i) scene.Frame();
  const double perFrame = 1000.0 / kProfiledFrames;
  double total = 0.0;
  for (const char* phase : {"physics", "update", "routines and tweens", "late update", "sound and drawing"}) {
    total += profiler.Seconds(phase) * perFrame;
  }
  const double physics = profiler.Seconds("physics") * perFrame;
  const double units = profiler.Seconds("units") * perFrame;
  const double bullets = profiler.Seconds("bullets") * perFrame;
  state.counters["physics_ms"] = physics;
  state.counters["units_ms"] = units;
  state.counters["bullets_ms"] = bullets;
  state.counters["rest_ms"] = total - physics - units - bullets;
  state.counters["soldiers"] = static_cast<double>(scene.manager->CountCurrentChars());
  state.counters["enemies"] = static_cast<double>(scene.manager->listEnemy.size());
  if (auto* flight = game::BulletSystem::Instance(scene.world)) {
    state.counters["bullets_in_flight"] = static_cast<double>(flight->LiveCount());
  }
}
// A few hundred frames: the crowd must not reach the finish while measured.
BENCHMARK(BM_ScenarioCrowdFight)
    ->Args({1000, 300})
    ->Args({2000, 300})
    ->Args({5000, 1000})
    ->Iterations(kMeasuredFrames)
    ->Unit(benchmark::kMillisecond);

}  // namespace
