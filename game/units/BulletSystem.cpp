#include "game/units/BulletSystem.h"

#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "game/units/BulletController.h"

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
}

void BulletSystem::Add(BulletController& bullet) {
  if (bullet.flight == this) return;
  if (bullet.flight != nullptr) bullet.flight->Remove(bullet);
  bullet.flight = this;
  bullet.flightSlot = live.size();
  live.push_back(&bullet);
}

void BulletSystem::Remove(BulletController& bullet) {
  if (bullet.flight != this) return;
  if (bullet.flightSlot < live.size() && live[bullet.flightSlot] == &bullet) {
    live[bullet.flightSlot] = nullptr;
    ++holes;
  }
  bullet.flight = nullptr;
  bullet.flightSlot = kNoSlot;
}

void BulletSystem::Compact() {
  size_t kept = 0;
  for (BulletController* bullet : live) {
    if (bullet == nullptr) continue;
    bullet->flightSlot = kept;
    live[kept++] = bullet;
  }
  live.resize(kept);
  holes = 0;
}

void BulletSystem::Update() {
  engine::World& world = GetWorld();
  const float deltaTime = world.GetTime().deltaTime;
  // A paused frame moves nothing and, like the physics step, hits nothing.
  if (deltaTime <= 0.0f) return;
  // The frame's moves so far reach the physics once, here, rather than on the
  // first sweep: the pass's figure is the bullets' own.
  engine::Physics::Of(world).SyncTransforms();
  engine::FrameProfiler::Scope timed(world.GetProfiler(), bulletsSection);
  if (holes != 0) Compact();
  // By index and up to today's count: hits may park bullets and launch new ones.
  const size_t count = live.size();
  for (size_t i = 0; i < count; ++i) {
    if (BulletController* bullet = live[i]) bullet->UpdateFlight(deltaTime);
  }
}

void BulletSystem::OnDestroy() {
  for (BulletController* bullet : live) {
    if (bullet == nullptr) continue;
    bullet->flight = nullptr;
    bullet->flightSlot = kNoSlot;
  }
  live.clear();
  holes = 0;
  SceneSingleton::OnDestroy();
}

}  // namespace game
