/*
 * Runs one truck from loading to its return to the pool. SpawnEnemy fills the bed, and listEnemies
 * holds the riders still on board. A crash only fires "Drift"; the animation hook later calls
 * OnDrift, which swaps those riders for soldiers. Lethal damage goes from TakeDamage through
 * CheckDead to ActionDead, whose callback empties the bed and gives the truck back. The flags
 * hadContact and isAlive keep these paths apart, so a dead truck starts no drift.
 */
#include "game/units/enemies/QB_TruckEnemyController.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/PoolManager.h"
#include "game/core/GameEvents.h"
#include "game/core/EnemyRegistry.h"
#include "game/units/enemies/EnemyEffects.h"
#include "game/units/enemies/QB_EnemyTruckController.h"
#include "game/units/enemies/QB_TruckEnemyEventAnimation.h"

#include <cmath>

namespace game {

namespace {
// A rider with more hit points than this would have some left after its truck's death.
constexpr float kRiderDeathDamage = 999.0f;
}

void QB_TruckEnemyController::Init() {
  // A reused truck may still have a death wait pending, whose callback would destroy the new
  // riders.
  StopAllRoutines();
  QB_CharacterController::Init();
  QB_EnemyController::ManualReset();
  if (rigidBody != nullptr) rigidBody->SetKinematic(true);
  if (collider != nullptr) collider->SetTrigger(true);
  EnableCollider(true);
  hadContact = false;
  isAlive = true;
  randomSoldier = nullptr;
  mass = kRunningMass;
  if (GetNode().IsActiveInHierarchy()) StartRoutine(RunAtEndOfFrame());
}

engine::Routine QB_TruckEnemyController::RunAtEndOfFrame() {
  // "Run" waits until the frame's other set-up is done. It also restores paint blackened by an
  // earlier death.
  co_await engine::EndOfFrame{};
  FireTrigger("Run");
}

void QB_TruckEnemyController::FireTrigger(const char* trigger) {
  if (mAnimator != nullptr) mAnimator->SetTrigger(trigger);
}

void QB_TruckEnemyController::SpawnEnemy(int number, const UnitData& /*unitDataTruck*/,
                                         const EnemyConfig& /*enemyConfig*/) {
  CreateEnemyCircleTruck(number);
}

void QB_TruckEnemyController::DestroyRiders() {
  if (spawnPoint == nullptr) return;
  engine::World& world = GetWorld();
  // Walks the children rather than listEnemies, so instances without a rider component go too.
  // Anything else parented to spawnPoint would also be destroyed.
  for (size_t i = 0; i < spawnPoint->GetChildCount(); ++i) {
    engine::Node* rider = spawnPoint->GetChild(i);
    if (rider != nullptr && !rider->IsDestroyed()) world.Destroy(*rider);
  }
}

void QB_TruckEnemyController::CreateEnemyCircleTruck(int number) {
  // A pooled truck loaded again carries the new count, not the old one plus it.
  DestroyRiders();
  listLayer.clear();
  BuildCircleLayers(number, listLayer);
  listEnemies.clear();
  if (spawnPoint == nullptr) return;
  engine::World& world = GetWorld();
  const engine::Prefab* rider = world.GetPrefabs().Find(riderPrefab);
  if (rider == nullptr) {
    // An empty load needs no template, so only a positive count logs the error.
    if (number > 0) world.GetLog().Error("QB_TruckEnemyController: no rider template \"{}\"", riderPrefab);
    return;
  }
  const engine::Vector3 center = spawnPoint->GetPosition();
  const engine::Quaternion rotation = spawnPoint->GetRotation();
  for (const CircleLayerInfo& ring : listLayer) {
    for (int i = 0; i < ring.Number; ++i) {
      // Places rider i at i steps of ring.Radians around the centre. With a step of 1.047 (60
      // degrees) and Radius 2, rider 0 sits at x + 2 and rider 1 at x + 1, z + 1.73. The offsets
      // follow the world axes; the spawn point's rotation only turns the riders.
      const float theta = ring.Radians * static_cast<float>(i);
      const engine::Vector3 at{center.x + std::cos(theta) * ring.Radius, center.y,
                               center.z + std::sin(theta) * ring.Radius};
      engine::Node& node = world.Instantiate(*rider, at, rotation, spawnPoint);
      auto* seat = node.GetComponent<QB_EnemyTruckController>();
      if (seat == nullptr) continue;
      seat->Init();
      listEnemies.push_back(seat);
    }
  }
}

void QB_TruckEnemyController::OnUpdate(float deltaTime) {
  if (hadContact) return;
  QB_EnemyController::OnUpdate(deltaTime);
}

void QB_TruckEnemyController::TakeDamage(float damge) {
  if (hp <= 0.0f) return;
  hp -= damge;
  CheckDead();
}

void QB_TruckEnemyController::OnCollisionEnter(engine::Collision& collision) {
  // Only the first touch by a living truck counts, so "Drift" fires once until Init clears
  // hadContact.
  if (hadContact || !isAlive || collision.node == nullptr || !collision.node->CompareTag("Player")) return;
  hadContact = true;
  moveSpeed = 0.0f;
  FireTrigger("Drift");
}

void QB_TruckEnemyController::OnDrift() {
  if (!isAlive) return;
  EnemyRegistry* manager = enemyRegistry != nullptr ? enemyRegistry : EnemyRegistry::Find(GetWorld());
  engine::World& world = GetWorld();
  const float road = GetNode().GetPosition().y;
  for (QB_EnemyTruckController* rider : listEnemies) {
    // Off the bed and onto the road, where enemy soldiers run.
    const engine::Vector3 seat = rider->GetNode().GetPosition();
    // Without a registry no soldier appears, yet the rider is still destroyed below.
    QB_CharacterController* soldier = manager != nullptr ? manager->CreateEnemy({seat.x, road, seat.z}, true) : nullptr;
    if (auto* enemy = dynamic_cast<QB_EnemyController*>(soldier)) enemy->DoAnimation("Jump");
    world.Destroy(rider->GetNode());
  }
  // Riders let off must leave the list, or a later CheckDead would count them as killed on board.
  listEnemies.clear();
}

void QB_TruckEnemyController::CheckDead() {
  if (hp > 0.0f) return;
  isAlive = false;
  if (rigidBody != nullptr) rigidBody->SetKinematic(true);
  // Looked up before ActionDead, which without an animator runs its callback, pool return
  // included, before it returns.
  EnemyRegistry* manager = enemyRegistry != nullptr ? enemyRegistry : EnemyRegistry::Find(GetWorld());
  for (QB_EnemyTruckController* rider : listEnemies) {
    if (rider->IsDead()) continue;
    rider->TakeDamage(kRiderDeathDamage);
    // A rider killed on board is an enemy killed, as one let off and shot would be.
    GameEvents::Of(GetWorld()).Raise(events::EnemyKilled{});
  }
  QB_TruckEnemyController* self = this;
  ActionDead([self] {
    // Destroying the riders leaves listEnemies with stale pointers, so it is cleared before the
    // truck can be reused.
    self->DestroyRiders();
    self->listEnemies.clear();
    self->ManualReset();
    self->BackToPool();
  });
  if (manager != nullptr) manager->RemoveTruckEnemy(this);
}

void QB_TruckEnemyController::ActionDead(std::function<void()> onComplete) {
  if (mAnimator == nullptr) {
    EnableCollider(false);
    if (onComplete) onComplete();
    return;
  }
  isAlive = false;
  FireTrigger("Dead");
  // A show only: the explosion hurts nobody.
  PlayExplosion(GetWorld(), GetNode().GetPosition());
  EnableCollider(false);
  // No callback is passed because CheckDead's own callback destroys the riders.
  for (QB_EnemyTruckController* rider : listEnemies) rider->ActionDead(nullptr);
  if (GetNode().IsActiveInHierarchy()) {
    StartRoutine(CompleteLater(std::move(onComplete)));
  } else if (onComplete) {
    // An inactive node gets no routine, so the callback runs at once and the truck still reaches
    // its pool.
    onComplete();
  }
}

engine::Routine QB_TruckEnemyController::CompleteLater(std::function<void()> onComplete) {
  co_await engine::WaitSeconds{kDeadSeconds};
  if (onComplete) onComplete();
}

void QB_TruckEnemyController::BackToPool() {
  engine::PoolManager& pools = GetWorld().GetPools();
  // A truck that didn't come from a pool is left where it is.
  if (pools.IsSpawned(GetNode())) pools.Despawn(GetNode());
}

}  // namespace game
