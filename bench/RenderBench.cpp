// CPU side of drawing a frame: walking the scene into instanced batches, the
// translucent and quad passes and the UI, for a crowd-sized level. No GL
// context is needed; the GL backend only uploads what this builds. Two
// scenes: a stand-in of capsules, and the shipped game scene with its own
// prefabs (soldiers, enemies, tracers, shadows) and the HUD.
#include "engine/animation/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawListBuilder.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "GameFight.h"
#include "game/core/QB_Manager.h"
#include "game/effects/QB_MeshAnimationHandler.h"
#include "game/units/BulletSystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The content root is worked out from the running binary's own path, which Linux exposes as the
// /proc/self/exe link, so it does not depend on the folder the benchmark is started from. If the
// link cannot be read, contentRoot keeps its default.
engine::WorldOptions BenchOptions() {
  engine::WorldOptions options;
  options.log.console = false;
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) options.contentRoot = engine::Assets::DefaultContentRoot(self);
  return options;
}

// A level in the middle of a fight: the crowd, the enemies ahead, the road,
// a gate with captions, an explosion and the HUD.
struct FightScene {
  explicit FightScene(int soldiers, int enemies, int widgets) : world(BenchOptions()) {
    world.GetInput().SetScreenSize(1080, 1920);
    world.Step();  // screen size applied

    // Creation order matters: the renderers below pick their material by index, 0 Soldier, 1
    // Enemy, 2 Gun and 3 Road. A material inserted between these would silently recolour the
    // scene.
    Material("Soldier", {0.15f, 0.45f, 1.0f, 1.0f});
    Material("Enemy", {0.9f, 0.15f, 0.1f, 1.0f});
    Material("Gun", {0.2f, 0.2f, 0.2f, 1.0f});
    Material("Road", {0.4f, 0.4f, 0.42f, 1.0f});
    engine::Material& glass = Material("Glass", {0.3f, 0.6f, 1.0f, 0.5f});
    glass.surface = engine::SurfaceType::Transparent;

    engine::Node& eye = world.CreateNode("Camera");
    eye.SetTag("MainCamera");
    eye.SetPosition({0.0f, 16.0f, -14.0f});
    eye.SetEulerAngles({35.0f, 0.0f, 0.0f});
    eye.AddComponent<engine::Camera>();
    world.CreateNode("Sun").AddComponent<engine::Light>();

    engine::Node& road = world.CreateNode("Road");
    road.SetPosition({0.0f, 0.0f, 50.0f});
    road.SetLocalScale({1.0f, 1.0f, 12.0f});
    road.AddComponent<engine::MeshRenderer>(engine::PrimitiveType::Plane, materials[3].get());

    crowd = &world.CreateNode("Crowd");
    for (int i = 0; i < soldiers; ++i) {
      engine::Node& soldier = world.CreateNode("Soldier", crowd);
      // The crowd is a spiral disc. Growing the radius with the square root of i gives each
      // soldier the same share of ground, and a turn of 2.39996 radians (about 137.5 degrees) per
      // soldier keeps neighbours in the count apart. Soldier 100 stands 1.6 from the centre at z =
      // 4, soldier 1999 about 7.15.
      const float radius = 0.16f * std::sqrt(static_cast<float>(i));
      const float angle = static_cast<float>(i) * 2.39996f;
      soldier.SetLocalPosition({radius * std::cos(angle), 0.45f, 4.0f + radius * std::sin(angle)});
      soldier.SetLocalScale(glm::vec3(0.45f));
      auto& body = soldier.AddComponent<engine::MeshRenderer>(engine::PrimitiveType::Capsule, materials[0].get());
      engine::MaterialPropertyBlock block;
      // Blue drops by 0.0001 per soldier, so no two carry the same colour although they share one
      // material: soldier 0 has 1.0, soldier 1999 has 0.8001. The value would turn negative past
      // index 10000.
      block.SetColor("_BaseColor", {0.15f, 0.45f, 1.0f - 0.0001f * static_cast<float>(i), 1.0f});
      body.SetPropertyBlock(block);
    }
    for (int i = 0; i < enemies; ++i) {
      engine::Node& enemy = world.CreateNode("Enemy");
      // Rows of 15, from x = -3.5 to 3.5, each row 0.6 behind the last. Enemy 17 is column 2 of
      // row 1, at x = -2.5 and z = 25.6; 300 enemies fill 20 rows, the last at z = 36.4.
      enemy.SetPosition({static_cast<float>(i % 15) * 0.5f - 3.5f, 0.5f, 25.0f + static_cast<float>(i / 15) * 0.6f});
      enemy.SetLocalScale(glm::vec3(0.5f));
      enemy.AddComponent<engine::MeshRenderer>(engine::PrimitiveType::Capsule, materials[1].get());
      // The gun is a node of its own with its own renderer, so 300 enemies put 600 renderers into
      // the walk.
      engine::Node& gun = world.CreateNode("Gun", &enemy);
      gun.SetLocalPosition({0.3f, 0.2f, 0.4f});
      gun.SetLocalScale({0.2f, 0.2f, 0.8f});
      gun.AddComponent<engine::MeshRenderer>(engine::PrimitiveType::Box, materials[2].get());
    }
    for (float x : {-1.8f, 1.8f}) {
      engine::Node& pane = world.CreateNode("GatePane");
      pane.SetPosition({x, 1.2f, 15.0f});
      pane.SetLocalScale({3.5f, 2.3f, 0.1f});
      pane.AddComponent<engine::MeshRenderer>(engine::PrimitiveType::Box, &glass).castShadows = false;
      engine::Node& caption = world.CreateNode("Caption");
      // Slightly nearer the camera than the pane's centre at z = 15, so the caption stands in
      // front of the glass.
      caption.SetPosition({x, 1.3f, 14.9f});
      caption.AddComponent<engine::TextMesh>(x < 0.0f ? "+10" : "x2", 1.2f);
    }
    engine::ParticleSettings blast;
    blast.emissionRate = 120.0f;
    blast.startLifetime = 1.0f;
    world.CreateNode("Explosion").AddComponent<engine::ParticleSystem>(blast);

    // The HUD: panels, each with a caption (a widget is one graphic).
    engine::Canvas& canvas = engine::CreateCanvas(world, "Hud");
    // Each turn adds two graphics, a panel and its label, hence the halving: 50 widgets make 25
    // panels, and an odd count loses one.
    for (int i = 0; i < widgets / 2; ++i) {
      engine::Node& panel = engine::CreateUiNode(world, "Panel", &canvas.GetNode());
      auto& rect = *panel.GetComponent<engine::RectTransform>();
      // Five columns 200 apart, from -400 to 400, and rows 150 apart starting at -600. Panel 7 is
      // column 2 of row 1, at (0, -450). With a size of 180 by 120, neighbours do not overlap.
      rect.anchoredPosition = {static_cast<float>(i % 5) * 200.0f - 400.0f, static_cast<float>(i / 5) * 150.0f - 600.0f};
      rect.sizeDelta = {180.0f, 120.0f};
      panel.AddComponent<engine::Image>().color = {0.1f, 0.1f, 0.3f, 0.8f};
      engine::Node& label = engine::CreateUiNode(world, "Label", &panel);
      label.GetComponent<engine::RectTransform>()->Stretch();
      auto& text = label.AddComponent<engine::Text>();
      text.text = "Item " + std::to_string(i);
      text.fontSize = 36.0f;
    }
    // The builder gets only a raw pointer; the font member stays the owner and has to live as long
    // as the builder uses it.
    font = engine::Font::Load(world.GetAssets(), "fonts/DejaVuSans.ttf", world.GetLog());
    builder.SetDefaultFont(font.get());
    // The last step this scene takes. The benchmarks only call Build afterwards, so they draw the
    // state this frame leaves behind.
    world.Step();
  }

  engine::Material& Material(const char* name, glm::vec4 color) {
    // Callers may keep the returned reference while more materials are added: a growing vector
    // moves the unique_ptrs, not the materials they point to.
    materials.push_back(std::make_unique<engine::Material>(name));
    materials.back()->SetMainColor(color);
    return *materials.back();
  }

  // Members are destroyed in reverse order, so the builder and the world go before the font and
  // the materials, to which they were given raw pointers. Keep these two declared first.
  std::vector<std::unique_ptr<engine::Material>> materials;
  std::unique_ptr<engine::Font> font;
  engine::World world;
  engine::Node* crowd = nullptr;
  engine::DrawListBuilder builder;
  engine::DrawList drawList;
};

// Called after the timed loop, so the counters describe the last list built, one frame's worth,
// not a sum over the iterations.
void Report(benchmark::State& state, const engine::DrawList& drawList) {
  state.counters["draw_calls"] = drawList.DrawCallCount();
  state.counters["instances"] = static_cast<double>(drawList.instances.size());
  state.counters["ui_batches"] = static_cast<double>(drawList.uiBatches.size());
}

// The crowd stands still: the walk, batching and UI alone.
void BM_FrameSubmission(benchmark::State& state) {
  FightScene scene(static_cast<int>(state.range(0)), 300, 50);
  for (auto _ : state) {
    // The same draw list is passed to each Build, and the size matches the screen size set in the
    // scene's constructor.
    scene.builder.Build(scene.world, {1080, 1920}, scene.drawList);
    benchmark::DoNotOptimize(scene.drawList.instances.data());
  }
  Report(state, scene.drawList);
}
BENCHMARK(BM_FrameSubmission)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond);

// The crowd moved this frame, so every soldier's world matrix is recomputed too.
void BM_FrameSubmissionMovingCrowd(benchmark::State& state) {
  FightScene scene(static_cast<int>(state.range(0)), 300, 50);
  float z = 0.0f;
  for (auto _ : state) {
    z += 0.01f;
    // One call on the parent is enough, since the soldiers are its children. z grows by 0.01 per
    // iteration so that the position really changes; enemies, road and gates are not under this
    // node and stay put.
    scene.crowd->SetPosition({0.0f, 0.0f, z});
    scene.builder.Build(scene.world, {1080, 1920}, scene.drawList);
    benchmark::DoNotOptimize(scene.drawList.instances.data());
  }
  Report(state, scene.drawList);
}
BENCHMARK(BM_FrameSubmissionMovingCrowd)->Arg(2000)->Unit(benchmark::kMicrosecond);

// One iteration builds the draw list of one frame of play; the frame itself
// (everything moved, tracers flown) runs untimed in between, so the figure
// includes the world matrices the frame's moves left to recompute.
void BM_FrameSubmissionGameScene(benchmark::State& state) {
  benchfight::GameFight scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  engine::DrawListBuilder builder;
  engine::DrawList drawList;
  builder.SetDefaultFont(scene.font.get());
  for (auto _ : state) {
    if (!scene.Playing()) {
      state.SkipWithError("the level ended during the measurement");
      break;
    }
    state.PauseTiming();
    scene.Frame();
    state.ResumeTiming();
    builder.Build(scene.world, {1080, 1920}, drawList);
    benchmark::DoNotOptimize(drawList.instances.data());
  }
  Report(state, drawList);
  const engine::DrawStats& stats = drawList.stats;
  state.counters["renderers"] = stats.meshRenderers;
  state.counters["culled"] = stats.culled;
  state.counters["translucent_batches"] = static_cast<double>(drawList.transparentBatches.size());
  state.counters["soldiers"] = static_cast<double>(scene.manager->CountCurrentChars());
  state.counters["enemies"] = static_cast<double>(scene.manager->listEnemy.size());
  if (auto* flight = game::BulletSystem::Instance(scene.world)) {
    state.counters["bullets_in_flight"] = static_cast<double>(flight->LiveCount());
  }
}
BENCHMARK(BM_FrameSubmissionGameScene)
    ->Apply([](auto* bench) { benchfight::FightSizes(bench, {{1000, 300}, {2000, 300}}); })
    ->Iterations(benchfight::kMeasuredFrames)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The same scene standing still between builds: the walk, culling and
// batching alone, with every world matrix already clean.
void BM_FrameSubmissionGameSceneStill(benchmark::State& state) {
  benchfight::GameFight scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  engine::DrawListBuilder builder;
  engine::DrawList drawList;
  builder.SetDefaultFont(scene.font.get());
  for (auto _ : state) {
    builder.Build(scene.world, {1080, 1920}, drawList);
    benchmark::DoNotOptimize(drawList.instances.data());
  }
  Report(state, drawList);
}
BENCHMARK(BM_FrameSubmissionGameSceneStill)
    ->Apply([](auto* bench) { benchfight::FightSizes(bench, {{2000, 300}}); })
    ->Unit(benchmark::kMicrosecond);

// The shipped scene's animation pass alone: every soldier's and enemy's
// handler or animator moved on one frame (what their Update and LateUpdate do
// in a frame of play), the rest of the frame untimed. Soldiers play baked maps,
// so this is their CPU share; the GPU moves their vertices. The draw list
// after the last frame shows the animated crowd's calls, with the HUD.
void BM_GameSceneAnimation(benchmark::State& state) {
  benchfight::GameFight scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  engine::DrawListBuilder builder;
  engine::DrawList drawList;
  builder.SetDefaultFont(scene.font.get());
  constexpr float kFrame = 1.0f / 60.0f;
  std::vector<game::QB_MeshAnimationHandler*> mapped;
  std::vector<engine::Animator*> animators;
  for (auto _ : state) {
    state.PauseTiming();
    scene.Frame();
    mapped = scene.world.FindObjectsOfType<game::QB_MeshAnimationHandler>();
    animators = scene.world.FindObjectsOfType<engine::Animator>();
    state.ResumeTiming();
    for (game::QB_MeshAnimationHandler* handler : mapped) handler->Advance(kFrame);
    for (engine::Animator* animator : animators) animator->Advance(kFrame);
  }
  builder.Build(scene.world, {1080, 1920}, drawList);
  Report(state, drawList);
  state.counters["map_players"] = static_cast<double>(mapped.size());
  state.counters["animators"] = static_cast<double>(animators.size());
  state.counters["soldiers"] = static_cast<double>(scene.manager->CountCurrentChars());
  state.counters["enemies"] = static_cast<double>(scene.manager->listEnemy.size());
}
BENCHMARK(BM_GameSceneAnimation)
    ->Apply([](auto* bench) { benchfight::FightSizes(bench, {{2000, 300}}); })
    ->Iterations(benchfight::kMeasuredFrames)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
