// Per-frame costs of the runtime itself, without physics or drawing: component
// updates, waiting routines, tweens and pool churn at crowd sizes.
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/pool/PoolManager.h"
#include "engine/tween/TweenManager.h"

#include <benchmark/benchmark.h>

namespace {

engine::WorldOptions QuietOptions() {
  engine::WorldOptions options;
  options.log.console = false;
  return options;
}

// A soldier-sized Update: read the pose, steer, write it back.
struct Walker : engine::Component {
  // Reads and writes the world position, not the local one, so the cost includes going through the
  // parent node. Scaling by deltaTime gives 5 units a second at any frame length: a 0.02 s frame
  // moves the node by 0.1.
  void Update() override {
    engine::Node& node = GetNode();
    glm::vec3 p = node.GetPosition();
    p.z += 5.0f * GetWorld().GetTime().deltaTime;
    node.SetPosition(p);
  }
};

void BM_FrameWithUpdatingComponents(benchmark::State& state) {
  engine::World world(QuietOptions());
  engine::Node& level = world.CreateNode("level");
  for (int64_t i = 0; i < state.range(0); ++i) world.CreateNode("soldier", &level).AddComponent<Walker>();
  // One untimed step, so that whatever the first frame does for newly added components stays out
  // of the measurement.
  world.Step();
  for (auto _ : state) world.Step();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithUpdatingComponents)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

struct Spawner : engine::Component {
  // Never finishes: each time the wait ends it starts the same wait again, so the number of
  // waiting routines stays constant. seconds is taken by value because the coroutine outlives the
  // call; a reference to the caller's temporary would dangle.
  engine::Routine Wait(float seconds) {
    for (;;) co_await engine::WaitSeconds{seconds};
  }
};

void BM_FrameWithWaitingRoutines(benchmark::State& state) {
  engine::World world(QuietOptions());
  auto& host = world.CreateNode("host").AddComponent<Spawner>();
  // Waits run from 0.1 to 0.199 s in 100 different lengths, so the routines do not all wake in the
  // same frame. Routine 250 waits 0.15 s.
  for (int64_t i = 0; i < state.range(0); ++i) host.StartRoutine(host.Wait(0.1f + 0.001f * static_cast<float>(i % 100)));
  for (auto _ : state) world.Step();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithWaitingRoutines)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithMoveTweens(benchmark::State& state) {
  engine::World world(QuietOptions());
  for (int64_t i = 0; i < state.range(0); ++i) {
    engine::Node& node = world.CreateNode("coin");
    // Looping without end keeps the tween count steady; a one-second tween played once could
    // finish during the run and leave idle frames to be timed.
    world.GetTweens().Move(node, {0.0f, 5.0f, 0.0f}, 1.0f).SetLoops(-1, engine::LoopType::Yoyo);
  }
  for (auto _ : state) world.Step();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithMoveTweens)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Bullets: every frame a burst is spawned and as many are despawned.
void BM_PoolSpawnDespawnBurst(benchmark::State& state) {
  engine::World world(QuietOptions());
  world.GetPools().CreatePool("Bullet", engine::Prefab("Bullet", [](engine::Node& root) { root.SetTag("Bullet"); }),
                              static_cast<int>(state.range(0)));
  std::vector<engine::Node*> live;
  // Reserved up front so that push_back does not allocate inside the timed loop; clear() keeps the
  // capacity for the next burst.
  live.reserve(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    for (int64_t i = 0; i < state.range(0); ++i) {
      live.push_back(world.GetPools().Spawn("Bullet", {0.0f, 1.0f, static_cast<float>(i)}, glm::quat(1, 0, 0, 0)));
    }
    // Despawning starts only after the whole burst is out, so the pool has to supply 500 separate
    // nodes at once instead of handing the same one back and forth.
    for (engine::Node* node : live) world.GetPools().Despawn(*node);
    live.clear();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PoolSpawnDespawnBurst)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
