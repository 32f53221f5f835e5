/*
 * Keeps a gun's settings and runs the countdown that leads to a volley. Init stores the numbers
 * and starts the countdown; OnUpdate lowers it and, once it is spent, calls the virtual Shoot.
 * FireBullet is the helper subclasses have for launching one pooled bullet from the anchor node.
 */
#include "game/units/GunBase.h"

#include "game/core/GameEvents.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/math/Rotation.h"
#include "engine/pool/PoolManager.h"
#include "game/units/BulletController.h"
#include "game/units/GunFactory.h"

#include <utility>

namespace game {

GunBase::GunBase(engine::World& world, Gun kind, std::string_view shotSound)
    : world(world), kind(kind), shotSound(shotSound) {}

void GunBase::Init(float attackSpeedValue, int bulletNumValue, float bulletSpeedValue, float aoeValue,
                   float damageValue, std::string pool, float angle, engine::Node* anchor, bool playSound) {
  attackSpeed = attackSpeedValue;
  bulletNum = bulletNumValue;
  bulletSpeed = bulletSpeedValue;
  aoe = aoeValue;
  damage = damageValue;
  bulletObjectPool = std::move(pool);
  shotgunAngle = angle;
  bulletAnchor = anchor;
  canPlaySound = playSound;
  timeToNextAttack = attackSpeed;
  currentTimeToNextAttack = world.GetRandom().Range(0.0f, attackSpeed);
}

void GunBase::OnUpdate(float deltaTime) {
  // The update that uses up the countdown does not fire: with 0.01 left and a delta of 0.016 it
  // drops to -0.006 and returns, and the next call shoots.
  if (currentTimeToNextAttack > 0.0f) {
    currentTimeToNextAttack -= deltaTime;
    return;
  }
  Shoot();
}

bool GunBase::Shoot() { return false; }

bool GunBase::FireBullet(engine::Vector3 direction) {
  if (bulletAnchor == nullptr) return false;
  engine::Node* node =
      world.GetPools().Spawn(bulletObjectPool, bulletAnchor->GetPosition(), engine::kIdentityRotation);
  if (node == nullptr) return false;
  auto* bulletController = node->GetComponent<BulletController>();
  if (bulletController == nullptr) {
    world.GetLog().Warning("GunBase: pool {} holds no bullet", bulletObjectPool);
    // The node has already left the pool, so it must go back before failure is reported.
    world.GetPools().Despawn(*node);
    return false;
  }
  bulletController->InitBullet(damage, kBulletFlySpeed);
  bulletController->FlyWithDirection(direction);
  return true;
}

void GunBase::PlayShotSound() { GameEvents::Of(world).Raise(events::GunShot{shotSound}); }

}  // namespace game
