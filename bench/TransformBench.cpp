// Transform updates of 10 000 nodes in a hierarchy: the shape of a crowd under
// a level (root -> 100 groups -> 100 members each, every member with a child).
#include "engine/core/Node.h"
#include "engine/core/World.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

engine::WorldOptions QuietOptions() {
  engine::WorldOptions options;
  options.log.console = false;
  return options;
}

struct Crowd {
  engine::Node* root = nullptr;
  std::vector<engine::Node*> groups;
  std::vector<engine::Node*> members;
  std::vector<engine::Node*> leaves;
};

Crowd BuildCrowd(engine::World& world, int groups, int membersPerGroup) {
  Crowd crowd;
  crowd.root = &world.CreateNode("level");
  for (int g = 0; g < groups; ++g) {
    engine::Node& group = world.CreateNode("group", crowd.root);
    group.SetLocalPosition({static_cast<float>(g), 0.0f, 0.0f});
    crowd.groups.push_back(&group);
    for (int m = 0; m < membersPerGroup; ++m) {
      engine::Node& member = world.CreateNode("member", &group);
      member.SetLocalPosition({0.0f, 0.0f, static_cast<float>(m) * 0.5f});
      crowd.members.push_back(&member);
      crowd.leaves.push_back(&world.CreateNode("gun", &member));
    }
  }
  return crowd;
}

// Every member moves, then every leaf's world position is read (what drawing
// and physics do each frame).
void BM_MoveMembersReadLeaves(benchmark::State& state) {
  engine::World world(QuietOptions());
  Crowd crowd = BuildCrowd(world, 100, static_cast<int>(state.range(0)) / 100);
  float t = 0.0f;
  for (auto _ : state) {
    t += 0.016f;
    for (engine::Node* member : crowd.members) {
      glm::vec3 p = member->GetLocalPosition();
      p.x = t;
      member->SetLocalPosition(p);
    }
    float sum = 0.0f;
    for (engine::Node* leaf : crowd.leaves) sum += leaf->GetPosition().z;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(crowd.members.size()));
}
BENCHMARK(BM_MoveMembersReadLeaves)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The root moves (the level scrolls), invalidating all 20 000 descendants.
void BM_MoveRootReadAll(benchmark::State& state) {
  engine::World world(QuietOptions());
  Crowd crowd = BuildCrowd(world, 100, static_cast<int>(state.range(0)) / 100);
  float t = 0.0f;
  for (auto _ : state) {
    t += 0.016f;
    crowd.root->SetPosition({0.0f, 0.0f, t});
    float sum = 0.0f;
    for (engine::Node* leaf : crowd.leaves) sum += leaf->GetPosition().z;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(crowd.leaves.size()));
}
BENCHMARK(BM_MoveRootReadAll)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A full World frame over 10 000 nodes with no components: the fixed cost of Tick.
void BM_WorldTickIdleScene(benchmark::State& state) {
  engine::World world(QuietOptions());
  BuildCrowd(world, 100, static_cast<int>(state.range(0)) / 100);
  for (auto _ : state) world.Step();
}
BENCHMARK(BM_WorldTickIdleScene)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
