/*
 * Launches pooled bullets into the World's BulletSystem and decides what a touch does to an enemy.
 * InitBullet sets damage and speed, then FlyWithDirection joins the pass, which calls back TryHit
 * on a sweep contact, OnFlightStep for kinds that ask for it, and ManualReset when time runs out.
 * canFly holds from launch to reset, while flight is set only as long as a pass holds the bullet.
 */
#include "game/units/BulletController.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/pool/PoolManager.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/core/QB_GameConstants.h"
#include "game/effects/QB_EffectController.h"
#include "game/units/BulletKinds.h"
#include "game/units/BulletSystem.h"
#include "game/units/QB_EnemyController.h"
#include "game/core/GameLayers.h"

#include <glm/geometric.hpp>

#include <array>
#include <span>

namespace game {

void BulletController::Awake() {
  enemyLayerMask = engine::Layers::MaskOf(GameLayers::Enemy);
}

void BulletController::OnEnable() {
  // Parked while in flight and taken out again without a new launch: flies on.
  if (canFly) BulletSystem::Of(GetWorld()).Add(*this);
}

void BulletController::OnDisable() {
  // Remove writes the time left into flyTime and canFly stays true, so a bullet parked 2 seconds
  // into its 5 flies on with 3.
  if (flight != nullptr) flight->Remove(*this);
}

void BulletController::OnDestroy() {
  if (flight != nullptr) flight->Remove(*this);
}

void BulletController::InitBullet(float damage, float speed) {
  // Only the blast query reads layerMask, and the mask copied here is filled in Awake, so Awake
  // has to run first.
  layerMask = enemyLayerMask;
  _damage = damage;
  moveSpeed = speed;
}

void BulletController::FlyWithDirection(engine::Vector3 direction) {
  // Not normalised: the pass multiplies it by moveSpeed, so a direction of length 2 at speed 100
  // flies 200 units per second.
  flyDirection = direction;
  GetNode().SetRotation(engine::LookRotation(direction, engine::kUp));
  canFly = true;
  // An inactive bullet joins later through OnEnable, which looks at canFly.
  if (GetNode().IsActiveInHierarchy()) BulletSystem::Of(GetWorld()).Add(*this);
}

void BulletController::Move(engine::Vector3 dir) {
  GetNode().Translate(dir * moveSpeed * GetWorld().GetTime().deltaTime);
}

void BulletController::ManualReset() {
  // Leaving the flight hands its time left back, so the full lifetime comes after.
  engine::Renderer* look = flight != nullptr ? flight->Leave(*this) : nullptr;
  flyTime = kLifeTime;
  // Cleared before the despawn, so taking the node out of the pool again does not resume the old
  // flight.
  canFly = false;
  if (trail != nullptr) trail->Clear();
  GetWorld().GetPools().Despawn(GetNode());
  // Switched on once parked, so it shows at the next launch without joining
  // this frame's live renderers for nothing.
  if (look != nullptr && !look->IsDestroyed()) look->SetEnabled(true);
}

engine::Vector3 BulletController::Position() const {
  return flight != nullptr ? flight->PositionOf(*this) : GetNode().GetPosition();
}

bool BulletController::TryHit(engine::Collider& other) {
  // One hit per launch: a bullet back in its pool, or never launched, hits nothing.
  if (!canFly) return false;
  engine::Node& hitObject = other.GetNode();
  if (!hitObject.CompareTag("Enemy")) return false;
  auto* enemy = hitObject.GetComponent<QB_EnemyController>();
  if (enemy == nullptr) return false;
  enemy->OnBulletHit(GetNode().GetPosition());
  // The pass takes true to mean the bullet has left it, so an override has to end in ManualReset.
  OnHitEnemy(hitObject, *enemy);
  return true;
}

void BulletController::OnTriggerEnter(engine::Collider& other) { TryHit(other); }

void BulletController::OnHitEnemy(engine::Node& /*hitObject*/, QB_EnemyController& enemy) {
  enemy.TakeDamage(Damage());
  ManualReset();
}

void BulletHatchet::OnFlightStep(float deltaTime) {
  if (root == nullptr) return;
  // A 0.1 second frame turns the model by -72 degrees.
  const float degrees = kSpinDegreesPerSecond * deltaTime;
  // About the world up axis through the model's own position.
  root->SetRotation(engine::AngleAxis(degrees, engine::kUp) * root->GetRotation());
}

void BulletAOEController::OnHitEnemy(engine::Node& hitObject, QB_EnemyController& /*enemy*/) {
  engine::World& world = GetWorld();
  const engine::Vector3 center = hitObject.GetPosition();
  std::array<engine::Collider*, kMaxTargets> found{};
  // The struck enemy gets no damage of its own; it is hurt as one of the colliders found around
  // its position.
  const int count = engine::Physics::Of(world).OverlapSphereNonAlloc(center, kRadius, std::span(found), layerMask);
  const float damage = Damage();
  for (int i = 0; i < count; ++i) {
    if (auto* target = found[static_cast<size_t>(i)]->GetNode().GetComponent<QB_EnemyController>()) {
      target->TakeDamage(damage);
    }
  }
  if (engine::Node* ink = world.GetPools().Spawn(QB_GameConstants::OBJ_POOL_FLOOR_INK,
                                                 engine::Vector3(center.x, 0.01f, center.z),
                                                 engine::kIdentityRotation)) {
    const float z = ink->GetLocalEulerAngles().z;
    // Tipped 90 degrees about x, with a random turn about y and its own z kept.
    ink->SetLocalEulerAngles(engine::Vector3(90.0f, static_cast<float>(world.GetRandom().Range(0, 180)), z));
    QB_EffectController::Of(*ink).Play(kInkLifeTime);
  }
  ManualReset();
}

}  // namespace game
