// The CPU cost of animating a crowd: 2000 soldiers and 300 enemies built from
// the game's templates. Soldiers play their rig baked into one animation map
// (the CPU only moves each one's time on; the GPU moves the vertices),
// enemies are played from their rig by the animation player. One iteration
// is one frame of the animation pass (what the handlers' Update and the
// animators' LateUpdate do), with soldiers firing at a gun's pace (each asks
// for "Shoot" every 0.4 s, staggered) and enemies charging. The draw-list
// case shows the animated crowd still draws in a handful of instanced batches.
#include "engine/animation/Animator.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawListBuilder.h"
#include "engine/render/Light.h"
#include "game/content/CombatPrefabs.h"
#include "game/content/UnitPrefabs.h"
#include "game/effects/QB_AnimationHandler.h"
#include "game/effects/QB_MeshAnimationHandler.h"
#include "game/units/QB_EnemyController.h"
#include "game/units/QB_SoldierController.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

engine::WorldOptions BenchOptions() {
  engine::WorldOptions options;
  options.log.console = false;
  options.contentRoot = MF_SOURCE_CONTENT;
  return options;
}

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kShootEveryFrames = 24;  // 0.4 s

struct AnimatedCrowd {
  AnimatedCrowd(int soldierCount, int enemyCount) : world(BenchOptions()) {
    world.GetInput().SetScreenSize(1080, 1920);
    game::RegisterUnitPrefabs(world);
    game::RegisterCombatPrefabs(world);
    const engine::Prefab* soldierPrefab = world.GetPrefabs().Find(game::kSoldierPrefab);
    const engine::Prefab* enemyPrefab = world.GetPrefabs().Find("EnemySoldier");
    for (int i = 0; i < soldierCount; ++i) {
      const float radius = 0.35f * std::sqrt(static_cast<float>(i));
      const float angle = static_cast<float>(i) * 2.39996f;
      engine::Node& node = world.Instantiate(*soldierPrefab, {radius * std::cos(angle), 0.0f, radius * std::sin(angle)},
                                             engine::kIdentityRotation);
      soldiers.push_back(node.GetComponent<game::QB_SoldierController>()->animatorManager);
      if (auto* baked = dynamic_cast<game::QB_MeshAnimationHandler*>(soldiers.back())) mapped.push_back(baked);
      if (auto* animator = node.GetComponent<engine::Animator>()) animators.push_back(animator);
    }
    for (int i = 0; i < enemyCount; ++i) {
      engine::Node& node = world.Instantiate(
          *enemyPrefab, {static_cast<float>(i % 15) - 7.0f, 0.0f, 25.0f + static_cast<float>(i / 15)},
          engine::kIdentityRotation);
      node.GetComponent<game::QB_EnemyController>()->animatorManager->PlayAnimation(i % 2 == 0 ? "Attack" : "Run");
      if (auto* animator = node.GetComponent<engine::Animator>()) animators.push_back(animator);
      if (auto* baked = node.GetComponent<game::QB_MeshAnimationHandler>()) mapped.push_back(baked);
    }
    engine::Node& eye = world.CreateNode("Camera");
    eye.SetTag("MainCamera");
    eye.SetPosition({0.0f, 22.0f, -20.0f});
    eye.SetEulerAngles({35.0f, 0.0f, 0.0f});
    eye.AddComponent<engine::Camera>();
    world.CreateNode("Sun").AddComponent<engine::Light>();
    // Staggered start, as soldiers joining one a frame have.
    for (size_t i = 0; i < animators.size(); ++i) animators[i]->Advance(kFrame * static_cast<float>(i % 60));
    for (size_t i = 0; i < mapped.size(); ++i) mapped[i]->Advance(kFrame * static_cast<float>(i % 60));
  }

  void Frame() {
    for (size_t i = frame % kShootEveryFrames; i < soldiers.size(); i += kShootEveryFrames) {
      soldiers[i]->PlayAnimation("Shoot");
    }
    for (game::QB_MeshAnimationHandler* handler : mapped) handler->Advance(kFrame);
    for (engine::Animator* animator : animators) animator->Advance(kFrame);
    ++frame;
  }

  engine::World world;
  std::vector<game::QB_AnimationHandlerBase*> soldiers;
  std::vector<game::QB_MeshAnimationHandler*> mapped;
  std::vector<engine::Animator*> animators;
  size_t frame = 0;
};

void BM_AnimateCrowd(benchmark::State& state) {
  AnimatedCrowd crowd(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (int i = 0; i < 120; ++i) crowd.Frame();
  for (auto _ : state) crowd.Frame();
  state.counters["animators"] = static_cast<double>(crowd.animators.size());
  state.counters["map_players"] = static_cast<double>(crowd.mapped.size());
}
BENCHMARK(BM_AnimateCrowd)->Args({2000, 300})->Unit(benchmark::kMicrosecond);

// The animation pass and the draw list it feeds: the moved limbs' world
// matrices are recomputed here, and the batches stay few.
void BM_AnimatedCrowdDrawList(benchmark::State& state) {
  AnimatedCrowd crowd(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  engine::DrawListBuilder builder;
  engine::DrawList drawList;
  for (auto _ : state) {
    crowd.Frame();
    builder.BuildScene(crowd.world, {1080, 1920}, drawList);
    benchmark::DoNotOptimize(drawList.instances.data());
  }
  state.counters["draw_calls"] = drawList.DrawCallCount();
  state.counters["instances"] = static_cast<double>(drawList.instances.size());
}
BENCHMARK(BM_AnimatedCrowdDrawList)->Args({2000, 300})->Unit(benchmark::kMicrosecond);

}  // namespace
