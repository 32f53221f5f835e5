/*
 * Turns a gun id into a ready gun by joining table data with the player's upgrades. CreateGunByID
 * drives the rest: it finds the row, parses its kind, looks up the bullet record, builds the
 * matching class and passes the upgraded numbers to Init. Missing upgrade data only means no
 * bonus, while a missing row, kind or bullet record means no gun. Gun and upgrade rows come from
 * the config manager, bullet records from GameTables.
 */
#include "game/units/GunFactory.h"

#include "engine/core/World.h"
#include "game/tables/GameTables.h"
#include "game/data/GSystem.h"
#include "game/tables/BulletConfigCollection.h"
#include "game/tables/ConfigManagerBase.h"
#include "game/tables/UpgradeCollections.h"
#include "game/tables/VanguardParamsGunsCollection.h"
#include "game/units/Guns.h"

#include <algorithm>
#include <cctype>

namespace game {

namespace {

// The size test must come first, because std::equal walks b for the length of a and would run past
// a shorter b. The casts keep negative char values away from tolower, where they are undefined.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The record stays owned by GSystem, so callers only borrow the pointer. Null when there is no
// system or it holds no user data.
const UserData* PlayerRecord(engine::World& world) {
  GSystem* system = GSystem::Instance(world);
  return system != nullptr ? system->userData.get() : nullptr;
}

DUroreduvi::Config::ConfigManagerBase* Tables(engine::World& world) {
  return DUroreduvi::Config::ConfigManagerBase::Instance(world);
}

}  // namespace

GunFactory& GunFactory::Of(engine::World& world) {
  if (GunFactory* existing = Instance(world)) return *existing;
  return world.CreateNode("GunFactory").AddComponent<GunFactory>();
}

std::optional<Gun> GunFactory::ParseGun(std::string_view typeName) {
  // The index of the matching name becomes the enum value, so kGunKindNames must keep the order of
  // Gun: a match at index 2 is a Shotgun.
  for (size_t i = 0; i < kGunKindNames.size(); ++i) {
    if (EqualsIgnoreCase(typeName, kGunKindNames[i])) return static_cast<Gun>(i);
  }
  return std::nullopt;
}

std::unique_ptr<GunBase> GunFactory::MakeGunOfKind(engine::World& world, int kindValue) {
  switch (kindValue) {
    case static_cast<int>(Gun::Pistol): return std::make_unique<Pistol>(world);
    case static_cast<int>(Gun::Rifle): return std::make_unique<Rifle>(world);
    case static_cast<int>(Gun::Shotgun): return std::make_unique<Shotgun>(world);
    case static_cast<int>(Gun::RPG): return std::make_unique<RPG>(world);
    case static_cast<int>(Gun::Crossbow): return std::make_unique<Crossbow>(world);
    case static_cast<int>(Gun::Shuriken): return std::make_unique<Shuriken>(world);
    // The hatchet is told its kind here, so Kind() still answers Grenade.
    case static_cast<int>(Gun::Grenade): return std::make_unique<Hatchet>(world, Gun::Grenade);
    case static_cast<int>(Gun::Hatchet): return std::make_unique<Hatchet>(world);
    case static_cast<int>(Gun::TrapBullet): return std::make_unique<TrapEnemyBulletGun>(world);
    default: return nullptr;
  }
}

// The value is an interval, so a larger percentage means faster fire: 0.5 s with 20 % gives 0.5 -
// 0.1 = 0.4 s. With 90 % the result would be 0.05, and the floor makes it 0.1. The min matters for
// a negative percentage: 0.5 s with -20 % gives 0.6 and is cut back to 0.5.
float GunFactory::ComputeRateOfFire(float origin, float addFireRatePercent) {
  const float shortened = origin - origin * addFireRatePercent / 100.0f;
  if (shortened < 0.1f) return 0.1f;
  return std::min(shortened, origin);
}

float GunFactory::ComputeRateOfFire(float origin) const {
  return ComputeRateOfFire(origin, CurrentAddFireRatePercent());
}

// Goes from the player's damage level to the row for that level. Each missing link, from the
// record to the row itself, yields 0, so a gun can still be made with its table damage.
int GunFactory::CurrentAddDamage() const {
  engine::World& world = GetWorld();
  const UserData* record = PlayerRecord(world);
  auto* tables = Tables(world);
  if (record == nullptr || tables == nullptr) return 0;
  const auto* upgrades = tables->GetConfig<UpgradeDamageCollection>();
  if (upgrades == nullptr) return 0;
  const auto row = upgrades->GetAddDamageDataByLevel(record->LevelAddDamage);
  return row ? row->AddDamage : 0;
}

float GunFactory::CurrentAddFireRatePercent() const {
  engine::World& world = GetWorld();
  const UserData* record = PlayerRecord(world);
  auto* tables = Tables(world);
  if (record == nullptr || tables == nullptr) return 0.0f;
  const auto* upgrades = tables->GetConfig<UpgradeRateOfFireCollection>();
  if (upgrades == nullptr) return 0.0f;
  const auto row = upgrades->GetRateOfFirePercentDataByLevel(record->LevelRateOfFire);
  return row ? row->AddFireRatePercent : 0.0f;
}

const BulletConfig* GunFactory::GetBulletConfigByID(std::string_view id) {
  return GameTables::Of(GetWorld()).tables.bulletConfigs.GetConfigByID(id);
}

std::unique_ptr<GunBase> GunFactory::CreateGunByID(std::string_view uid, engine::Node* bulletAnchor,
                                                   bool canPlaySound) {
  engine::World& world = GetWorld();
  auto* tables = Tables(world);
  const auto* guns = tables != nullptr ? tables->GetConfig<VanguardParamsGunsCollection>() : nullptr;
  const VanguardParamsGunsData* row = guns != nullptr ? guns->GetGunByID(uid) : nullptr;
  if (row == nullptr) {
    world.GetLog().Warning("GunFactory: no gun {} in the gun table", uid);
    return nullptr;
  }
  const std::optional<Gun> kind = ParseGun(row->Type);
  if (!kind) {
    world.GetLog().Warning("GunFactory: gun {} has an unknown kind {}", uid, row->Type);
    return nullptr;
  }
  const int addDamage = CurrentAddDamage();
  const BulletConfig* bulletConfig = GetBulletConfigByID(row->BulletID);
  if (bulletConfig == nullptr) {
    world.GetLog().Warning("GunFactory: gun {} names the missing bullet {}", uid, row->BulletID);
    return nullptr;
  }
  std::unique_ptr<GunBase> gun = MakeGunOfKind(world, static_cast<int>(*kind));
  // The bullet record was checked before this point, so a gun is not built without knowing its
  // pool.
  if (gun == nullptr) return nullptr;
  // The upgrades are applied here, at creation: a row with damage 10 and a bonus of 3 hands Init
  // 13.
  gun->Init(ComputeRateOfFire(row->RateOfFire), row->Bullet, row->BulletSpeed, row->AoE,
            row->Damage + static_cast<float>(addDamage), bulletConfig->ObjectPool, row->Angle, bulletAnchor,
            canPlaySound);
  return gun;
}

}  // namespace game
