/*
 * Runs pooled marchers down a lane and boils the outcome down to counts and a checksum.
 * BuildEngineDemo sets up the pool, a gate and a director, whose routine spawns marchers over
 * time; a marcher moves itself, reports to the director past the lane's end and goes back to the
 * pool. Spawn points, speeds and sways share the world's one random source, so changing the order
 * of draws changes the checksum.
 */
#include "app/demo/EngineDemo.h"

#include "engine/core/SceneSingleton.h"
#include "engine/core/World.h"
#include "engine/pool/PoolManager.h"
#include "engine/tween/TweenManager.h"

#include <nlohmann/json.hpp>

#include <bit>
#include <cstring>

namespace app {

namespace {

constexpr const char* kMarcherPool = "DemoMarcher";
constexpr float kLaneLength = 40.0f;

// Keeps the run's bookkeeping and spawns the marchers.
class DemoDirector : public engine::SceneSingleton<DemoDirector> {
 public:
  int target = 0;
  int spawned = 0;
  int despawned = 0;

 protected:
  void Start() override { StartRoutine(SpawnMarchers()); }

 private:
  // A failed spawn leaves the count alone, so the loop tries again after the wait. With a target
  // of 20 and no failures, the spawns spread over about one second.
  engine::Routine SpawnMarchers() {
    engine::RandomSource& random = GetWorld().GetRandom();
    while (spawned < target) {
      const glm::vec3 position(random.Range(-2.0f, 2.0f), 0.0f, 0.0f);
      if (GetWorld().GetPools().Spawn(kMarcherPool, position, glm::quat(1, 0, 0, 0)) != nullptr) ++spawned;
      co_await engine::WaitSeconds{0.05f};
    }
  }
};

// Runs down the lane and hands itself back to the pool at the end.
class DemoMarcher : public engine::Component {
 protected:
  void OnEnable() override {
    engine::RandomSource& random = GetWorld().GetRandom();
    speed = random.Range(4.0f, 8.0f);
    sway = random.Range(-1.0f, 1.0f);
  }

  void Update() override {
    engine::Node& node = GetNode();
    const float dt = GetWorld().GetTime().deltaTime;
    glm::vec3 position = node.GetPosition();
    position.z += speed * dt;
    position.x += sway * dt;
    node.SetPosition(position);
    // At 4 to 8 units a second the lane takes about 5 to 10 seconds. The marcher is despawned even
    // when there is no director to count it.
    if (position.z > kLaneLength) {
      if (DemoDirector* director = DemoDirector::Instance(GetWorld())) ++director->despawned;
      GetWorld().GetPools().Despawn(node);
    }
  }

 private:
  float speed = 6.0f;
  float sway = 0.0f;
};

// Bytes are taken low end first by shifting, so the sum doesn't depend on the machine's byte
// order.
uint64_t Mix(uint64_t hash, float value) {
  // FNV-1a over the float's bits: exact, so any drift between runs shows.
  const auto bits = std::bit_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) {
    hash ^= (bits >> (8 * i)) & 0xffu;
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

std::string EngineDemoResult::ToJson() const {
  nlohmann::ordered_json json;
  json["frames"] = frames;
  json["spawned"] = spawned;
  json["despawned"] = despawned;
  json["active"] = active;
  json["simulated_seconds"] = simulatedSeconds;
  json["checksum"] = checksum;
  return json.dump();
}

void BuildEngineDemo(engine::World& world, int marchers) {
  world.GetPools().CreatePool(kMarcherPool, engine::Prefab(kMarcherPool, [](engine::Node& root) {
                                root.SetTag("Player");
                                root.AddComponent<DemoMarcher>();
                              }),
                              8);
  engine::Node& gate = world.CreateNode("Gate");
  gate.SetPosition({0.0f, 0.0f, kLaneLength * 0.5f});
  world.GetTweens().Scale(gate, glm::vec3(1.5f), 0.5f).SetLoops(-1, engine::LoopType::Yoyo);

  engine::Node& director = world.CreateNode("Director");
  // The target must be in place before the routine first tests it; at the default of 0 the loop
  // would end with nothing spawned.
  director.AddComponent<DemoDirector>().target = marchers;
}

EngineDemoResult ReadEngineDemo(engine::World& world) {
  EngineDemoResult result;
  result.frames = world.GetTime().frameCount;
  result.simulatedSeconds = world.GetTime().time;
  if (DemoDirector* director = DemoDirector::Instance(world)) {
    result.spawned = director->spawned;
    result.despawned = director->despawned;
  }
  uint64_t hash = 14695981039346656037ull;
  // Positions are chained into one hash, so the order of the nodes counts too. With no marchers
  // the checksum stays at its start value.
  for (engine::Node* node : world.FindNodesWithTag("Player")) {
    ++result.active;
    const glm::vec3 p = node->GetPosition();
    hash = Mix(Mix(Mix(hash, p.x), p.y), p.z);
  }
  result.checksum = hash;
  return result;
}

}  // namespace app
