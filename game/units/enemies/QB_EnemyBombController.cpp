#include "game/units/enemies/QB_EnemyBombController.h"

#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "game/units/enemies/EnemyContact.h"
#include "game/units/enemies/EnemyEffects.h"
#include "game/core/GameLayers.h"

#include <span>

namespace game {

namespace {
constexpr float kTouchReach = 0.9f;
}  // namespace

void QB_EnemyBombController::Init() {
  QB_EnemyController::Init();
  layerMask = engine::Layers::MaskOf(GameLayers::Agent);
  hadContact = false;
}

void QB_EnemyBombController::TakeDamage(float damge) {
  GetWorld().GetLog().Info("Bomb Take Damage");
  // A soldier's contact rule may reach us before our own collision entry; the
  // touch still sets the bomb off before the soldier's blow counts.
  if (!hadContact && canChasing && !IsDead() && TouchingPlayer(GetNode(), kTouchReach) != nullptr) OnFirstContact();
  QB_EnemyController::TakeDamage(damge);
}

void QB_EnemyBombController::OnCollisionEnter(engine::Collision& collision) {
  if (hadContact || IsDead() || collision.node == nullptr || !collision.node->CompareTag("Player")) return;
  OnFirstContact();
}

void QB_EnemyBombController::OnFirstContact() {
  hadContact = true;
  Explode();
}

void QB_EnemyBombController::Explode() {
  engine::World& world = GetWorld();
  const engine::Vector3 at = GetNode().GetPosition();
  const int count =
      engine::Physics::Of(world).OverlapSphereNonAlloc(at, kBlastRadius, std::span(hitColliders), layerMask);
  if (count == 0) return;
  // Those the blast kills leave the roster at once; every one found is hit.
  for (int i = 0; i < count; ++i) {
    engine::Collider* hit = hitColliders[static_cast<size_t>(i)];
    if (hit == nullptr) continue;
    if (auto* unit = hit->GetNode().GetComponent<QB_CharacterController>()) unit->TakeDamage(kBlastDamage);
  }
  PlayExplosion(world, at);
}

}  // namespace game
