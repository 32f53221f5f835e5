// The physics step in the game's worst case: a packed crowd of N soldiers
// (dynamic upright capsules locked to the ground plane) steered every step
// towards one moving anchor, 2 N bullets (kinematic trigger spheres moved by
// code every step, narrowed to the enemy layer), a hundred enemies walking
// into the fire (dynamic triggers moved by code), and 300 trigger volumes
// (gates, anchors, pickups) on a road. One iteration is one frame: the
// steering and moves game code does (untimed in the Step benchmarks), then
// the physics step, which applies those moves, simulates, finds the
// contacts and dispatches them.
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/random/RandomSource.h"

#include <benchmark/benchmark.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// The slots a game would name for its crowd, enemies and bullets.
struct Layers : engine::Layers {
  static constexpr int Enemy = 8;
  static constexpr int Agent = 9;
  static constexpr int Bullet = 10;
};
using engine::RigidbodyConstraints;

constexpr float kStep = 1.0f / 60.0f;
#ifdef NDEBUG
// Ten seconds of play: by then the blob has pressed together and the cost of
// a step stays put.
constexpr int kWarmUpFrames = 600;
constexpr bool kFullSizes = true;
#else
// Debug builds (the smoke run) only show the benchmark works: a short warm-up
// and small crowds, since building the big scenes alone takes minutes there.
constexpr int kWarmUpFrames = 10;
constexpr bool kFullSizes = false;
#endif

// The crowd sizes measured, or one small one in the smoke run.
void CrowdSizes(benchmark::internal::Benchmark* bench, std::initializer_list<int> sizes) {
  if (!kFullSizes) {
    bench->Arg(200);
    return;
  }
  for (int size : sizes) bench->Arg(size);
}

engine::WorldOptions QuietOptions() {
  engine::WorldOptions options;
  options.log.console = false;
  return options;
}

// Counts contacts so the work cannot be optimised away and shows in the output.
struct ContactCounter : engine::Component {
  explicit ContactCounter(int64_t& count) : count(count) {}
  void OnTriggerEnter(engine::Collider&) override { ++count; }
  void OnCollisionEnter(engine::Collision&) override { ++count; }
  int64_t& count;
};

class CrowdScene {
 public:
  // With `carried`, the crowd lives under a runner moving down the road at
  // 10 units per second, as the game lays it out; otherwise under a node that
  // stays put, and only the anchor moves.
  CrowdScene(int soldiers, int bullets, bool carried) : world(QuietOptions()), random(11) {
    engine::Physics& physics = engine::Physics::Of(world);
    physics.SetLayerCollisionMask(Layers::Bullet, Layers::MaskOf(Layers::Enemy));

    // Everything hangs under a few untransformed holders, as the game keeps its
    // crowd, pools and level.
    engine::Node& level = world.CreateNode("level");
    engine::Node& crowdHolder = world.CreateNode("crowd");
    engine::Node& enemyPool = world.CreateNode("[Pool] EnemySoldier");
    engine::Node& bulletPool = world.CreateNode("[Pool] BulletRifle");
    engine::Node& road = world.CreateNode("road", &level);
    road.SetPosition({0.0f, -0.5f, 300.0f});
    road.AddComponent<engine::BoxCollider>(glm::vec3(24.0f, 1.0f, 800.0f));

    runner = &world.CreateNode("runner");
    anchor = &world.CreateNode("anchor", runner);
    engine::Node* crowdParent = carried ? runner : &crowdHolder;
    // Already packed: soldiers on a hexagonal lattice a hair wider than their
    // diameter, so a few frames turn it into the pressed blob of play.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(soldiers))));
    const float pitch = 0.62f;
    for (int i = 0; i < soldiers; ++i) {
      engine::Node& node = world.CreateNode("soldier", crowdParent);
      node.SetLayer(Layers::Agent);
      node.SetTag("Player");
      const int row = i / side;
      const int column = i % side;
      node.SetLocalPosition({pitch * (static_cast<float>(column - side / 2) + 0.5f * static_cast<float>(row % 2)), 0.0f,
                             0.866f * pitch * static_cast<float>(row - side / 2)});
      auto& body = node.AddComponent<engine::Rigidbody>();
      body.SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
      node.AddComponent<engine::CapsuleCollider>(0.3f, 1.0f, glm::vec3(0.0f, 0.5f, 0.0f));
      node.AddComponent<ContactCounter>(contacts);
      crowd.push_back(&body);
    }

    for (int i = 0; i < 100; ++i) {
      engine::Node& node = world.CreateNode("enemy", &enemyPool);
      node.SetLayer(Layers::Enemy);
      node.SetTag("Enemy");
      node.AddComponent<engine::Rigidbody>().SetConstraints(RigidbodyConstraints::FreezePositionY |
                                                            RigidbodyConstraints::FreezeRotation);
      node.AddComponent<engine::CapsuleCollider>(0.3f, 1.0f, glm::vec3(0.0f, 0.5f, 0.0f)).SetTrigger(true);
      node.AddComponent<ContactCounter>(contacts);
      PlaceEnemy(node);
      enemies.push_back(&node);
    }

    for (int i = 0; i < 300; ++i) {
      engine::Node& node = world.CreateNode("zone", &level);
      node.SetPosition({-6.0f + 4.0f * static_cast<float>(i % 4), 1.0f, -30.0f + 2.5f * static_cast<float>(i / 4)});
      node.AddComponent<engine::BoxCollider>(glm::vec3(2.0f)).SetTrigger(true);
      node.AddComponent<ContactCounter>(contacts);
    }

    for (int i = 0; i < bullets; ++i) {
      engine::Node& node = world.CreateNode("bullet", &bulletPool);
      node.SetLayer(Layers::Bullet);
      node.SetTag("Bullet");
      node.AddComponent<engine::Rigidbody>().SetKinematic(true);
      node.AddComponent<engine::SphereCollider>(0.1f).SetTrigger(true);
      Bullet bullet{&node, 0.0f};
      Fire(bullet, random.Range(0.0f, 30.0f));
      this->bullets.push_back(bullet);
    }
    // Let the crowd settle into its blob before anything is measured.
    for (int i = 0; i < kWarmUpFrames; ++i) Frame();
  }

  void Frame() {
    Move();
    Step();
  }

  // What game code does in a frame: carry the crowd, drag the anchor, steer
  // every soldier, fly the bullets, walk the enemies.
  void Move() {
    time += kStep;
    runner->Translate({0.0f, 0.0f, runnerSpeed * kStep});
    anchor->SetLocalPosition({3.0f * std::sin(0.8f * time), 0.0f, 0.0f});
    const glm::vec3 target = anchor->GetPosition();
    for (engine::Rigidbody* body : crowd) {
      glm::vec3 direction = target - body->GetPosition();
      direction.y = 0.0f;
      const float length = glm::length(direction);
      body->SetVelocity(length > 1e-5f ? direction / length * 2.5f : glm::vec3(0.0f));
    }
    for (Bullet& bullet : bullets) {
      bullet.flown += 50.0f * kStep;
      if (bullet.flown > 30.0f) {
        Fire(bullet, 0.0f);
      } else {
        bullet.node->Translate({0.0f, 0.0f, 50.0f * kStep});
      }
    }
    for (engine::Node* enemy : enemies) {
      glm::vec3 toCrowd = target - enemy->GetPosition();
      toCrowd.y = 0.0f;
      if (glm::length(toCrowd) < 3.0f) {
        PlaceEnemy(*enemy);
      } else {
        enemy->Translate(glm::normalize(toCrowd) * 2.0f * kStep);
      }
    }
  }

  void Step() { world.GetPhysics()->Step(kStep); }

  void SetRunnerSpeed(float speed) { runnerSpeed = speed; }

  // How well the blob keeps apart: the mean and deepest overlap of the soldier
  // pairs that overlap (capsules of radius 0.3), and how many pairs that is.
  struct Overlap {
    double mean = 0.0;
    double deepest = 0.0;
    int64_t pairs = 0;
  };
  Overlap MeasureOverlap() const {
    constexpr float kDiameter = 0.6f;
    // Soldiers sorted by x; a pair can only overlap within one diameter on x.
    std::vector<glm::vec3> points;
    points.reserve(crowd.size());
    for (const engine::Rigidbody* body : crowd) points.push_back(body->GetPosition());
    std::sort(points.begin(), points.end(), [](const glm::vec3& a, const glm::vec3& b) { return a.x < b.x; });
    Overlap overlap;
    double total = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
      for (size_t j = i + 1; j < points.size() && points[j].x - points[i].x < kDiameter; ++j) {
        const float dx = points[j].x - points[i].x;
        const float dz = points[j].z - points[i].z;
        const float depth = kDiameter - std::sqrt(dx * dx + dz * dz);
        if (depth <= 0.0f) continue;
        total += depth;
        overlap.deepest = std::max(overlap.deepest, static_cast<double>(depth));
        ++overlap.pairs;
      }
    }
    overlap.mean = overlap.pairs > 0 ? total / static_cast<double>(overlap.pairs) : 0.0;
    return overlap;
  }

  int64_t contacts = 0;

 private:
  struct Bullet {
    engine::Node* node;
    float flown;
  };

  void Fire(Bullet& bullet, float alreadyFlown) {
    const engine::Rigidbody* shooter = crowd[static_cast<size_t>(random.Range(0, static_cast<int>(crowd.size())))];
    bullet.flown = alreadyFlown;
    bullet.node->SetPosition(shooter->GetPosition() + glm::vec3(0.0f, 0.8f, 0.5f + alreadyFlown));
  }

  void PlaceEnemy(engine::Node& enemy) {
    const float front = anchor->GetPosition().z;
    enemy.SetPosition({random.Range(-8.0f, 8.0f), 0.0f, front + random.Range(12.0f, 30.0f)});
  }

  engine::World world;
  engine::RandomSource random;
  engine::Node* runner = nullptr;
  engine::Node* anchor = nullptr;
  float runnerSpeed = 0.0f;
  float time = 0.0f;
  std::vector<engine::Rigidbody*> crowd;
  std::vector<engine::Node*> enemies;
  std::vector<Bullet> bullets;
};

// `wholeFrame` times the game code's moves too; otherwise only the step.
void Run(benchmark::State& state, bool carried, bool wholeFrame) {
  const int soldiers = static_cast<int>(state.range(0));
  CrowdScene scene(soldiers, 2 * soldiers, carried);
  if (carried) scene.SetRunnerSpeed(10.0f);
  const int64_t before = scene.contacts;
  // The blob's overlap, sampled every 30 frames of the run and averaged.
  double overlapSum = 0.0;
  double deepest = 0.0;
  double overlappingPairs = 0.0;
  int samples = 0;
  int64_t frame = 0;
  for (auto _ : state) {
    if (wholeFrame) {
      scene.Frame();
    } else {
      state.PauseTiming();
      scene.Move();
      state.ResumeTiming();
      scene.Step();
    }
    if (++frame % 30 == 0) {
      state.PauseTiming();
      const CrowdScene::Overlap overlap = scene.MeasureOverlap();
      overlapSum += overlap.mean;
      deepest = std::max(deepest, overlap.deepest);
      overlappingPairs += static_cast<double>(overlap.pairs);
      ++samples;
      state.ResumeTiming();
    }
  }
  if (samples == 0) {
    const CrowdScene::Overlap overlap = scene.MeasureOverlap();
    overlapSum = overlap.mean;
    deepest = overlap.deepest;
    overlappingPairs = static_cast<double>(overlap.pairs);
    samples = 1;
  }
  state.counters["soldiers"] = soldiers;
  state.counters["bullets"] = 2.0 * soldiers;
  state.counters["contacts/step"] =
      benchmark::Counter(static_cast<double>(scene.contacts - before), benchmark::Counter::kAvgIterations);
  state.counters["overlap_mean_mm"] = 1000.0 * overlapSum / samples;
  state.counters["overlap_max_mm"] = 1000.0 * deepest;
  // The deepest overlap as a share of a soldier's diameter (0.6): how far the
  // blob is from holding its shape.
  state.counters["overlap_max_pct"] = 100.0 * deepest / 0.6;
  state.counters["overlapping_pairs"] = overlappingPairs / samples;
}

void BM_PhysicsCrowdStep(benchmark::State& state) { Run(state, false, false); }
BENCHMARK(BM_PhysicsCrowdStep)
    ->Apply([](auto* bench) { CrowdSizes(bench, {500, 2000, 5000, 8000, 12000}); })
    ->Unit(benchmark::kMillisecond);

// The whole frame: the game code's moves and the step.
void BM_PhysicsCrowdFrame(benchmark::State& state) { Run(state, false, true); }
BENCHMARK(BM_PhysicsCrowdFrame)->Apply([](auto* bench) { CrowdSizes(bench, {2000}); })->Unit(benchmark::kMillisecond);

// The crowd carried down the road by its runner, as the game lays it out:
// every soldier is also moved by code every frame.
void BM_PhysicsCarriedCrowdStep(benchmark::State& state) { Run(state, true, false); }
BENCHMARK(BM_PhysicsCarriedCrowdStep)
    ->Apply([](auto* bench) { CrowdSizes(bench, {2000}); })
    ->Unit(benchmark::kMillisecond);

}  // namespace
