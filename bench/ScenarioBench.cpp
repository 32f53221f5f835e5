// The game's heaviest scene, headless: a level of the shipped content with a
// crowd of armed soldiers (1000, 2000, 5000) firing down the road into enemy
// soldiers (300, 1000), which are topped up as they die. The scene is the
// one the game builds, GUI manager and screens included, as the headless
// run assembles it. One iteration is one whole frame. The
// frame's split comes from the World's profiler: physics, the unit passes
// ("units"), bullet flight ("bullets"), and everything else.
#include "GameFight.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "game/content/GameScene.h"
#include "game/core/QB_GameConstants.h"
#include "game/core/QB_Manager.h"
#include "game/units/BulletSystem.h"
#include "game/tables/AuthoredTables.h"
#include "game/level/QB_LevelController.h"
#include "game/ui/QB_GUIManager.h"
#include "game/ui/screens/GameScreens.h"
#include "game/units/QB_GroupMovingController.h"
#include "game/units/traps/QB_TrapBase.h"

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

// The shipped scene in the middle of a fight (bench/GameFight.h), warmed up
// long enough for the blob to press together.
struct CrowdFight : benchfight::GameFight {
  CrowdFight(int soldiers, int enemies) : GameFight(soldiers, enemies, kWarmUpFrames) {}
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
    ->Apply([](auto* bench) { benchfight::FightSizes(bench, {{1000, 300}, {2000, 300}, {5000, 1000}}); })
    ->Iterations(kMeasuredFrames)
    ->Unit(benchmark::kMillisecond);

// The same fight with a dozen traps always in view: they ride ahead of the
// crowd on a carrier kept level with the runner (so they never reach the
// crowd and it stays whole), shuttle, spin and time their spikes every
// frame, and the enemies run into them. The carrier has no body, so the
// traps' triggers stay triggers of their own, as on the road.
void BM_ScenarioCrowdFightHazards(benchmark::State& state) {
  CrowdFight scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  game::QB_LevelController* map = scene.manager->CurrentMap();
  engine::Node& runner = scene.manager->GroupMovingController()->GetNode();
  engine::Node& carrier = scene.world.CreateNode("TrapCarrier");
  carrier.SetPosition(runner.GetPosition());
  const char* kinds[] = {"SawSlide", "Axe360", "ThornTime", "SawSlide", "AxeSwing", "BombMoving",
                         "GreatAxe", "SawSlide", "Axe360", "ThornTime", "PlatformMoving", "SawStatic"};
  int placed = 0;
  for (const char* kind : kinds) {
    const engine::Prefab* prefab = scene.world.GetPrefabs().Find(game::ObstaclePrefabName(kind));
    if (prefab == nullptr || map == nullptr) break;
    // Beyond the front of a blob of a thousand, inside the camera's view.
    const float ahead = 40.0f + 3.0f * static_cast<float>(placed);
    engine::Node& node = scene.world.Instantiate(*prefab, carrier.GetPosition() + engine::Vector3(0.0f, 0.0f, ahead),
                                                 glm::angleAxis(glm::radians(180.0f), engine::Vector3(0.0f, 1.0f, 0.0f)),
                                                 &carrier);
    auto* trap = node.GetComponent<game::QB_TrapBase>();
    if (trap == nullptr) continue;
    trap->Init();
    map->allObstacles.push_back(trap);
    ++placed;
  }
  auto follow = [&] { carrier.SetPosition(runner.GetPosition()); };
  for (int i = 0; i < 60; ++i) {
    follow();
    scene.Frame();
  }
  for (auto _ : state) {
    if (!scene.Playing()) {
      state.SkipWithError("the level ended during the measurement");
      break;
    }
    state.PauseTiming();
    scene.TopUpEnemies();
    follow();
    state.ResumeTiming();
    scene.world.Step();
  }
  state.counters["traps"] = placed;
  state.counters["soldiers"] = static_cast<double>(scene.manager->CountCurrentChars());
}
BENCHMARK(BM_ScenarioCrowdFightHazards)
    ->Apply([](auto* bench) { benchfight::FightSizes(bench, {{1000, 300}}); })
    ->Iterations(kMeasuredFrames)
    ->Unit(benchmark::kMillisecond);

}  // namespace
