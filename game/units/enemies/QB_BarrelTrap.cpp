/*
 * Runs a barrel from trigger to solid body to coin payout. OnUpdate polls for nearby soldiers
 * until the collider turns solid, and OnBulletHit flashes one reusable spark. Once the base class
 * has handled a death, CheckDead scatters coins for show and schedules the real reward separately,
 * so the number of coins seen doesn't affect the amount paid.
 */
#include "game/units/enemies/QB_BarrelTrap.h"

#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/PoolManager.h"
#include "engine/tween/TweenManager.h"
#include "game/data/GSystem.h"
#include "game/data/UserData.h"
#include "game/tables/UnitCollection.h"
#include "game/units/QB_CoinItem.h"
#include "game/core/GameLayers.h"

#include <array>
#include <span>

namespace game {

namespace {
constexpr std::string_view kCoinPool = "CoinItem";
}

QB_BarrelTrap::QB_BarrelTrap() {
  mass = 10.0f;
  moveSpeed = 5.0f;
  id = -1;
}

void QB_BarrelTrap::Init() {
  QB_EnemyController::Init();
  // Undoes the kinematic state that CheckDead sets.
  if (rigidBody != nullptr) rigidBody->SetKinematic(false);
  if (Effprefab != nullptr) Effprefab->SetActive(false);
}

void QB_BarrelTrap::SetData(const UnitData& masterData) {
  QB_EnemyController::SetData(masterData);
  // The cast drops the fraction: 7.9 pays 7 coins.
  numcoinrewards = static_cast<int32_t>(masterData.Damage);
}

void QB_BarrelTrap::OnUpdate(float /*deltaTime*/) {
  // Once solid it stays solid; nothing else to look for.
  if (collider == nullptr || !collider->IsTrigger() || IsDead()) return;
  // Only soldiers carry the "Player" tag, and they live on the "Agent" layer.
  std::array<engine::Collider*, 8> found{};
  const int count = engine::Physics::Of(GetWorld()).OverlapSphereNonAlloc(
      GetNode().GetPosition(), kNoticeRadius, std::span(found), engine::Layers::MaskOf(GameLayers::Agent));
  for (int i = 0; i < count; ++i) {
    if (!found[static_cast<size_t>(i)]->GetNode().CompareTag("Player")) continue;
    GetWorld().GetLog().Info("hit player");
    // From here on the IsTrigger test above ends each update early, so the physics query stops
    // too.
    collider->SetTrigger(false);
    return;
  }
}

void QB_BarrelTrap::OnBulletHit(engine::Vector3 at) {
  if (Effprefab == nullptr) return;
  Effprefab->SetPosition(at);
  Effprefab->SetRotation(engine::kIdentityRotation);
  Effprefab->SetActive(true);
  // Cancels the previous hide timer. With hits at 0 and 0.05 s, the old timer would hide the
  // second spark at 0.08 s, after only 0.03 s.
  StopAllRoutines();
  if (GetNode().IsActiveInHierarchy()) StartRoutine(HideSpark());
}

engine::Routine QB_BarrelTrap::HideSpark() {
  co_await engine::WaitSeconds{kSparkSeconds};
  if (Effprefab != nullptr) Effprefab->SetActive(false);
}

void QB_BarrelTrap::CheckDead() {
  QB_EnemyController::CheckDead();
  if (hp > 0.0f) return;
  if (rigidBody != nullptr) rigidBody->SetKinematic(true);
  ScatterCoins();
  // Paid on a timer of its own: the barrel is back in its pool by then.
  engine::World* world = &GetWorld();
  // Copied, as the callback must not read the barrel, whose reward may have changed by then.
  const int32_t coins = numcoinrewards;
  world->GetTweens().DelayedCall(kPaySeconds, [world, coins] {
    GSystem* system = GSystem::Instance(*world);
    if (system != nullptr && system->userData) system->userData->AddCoinBonus(coins);
  });
}

void QB_BarrelTrap::ScatterCoins() {
  engine::World& world = GetWorld();
  engine::PoolManager& pools = world.GetPools();
  if (!pools.HasPool(kCoinPool)) return;
  engine::RandomSource& random = world.GetRandom();
  // The upper bound is exclusive, giving 3 or 4.
  const int count = random.Range(3, 5);
  const engine::Vector3 center = GetNode().GetPosition();
  for (int i = 0; i < count; ++i) {
    const engine::Vector2 disc = random.InsideUnitCircle();
    // The disc stands upright: its second axis goes to height, while z gets only a small forward
    // offset.
    const engine::Vector3 at = center + engine::Vector3(disc.x, disc.y, random.Range(0.1f, 0.3f));
    engine::Node* coin = pools.Spawn(kCoinPool, at, engine::kIdentityRotation);
    if (coin == nullptr) continue;
    auto* item = coin->GetComponent<QB_CoinItem>();
    if (item == nullptr) {
      // Without a QB_CoinItem nothing would run the callback that returns this node, so it goes
      // back now.
      pools.Despawn(*coin);
      continue;
    }
    engine::PoolManager* pool = &pools;
    item->Init([pool, coin] {
      // The check avoids despawning a coin that has already gone back to the pool.
      if (pool->IsSpawned(*coin)) pool->Despawn(*coin);
    });
  }
}

}  // namespace game
