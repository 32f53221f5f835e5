#pragma once

#include "game/units/GunBase.h"

namespace game {

// One bullet straight along the muzzle per volley.
class SingleShotGun : public GunBase {
 public:
  using GunBase::GunBase;
  bool Shoot() override;
};

class Pistol final : public SingleShotGun {
 public:
  explicit Pistol(engine::World& world) : SingleShotGun(world, Gun::Pistol, "PlaySoundPistol") {}
};

class Rifle final : public SingleShotGun {
 public:
  explicit Rifle(engine::World& world) : SingleShotGun(world, Gun::Rifle, "PlaySoundRifle") {}
};

class RPG final : public SingleShotGun {
 public:
  explicit RPG(engine::World& world) : SingleShotGun(world, Gun::RPG, "PlaySoundPistol") {}
};

class Crossbow final : public SingleShotGun {
 public:
  explicit Crossbow(engine::World& world) : SingleShotGun(world, Gun::Crossbow, "PlaySoundCrossbow") {}
};

class Shuriken final : public SingleShotGun {
 public:
  explicit Shuriken(engine::World& world) : SingleShotGun(world, Gun::Shuriken, "PlaySoundPistol") {}
};

// Grenade rows make hatchets too; the bullet's pool is what tells them apart.
class Hatchet final : public SingleShotGun {
 public:
  Hatchet(engine::World& world, Gun kind = Gun::Hatchet) : SingleShotGun(world, kind, "PlaySoundPistol") {}
};

// The bullet-push trap's turret gun.
class TrapEnemyBulletGun final : public SingleShotGun {
 public:
  explicit TrapEnemyBulletGun(engine::World& world) : SingleShotGun(world, Gun::TrapBullet, "PlaySoundPistol") {}
};

// bulletNum bullets in a fan of shotgunAngle degrees, starting at -angle / 2.
class Shotgun final : public GunBase {
 public:
  explicit Shotgun(engine::World& world) : GunBase(world, Gun::Shotgun, "PlaySoundPistol") {}
  bool Shoot() override;

  // The turn of bullet i about the vertical axis, in degrees.
  static float FanAngle(int index, int bulletNum, float shotgunAngle);
};

}  // namespace game
