// The bullet pass of the shipped game scene: an armed crowd firing into
// enemies kept topped up ahead. One iteration is one whole frame, untimed
// but for the pass, which the World's profiler times ("bullets"); within it,
// what the hits set off (damage, deaths, enemies leaving the physics) is
// timed on its own ("bullet hits"). Reported per bullet in flight.
#include "GameFight.h"
#include "game/units/BulletSystem.h"

#include <benchmark/benchmark.h>

namespace {

void BM_BulletPass(benchmark::State& state) {
  benchfight::GameFight scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  engine::FrameProfiler& profiler = scene.world.GetProfiler();
  profiler.SetEnabled(true);
  double passSeconds = 0.0;
  double hitSeconds = 0.0;
  double bulletFrames = 0.0;
  double sweeps = 0.0;
  for (auto _ : state) {
    if (!scene.Playing()) {
      state.SkipWithError("the level ended during the measurement");
      break;
    }
    game::BulletSystem* flight = game::BulletSystem::Instance(scene.world);
    const double flying = flight != nullptr ? static_cast<double>(flight->LiveCount()) : 0.0;
    profiler.Reset();
    scene.Frame();
    const double pass = profiler.Seconds("bullets");
    state.SetIterationTime(pass);
    passSeconds += pass;
    hitSeconds += profiler.Seconds("bullet hits");
    bulletFrames += flying;
    if (flight != nullptr) sweeps += static_cast<double>(flight->LastSweepCount());
  }
  if (bulletFrames <= 0.0) return;
  state.counters["ns_per_bullet"] = 1e9 * passSeconds / bulletFrames;
  state.counters["ns_per_bullet_without_hits"] = 1e9 * (passSeconds - hitSeconds) / bulletFrames;
  state.counters["bullets_in_flight"] = bulletFrames / static_cast<double>(state.iterations());
  state.counters["sweeps_per_frame"] = sweeps / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BulletPass)
    ->Apply([](auto* bench) { benchfight::FightSizes(bench, {{1000, 300}, {2000, 300}}); })
    ->Iterations(benchfight::kMeasuredFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
