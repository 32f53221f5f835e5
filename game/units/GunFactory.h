#pragma once

#include "engine/core/SceneSingleton.h"
#include "game/units/GunBase.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace game {

struct BulletConfig;

// Makes guns from gun ids: the gun table row, its bullet record and the
// player's damage and rate-of-fire upgrades. One per World (Of makes it on
// first use).
class GunFactory : public engine::SceneSingleton<GunFactory> {
 public:
  static GunFactory& Of(engine::World& world);

  // A new gun for the row `uid`, or none when the row, its kind or its
  // bullet record is missing (the reason is logged).
  std::unique_ptr<GunBase> CreateGunByID(std::string_view uid, engine::Node* bulletAnchor, bool canPlaySound);
  // The shot interval after the player's rate upgrade: never below 0.1 s and
  // never longer than `origin`.
  float ComputeRateOfFire(float origin) const;
  static float ComputeRateOfFire(float origin, float addFireRatePercent);

  // The kind a table Type names, any letter case; none for an unknown name.
  static std::optional<Gun> ParseGun(std::string_view typeName);
  // The gun class of a kind (Grenade makes a Hatchet); null above TrapBullet.
  static std::unique_ptr<GunBase> MakeGunOfKind(engine::World& world, int kindValue);

  // Bullet records by id, from the World's tables.
  const BulletConfig* GetBulletConfigByID(std::string_view id);

  // The player's upgrades as the factory reads them (+0 and 0 % without a record).
  int CurrentAddDamage() const;
  float CurrentAddFireRatePercent() const;
};

}  // namespace game
