#pragma once

#include "engine/math/MathTypes.h"

#include <string>
#include <string_view>

namespace engine {
class Node;
class World;
}  // namespace engine

namespace game {

// The kind of a gun, the Type column of the gun table.
enum class Gun { Pistol = 0, Rifle = 1, Shotgun = 2, RPG = 3, Crossbow = 4, Shuriken = 5, Grenade = 6, Hatchet = 7, TrapBullet = 8 };

// Every bullet leaves the muzzle at this speed, whatever the table says.
inline constexpr float kBulletFlySpeed = 50.0f;

// A gun a unit carries: a plain object the owner drives once per frame. It
// fires one volley along its muzzle whenever its countdown has run out.
class GunBase {
 public:
  GunBase(engine::World& world, Gun kind, std::string_view shotSound);
  virtual ~GunBase() = default;
  GunBase(const GunBase&) = delete;
  GunBase& operator=(const GunBase&) = delete;

  float currentTimeToNextAttack = 0.0f;
  float timeToNextAttack = 0.5f;
  float attackSpeed = 0.0f;
  int bulletNum = 1;
  float bulletSpeed = 1.0f;  // kept from the table; bullets fly at kBulletFlySpeed
  float aoe = 0.0f;          // kept from the table; the area bullet has its own radius
  float damage = 0.0f;
  float shotgunAngle = 0.0f;  // whole fan, degrees
  engine::Node* bulletAnchor = nullptr;
  bool canPlaySound = false;
  std::string bulletObjectPool;

  // Stores the settings; the first volley comes after a random part of the
  // interval, so a crowd does not fire in unison.
  virtual void Init(float attackSpeed, int bulletNum, float bulletSpeed, float aoe, float damage,
                    std::string bulletObjectPool, float angle, engine::Node* anchor, bool playSound);
  // Counts down by deltaTime; fires when the countdown has run out.
  virtual void OnUpdate(float deltaTime);
  // True when a volley left the muzzle. The base fires nothing.
  virtual bool Shoot();

  void UpdateCanPlaySound(bool value) { canPlaySound = value; }

  Gun Kind() const { return kind; }
  // The sound catalogue entry a volley plays ("PlaySoundPistol", ...).
  std::string_view ShotSound() const { return shotSound; }
  engine::World& GetWorld() const { return world; }

 protected:
  // One bullet from the pool at the muzzle, flying along `direction`. False
  // when the pool gave nothing usable.
  bool FireBullet(engine::Vector3 direction);
  // The shot sound, when the catalogue's per-gun switch is on.
  void PlayShotSound();

 private:
  engine::World& world;
  Gun kind;
  std::string_view shotSound;
};

}  // namespace game
