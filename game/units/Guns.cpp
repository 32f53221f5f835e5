/*
 * Fires volleys along the bullet anchor's forward direction, as one bullet or a fan. Shoot fails
 * without touching the cooldown while it still runs or without an anchor; a fired volley restarts
 * it.
 */
#include "game/units/Guns.h"

#include "engine/core/Node.h"
#include "engine/math/Rotation.h"

namespace game {

bool SingleShotGun::Shoot() {
  if (currentTimeToNextAttack > 0.0f) return false;
  if (bulletAnchor == nullptr) return false;
  FireBullet(bulletAnchor->Forward());
  currentTimeToNextAttack = timeToNextAttack;
  PlayShotSound();
  return true;
}

// Three bullets over 30 degrees turn by -15, -5 and 5; a count of zero gives 0.
float Shotgun::FanAngle(int index, int count, float angle) {
  const float step = count > 0 ? angle / static_cast<float>(count) : 0.0f;
  return static_cast<float>(index) * step - static_cast<float>(count) * step / 2.0f;
}

bool Shotgun::Shoot() {
  if (currentTimeToNextAttack > 0.0f) return false;
  if (bulletAnchor == nullptr) return false;
  const engine::Vector3 forward = bulletAnchor->Forward();
  for (int i = 0; i < bulletNum; ++i) {
    FireBullet(engine::AngleAxis(FanAngle(i, bulletNum, shotgunAngle), engine::kUp) * forward);
  }
  currentTimeToNextAttack = timeToNextAttack;
  PlayShotSound();
  return true;
}

}  // namespace game
