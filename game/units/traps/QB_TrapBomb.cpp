/*
 * Arms a mine, slides it if it is the moving type, and sets it off on a player's touch. The
 * contact leads to Explode, which gathers nearby colliders, disarms the bomb, deals the damage and
 * then raises the sound and the effect. Disarming destroys the body, and the null `bomb` pointer
 * is what the later entry points check.
 */
#include "game/units/traps/QB_TrapBomb.h"

#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/pool/PoolManager.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/GameEvents.h"
#include "game/units/QB_CharacterController.h"
#include "game/core/GameLayers.h"

#include <span>

namespace game {

namespace {
constexpr std::string_view kExplosionPool = "BombExplosion";
}

void QB_TrapBomb::Init() {
  // Selects the layer Explode searches. It differs from the "Player" tag test in OnTrapContact,
  // which decides who may set the bomb off.
  layerMask = engine::Layers::MaskOf(GameLayers::Agent);
  SetDirection(Direction::ToLeft);
  ActiveTrap();
}

void QB_TrapBomb::ActiveTrap() {
  isActive = true;
  if (collider != nullptr) collider->SetEnabled(true);
}

void QB_TrapBomb::DeActiveTrap() {
  isActive = false;
  if (collider != nullptr) collider->SetEnabled(false);
  if (bomb != nullptr) {
    GetWorld().Destroy(*bomb);
    // Both pointers are cleared because the body is being destroyed. A later ActiveTrap can set
    // isActive again, but with `bomb` null the trap neither moves nor explodes.
    bomb = nullptr;
    collider = nullptr;
  }
}

void QB_TrapBomb::OnUpdate(float deltaTime) {
  if (type != BombType::Moving || !isActive || bomb == nullptr) return;
  shuttle.Step(*bomb, moveSpeed, deltaTime);
}

void QB_TrapBomb::OnTrapContact(engine::Collider& other, QB_TrapContact& /*part*/) {
  if (!isActive || bomb == nullptr || !other.GetNode().CompareTag("Player")) return;
  Explode();
}

void QB_TrapBomb::Explode() {
  engine::World& world = GetWorld();
  // Read now because DeActiveTrap below destroys the body and clears `bomb`, while the effect
  // still needs the place.
  const engine::Vector3 at = bomb->GetPosition();
  const int found =
      engine::Physics::Of(world).OverlapSphereNonAlloc(at, radius, std::span(hitColliders), layerMask);
  if (found == 0) return;  // nobody near: stays armed
  // Disarmed before the damage: a death below cannot set it off again.
  DeActiveTrap();
  hitCount = 0;
  for (int i = 0; i < found; ++i) {
    engine::Collider* hit = hitColliders[static_cast<size_t>(i)];
    // Colliders without a character take no damage and are not counted, so hitCount can be lower
    // than `found`.
    if (QB_CharacterController* character = CharacterOf(*hit)) {
      character->TakeDamage(kContactDamage);
      ++hitCount;
    }
  }
  GameEvents::Of(world).Raise(events::PlaySoundBoom{});
  // The effect is optional: with no such pool, or no node from Spawn, the damage and the sound
  // have still happened.
  if (world.GetPools().HasPool(kExplosionPool)) {
    if (engine::Node* effect = world.GetPools().Spawn(kExplosionPool, at, engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f))) {
      for (engine::ParticleSystem* particles : effect->GetComponentsInChildren<engine::ParticleSystem>(true)) {
        particles->Play(false);
      }
    }
  }
}

}  // namespace game
