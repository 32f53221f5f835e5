/*
 * Flies launched bullets from parallel arrays in which one index means the same bullet everywhere.
 * Add appends a slot and Load fills it from the component; Update ages, moves and sweeps each
 * slot. Remove only blanks the owner and node and counts a hole, so indices hold still during the
 * pass, and a later Update closes the gaps through Compact before it walks. Each bullet's
 * flightSlot mirrors its index and must change together with the arrays.
 */
#include "game/units/BulletSystem.h"

#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "game/units/BulletController.h"

#include <glm/geometric.hpp>

#include <array>
#include <span>

namespace game {

namespace {
constexpr size_t kNoSlot = static_cast<size_t>(-1);
}

BulletSystem& BulletSystem::Of(engine::World& world) {
  if (BulletSystem* existing = Instance(world)) return *existing;
  return world.CreateNode("BulletSystem").AddComponent<BulletSystem>();
}

void BulletSystem::Awake() {
  SceneSingleton::Awake();
  bulletsSection = GetWorld().GetProfiler().Section("bullets");
  // The length of this buffer is the capacity given to each sweep, so it must be sized before the
  // first Update.
  hits.resize(BulletController::kMaxSweepHits);
}

void BulletSystem::Load(size_t slot, BulletController& bullet) {
  engine::Node& node = bullet.GetNode();
  nodes[slot] = &node;
  positions[slot] = node.GetPosition();
  velocities[slot] = bullet.flyDirection * bullet.moveSpeed;
  timeLeft[slot] = bullet.flyTime;
  radii[slot] = bullet.hitRadius;
  layers[slot] = node.GetLayer();
  stepHooks[slot] = bullet.WantsFlightStep() ? 1 : 0;
}

void BulletSystem::Add(BulletController& bullet) {
  // A relaunch in flight reloads its own slot, so the bullet keeps its place in the order and is
  // not entered twice.
  if (bullet.flight == this && bullet.flightSlot < owners.size() && owners[bullet.flightSlot] == &bullet) {
    Load(bullet.flightSlot, bullet);
    return;
  }
  // Leaving another system writes the time left back to flyTime, which Load then reads, so this
  // must come first.
  if (bullet.flight != nullptr) bullet.flight->Remove(bullet);
  bullet.flight = this;
  // The size before the push is the new index; every array must grow by one before Load writes
  // there.
  bullet.flightSlot = owners.size();
  owners.push_back(&bullet);
  nodes.push_back(nullptr);
  positions.emplace_back();
  velocities.emplace_back();
  timeLeft.push_back(0.0f);
  radii.push_back(0.0f);
  layers.push_back(0);
  stepHooks.push_back(0);
  Load(bullet.flightSlot, bullet);
}

void BulletSystem::Remove(BulletController& bullet) {
  if (bullet.flight != this) return;
  const size_t slot = bullet.flightSlot;
  if (slot < owners.size() && owners[slot] == &bullet) {
    // Parked in flight and taken out again, it flies on with what it had left.
    bullet.flyTime = timeLeft[slot];
    // Blanked rather than erased, because Update may be walking these arrays by index.
    owners[slot] = nullptr;
    nodes[slot] = nullptr;
    ++holes;
  }
  bullet.flight = nullptr;
  bullet.flightSlot = kNoSlot;
}

// Slides live entries down in order. With owners A, null, C, the entry C moves from slot 2 to 1,
// its flightSlot becomes 1 and the arrays shrink to two. Since kept never passes i, no unread
// entry is overwritten.
void BulletSystem::Compact() {
  size_t kept = 0;
  for (size_t i = 0; i < owners.size(); ++i) {
    if (owners[i] == nullptr) continue;
    owners[i]->flightSlot = kept;
    owners[kept] = owners[i];
    nodes[kept] = nodes[i];
    positions[kept] = positions[i];
    velocities[kept] = velocities[i];
    timeLeft[kept] = timeLeft[i];
    radii[kept] = radii[i];
    layers[kept] = layers[i];
    stepHooks[kept] = stepHooks[i];
    ++kept;
  }
  owners.resize(kept);
  nodes.resize(kept);
  positions.resize(kept);
  velocities.resize(kept);
  timeLeft.resize(kept);
  radii.resize(kept);
  layers.resize(kept);
  stepHooks.resize(kept);
  holes = 0;
}

bool BulletSystem::Sweep(size_t slot, engine::Physics& physics, uint32_t mask, engine::Vector3 from,
                         engine::Vector3 to) {
  const engine::Vector3 way = to - from;
  const int count = physics.SphereCastNonAlloc(from, radii[slot], way, glm::length(way), std::span(hits), mask);
  BulletController* bullet = owners[slot];
  for (int i = 0; i < count; ++i) {
    engine::Collider* other = hits[static_cast<size_t>(i)].collider;
    // A collider that TryHit refuses does not end the sweep; the next one along the step gets its
    // turn.
    if (other != nullptr && bullet->TryHit(*other)) return true;
  }
  return false;
}

void BulletSystem::Update() {
  engine::World& world = GetWorld();
  const float deltaTime = world.GetTime().deltaTime;
  // A paused frame moves nothing and, like the physics step, hits nothing.
  if (deltaTime <= 0.0f) return;
  // The frame's moves so far reach the physics once, here, rather than on the
  // first sweep: the pass's figure is the bullets' own.
  engine::Physics& physics = engine::Physics::Of(world);
  physics.SyncTransforms();
  engine::FrameProfiler::Scope timed(world.GetProfiler(), bulletsSection);
  if (holes != 0) Compact();
  // What a trigger body on each layer would meet, looked up once a frame.
  std::array<uint32_t, engine::Layers::kCount> layerMasks{};
  for (int layer = 0; layer < engine::Layers::kCount; ++layer) {
    layerMasks[static_cast<size_t>(layer)] = physics.GetLayerCollisionMask(layer);
  }
  // By index and up to today's count: hits may park bullets and launch new
  // ones (which may grow the arrays, so nothing is held across a hit).
  const size_t count = owners.size();
  for (size_t i = 0; i < count; ++i) {
    BulletController* bullet = owners[i];
    if (bullet == nullptr) continue;
    timeLeft[i] -= deltaTime;
    // Time is checked before the move: a bullet with 0.01 s left in a 0.02 s frame returns to its
    // pool without moving or hitting.
    if (timeLeft[i] <= 0.0f) {
      bullet->ManualReset();
      continue;
    }
    const engine::Vector3 from = positions[i];
    const engine::Vector3 to = from + velocities[i] * deltaTime;
    positions[i] = to;
    nodes[i]->SetPosition(to);
    const int layer = layers[i];
    // A layer outside the table gets an empty mask, so that bullet still flies but is not swept.
    const uint32_t mask =
        layer >= 0 && layer < engine::Layers::kCount ? layerMasks[static_cast<size_t>(layer)] : 0u;
    if (mask != 0 && Sweep(i, physics, mask, from, to)) continue;
    // The owner is compared again because the bullet may have left its slot during this step.
    if (stepHooks[i] != 0 && owners[i] == bullet) bullet->OnFlightStep(deltaTime);
  }
}

void BulletSystem::OnDestroy() {
  for (size_t i = 0; i < owners.size(); ++i) {
    if (owners[i] == nullptr) continue;
    // Time left is handed back before the arrays are cleared, and the links are cut so that a
    // bullet disabled later does not call into a destroyed system.
    owners[i]->flyTime = timeLeft[i];
    owners[i]->flight = nullptr;
    owners[i]->flightSlot = kNoSlot;
  }
  owners.clear();
  nodes.clear();
  positions.clear();
  velocities.clear();
  timeLeft.clear();
  radii.clear();
  layers.clear();
  stepHooks.clear();
  holes = 0;
  SceneSingleton::OnDestroy();
}

}  // namespace game
