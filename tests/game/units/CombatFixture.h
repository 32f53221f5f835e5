/*
 * Builds a world in which guns can be created and fired. The constructor does all the setup: it
 * fills a gun table and two upgrade tables by hand, hands them to a config manager, adds a player
 * record, then registers the combat prefabs and creates their pools. A derived test changes a
 * table row or an upgrade level through the protected pointers first and asks the factory for a
 * gun afterwards.
 */
#pragma once

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/pool/PoolManager.h"
#include "game/content/CombatPrefabs.h"
#include "game/data/GSystem.h"
#include "game/tables/ConfigManagerBase.h"
#include "game/tables/UpgradeCollections.h"
#include "game/tables/VanguardParamsGunsCollection.h"
#include "tests/support/ShippedRigs.h"
#include "tests/support/WorldFixture.h"

#include <memory>
#include <string>
#include <utility>

namespace combattest {

// A World with a small gun table, the two weapon upgrade tables, a player
// record and the combat templates and pools: what a gun, a bullet or an enemy
// needs, without a level.
class CombatFixture : public testsupport::WorldFixture {
 protected:
  CombatFixture() {
    auto& tables = world->CreateNode("Config").AddComponent<DUroreduvi::Config::ConfigManagerBase>();
    auto guns = std::make_unique<game::VanguardParamsGunsCollection>();
    // The raw pointer is taken while the unique_ptr still holds the table, because Add moves it
    // away below. GX1 and GX2 are broken on purpose: one has a type that is no gun kind, the other
    // a bullet without a record.
    gunTable = guns.get();
    //              UID    Type       BulletID  Description Dmg Range Bullet Speed Rate  Angle AoE Apply
    gunTable->records = {Row("G01", "Rifle", "Rifle", 1, 1, 0.25f, 0),
                         Row("G02", "shotgun", "Shotgun", 1, 5, 0.8f, 50),
                         Row("G03", "Pistol", "Pistol", 2, 1, 0.5f, 0),
                         Row("G04", "RPG", "RPG", 3, 1, 1.2f, 0),
                         Row("G07", "Grenade", "Grenade", 4, 1, 1.0f, 0),
                         Row("GX1", "Laser", "Pistol", 1, 1, 0.5f, 0),
                         Row("GX2", "Pistol", "NoSuchBullet", 1, 1, 0.5f, 0)};
    auto damage = std::make_unique<game::UpgradeDamageCollection>();
    damageTable = damage.get();
    // Level 2 adds 3 damage. In the rate table below, level 2 takes 25 % off the interval and
    // level 3 takes 100 %.
    damageTable->records = {{1, 0, 0}, {2, 3, 80}};
    auto rate = std::make_unique<game::UpgradeRateOfFireCollection>();
    rateTable = rate.get();
    rateTable->records = {{1, 0.0f, 0}, {2, 25.0f, 80}, {3, 100.0f, 120}};
    Add(tables, std::move(guns));
    Add(tables, std::move(damage));
    Add(tables, std::move(rate));

    auto& system = world->CreateNode("GSystem").AddComponent<game::GSystem>();
    system.userData = std::make_unique<game::UserData>();
    // Borrowed from the system component, which keeps ownership. Tests set the upgrade levels on
    // it.
    record = system.userData.get();

    testsupport::UseShippedRigs(*world);
    game::RegisterCombatPrefabs(*world);
    game::CreateCombatPools(*world, 0, 0);
  }

  static game::VanguardParamsGunsData Row(const char* uid, const char* type, const char* bullet, float damage,
                                          int bullets, float rate, float angle) {
    game::VanguardParamsGunsData row;
    row.UID = uid;
    row.Type = type;
    row.BulletID = bullet;
    row.Damage = damage;
    row.Bullet = bullets;
    // The same for each row, so tests can expect bullets to fly at 50.
    row.BulletSpeed = 50.0f;
    row.RateOfFire = rate;
    row.Angle = angle;
    return row;
  }

  // A muzzle at `position` looking along +z.
  engine::Node& Muzzle(engine::Vector3 position = {0.0f, 1.0f, 0.0f}) {
    // Each call adds another node, so a loop that calls this leaves the earlier muzzles in the
    // world.
    engine::Node& node = world->CreateNode("Muzzle");
    node.SetPosition(position);
    return node;
  }

  size_t Spawned(const char* pool) const { return world->GetPools().CountSpawned(pool); }

  // None of these four pointers owns its object. They hold as long as the config manager and the
  // system component keep theirs.
  game::VanguardParamsGunsCollection* gunTable = nullptr;
  game::UpgradeDamageCollection* damageTable = nullptr;
  game::UpgradeRateOfFireCollection* rateTable = nullptr;
  game::UserData* record = nullptr;

 private:
  // Takes ownership of the table, so the caller's unique_ptr is empty afterwards.
  static void Add(DUroreduvi::Config::ConfigManagerBase& tables, std::unique_ptr<game::ConfigTable> table) {
    DUroreduvi::Config::ConfigData entry;
    entry.config = std::move(table);
    tables.listCofData.push_back(std::move(entry));
  }
};

}  // namespace combattest
