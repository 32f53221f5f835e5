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

#include <cmath>
#include <memory>
#include <vector>

namespace {

using engine::Layers;
using engine::RigidbodyConstraints;

constexpr float kStep = 1.0f / 60.0f;
#ifdef NDEBUG
// Ten seconds of play: by then the blob has pressed together and the cost of
// a step stays put.
constexpr int kWarmUpFrames = 600;
#else
// Debug builds (the smoke run) only show the benchmark works.
constexpr int kWarmUpFrames = 10;
#endif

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
  for (auto _ : state) {
    if (wholeFrame) {
      scene.Frame();
      continue;
    }
    state.PauseTiming();
    scene.Move();
    state.ResumeTiming();
    scene.Step();
  }
  state.counters["soldiers"] = soldiers;
  state.counters["bullets"] = 2.0 * soldiers;
  state.counters["contacts/step"] =
      benchmark::Counter(static_cast<double>(scene.contacts - before), benchmark::Counter::kAvgIterations);
}

void BM_PhysicsCrowdStep(benchmark::State& state) { Run(state, false, false); }
BENCHMARK(BM_PhysicsCrowdStep)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The whole frame: the game code's moves and the step.
void BM_PhysicsCrowdFrame(benchmark::State& state) { Run(state, false, true); }
BENCHMARK(BM_PhysicsCrowdFrame)->Arg(2000)->Unit(benchmark::kMillisecond);

// The crowd carried down the road by its runner, as the game lays it out:
// every soldier is also moved by code every frame.
void BM_PhysicsCarriedCrowdStep(benchmark::State& state) { Run(state, true, false); }
BENCHMARK(BM_PhysicsCarriedCrowdStep)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
