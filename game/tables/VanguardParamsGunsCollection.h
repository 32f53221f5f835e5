#pragma once

#include "game/tables/ConfigBase.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The gun kinds the Type column names (any letter case), in kind value order.
inline constexpr std::array<std::string_view, 9> kGunKindNames{
    "Pistol", "Rifle", "Shotgun", "RPG", "Crossbow", "Shuriken", "Grenade", "Hatchet", "TrapBullet"};

// One gun of the gun table.
struct VanguardParamsGunsData {
  static constexpr size_t kColumnCount = 12;
  static constexpr std::string_view kTable = "tables/guns.csv";

  std::string UID;
  std::string Type;      // the gun kind's name, any letter case (Pistol, Rifle, …)
  std::string BulletID;  // bullet config id
  std::string Description;
  float Damage = 0.0f;
  float RangeAttack = 0.0f;
  int Bullet = 0;  // bullets per shot
  float BulletSpeed = 0.0f;
  float RateOfFire = 0.0f;  // seconds between shots
  float Angle = 0.0f;       // spread, degrees
  float AoE = 0.0f;         // area radius
  int NumberApply = 0;

  // A row from its (trimmed) fields; at least kColumnCount of them.
  static VanguardParamsGunsData FromFields(const std::vector<std::string>& fields);
};

class VanguardParamsGunsCollection : public ConfigBase<VanguardParamsGunsData> {
 public:
  std::optional<std::vector<VanguardParamsGunsData>> LoadDataFromText(const std::string& text,
                                                                      engine::Logger& log) const override;
  std::unique_ptr<ConfigTable> NewEmpty() const override { return std::make_unique<VanguardParamsGunsCollection>(); }

  // The first row with that UID, or none.
  const VanguardParamsGunsData* GetGunByID(std::string_view uid) const;
};

}  // namespace game
