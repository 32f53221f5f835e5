/*
 * Tests how a row of the gun table becomes a finished gun. The first two tests call the rate
 * formula and the kind parser directly, without a world. The others use the combat fixture, set
 * upgrade levels or edit tables, and create guns by UID to see which class, values and bullet pool
 * come out. Failing rows must give a null gun and a warning, and each world must get its own
 * factory.
 */
#include "game/units/GunFactory.h"

#include "game/core/QB_Manager.h"
#include "game/tables/GameTables.h"
#include "game/units/Guns.h"
#include "tests/game/units/CombatFixture.h"

#include <gtest/gtest.h>

namespace {

using game::Gun;
using game::GunFactory;

// The interval is origin * (1 - percent / 100), capped at the origin and then raised to at least
// 0.1. For example 0.4 at 25 % gives 0.3, 0.5 at 100 % gives 0 and becomes 0.1, and 0.5 at -20 %
// would give 0.6 but stays 0.5. The floor wins over the cap: 0.05 becomes 0.1.
TEST(GunFactoryRateTest, UpgradeShortensTheIntervalButNeverBelowATenthOrAboveTheOrigin) {
  struct Case {
    float origin;
    float percent;
    float expected;
  };
  const Case cases[] = {
      {0.4f, 25.0f, 0.3f},   // a quarter off
      {0.5f, 100.0f, 0.1f},  // never 0
      {0.5f, 0.0f, 0.5f},    // no upgrade
      {0.5f, -20.0f, 0.5f},  // a negative percentage never lengthens it
      {0.05f, 0.0f, 0.1f},   // a table interval below the floor is raised to it
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(GunFactory::ComputeRateOfFire(c.origin, c.percent), c.expected)
        << c.origin << " s at " << c.percent << " %";
  }
}

TEST(GunFactoryKindTest, KindNamesMatchInAnyLetterCase) {
  struct Case {
    const char* name;
    std::optional<Gun> kind;
  };
  const Case cases[] = {{"Pistol", Gun::Pistol},         {"shotgun", Gun::Shotgun},   {"RPG", Gun::RPG},
                        {"rpg", Gun::RPG},               {"CROSSBOW", Gun::Crossbow}, {"Grenade", Gun::Grenade},
                        {"trapbullet", Gun::TrapBullet}, {"Laser", std::nullopt},     {"", std::nullopt}};
  // An unknown or empty name gives an empty optional rather than a default kind.
  for (const Case& c : cases) EXPECT_EQ(GunFactory::ParseGun(c.name), c.kind) << c.name;
}

class GunFactoryTest : public combattest::CombatFixture {};

TEST_F(GunFactoryTest, EveryKindMakesItsGunClassAndGrenadesMakeHatchets) {
  // The kind is passed as a plain number. 6 and 7 both make a Hatchet, while 9 and -1 lie outside
  // the kinds and give null. Each temporary gun lives until its statement ends, so the cast
  // pointer is still valid when compared.
  EXPECT_NE(dynamic_cast<game::Pistol*>(GunFactory::MakeGunOfKind(*world, 0).get()), nullptr);
  EXPECT_NE(dynamic_cast<game::Shotgun*>(GunFactory::MakeGunOfKind(*world, 2).get()), nullptr);
  EXPECT_NE(dynamic_cast<game::Hatchet*>(GunFactory::MakeGunOfKind(*world, 6).get()), nullptr);
  EXPECT_NE(dynamic_cast<game::Hatchet*>(GunFactory::MakeGunOfKind(*world, 7).get()), nullptr);
  EXPECT_NE(dynamic_cast<game::TrapEnemyBulletGun*>(GunFactory::MakeGunOfKind(*world, 8).get()), nullptr);
  EXPECT_EQ(GunFactory::MakeGunOfKind(*world, 9), nullptr);
  EXPECT_EQ(GunFactory::MakeGunOfKind(*world, -1), nullptr);
}

TEST_F(GunFactoryTest, AGunCarriesTheRowsValuesPlusTheDamageUpgrade) {
  record->LevelAddDamage = 2;  // +3
  engine::Node& muzzle = Muzzle();
  auto gun = GunFactory::Of(*world).CreateGunByID("G03", &muzzle, true);
  ASSERT_NE(gun, nullptr);
  EXPECT_EQ(gun->Kind(), Gun::Pistol);
  // The row's 2 damage plus 3 from upgrade level 2.
  EXPECT_FLOAT_EQ(gun->damage, 5.0f);
  EXPECT_FLOAT_EQ(gun->timeToNextAttack, 0.5f);
  EXPECT_FLOAT_EQ(gun->attackSpeed, 0.5f);
  EXPECT_EQ(gun->bulletObjectPool, "BulletPistol");
  EXPECT_EQ(gun->bulletAnchor, &muzzle);
  EXPECT_TRUE(gun->canPlaySound);
  // The first countdown is random between 0 and one interval, so only its bounds can be checked.
  EXPECT_GE(gun->currentTimeToNextAttack, 0.0f);
  EXPECT_LE(gun->currentTimeToNextAttack, 0.5f);
}

TEST_F(GunFactoryTest, TheRateUpgradeShortensTheRowsInterval) {
  record->LevelRateOfFire = 2;  // 25 %
  auto shotgun = GunFactory::Of(*world).CreateGunByID("G02", nullptr, false);
  ASSERT_NE(shotgun, nullptr);
  EXPECT_EQ(shotgun->Kind(), Gun::Shotgun);  // "shotgun" in lower case
  // 0.8 s less 25 % is 0.6 s.
  EXPECT_FLOAT_EQ(shotgun->timeToNextAttack, 0.6f);
  EXPECT_EQ(shotgun->bulletNum, 5);
  EXPECT_FLOAT_EQ(shotgun->shotgunAngle, 50.0f);

  record->LevelRateOfFire = 3;  // 100 %
  // The full interval would be taken off, leaving 0, so the 0.1 s floor applies.
  EXPECT_FLOAT_EQ(GunFactory::Of(*world).CreateGunByID("G01", nullptr, false)->timeToNextAttack, 0.1f);
}

TEST_F(GunFactoryTest, UpgradeLevelZeroAddsNothingWhateverTheTablesHold) {
  // Both tables get a row for level 0 with large values. If level 0 were looked up like other
  // levels, the damage would be 52 and the interval 0.25 s, instead of the row's own 2 and 0.5 s.
  damageTable->records.push_back({0, 50, 0});
  rateTable->records.push_back({0, 50.0f, 0});
  record->LevelAddDamage = 0;
  record->LevelRateOfFire = 0;
  auto gun = GunFactory::Of(*world).CreateGunByID("G03", nullptr, false);
  ASSERT_NE(gun, nullptr);
  EXPECT_FLOAT_EQ(gun->damage, 2.0f);
  EXPECT_FLOAT_EQ(gun->timeToNextAttack, 0.5f);
}

TEST_F(GunFactoryTest, GrenadeRowsMakeHatchetsFiringFromTheGrenadePool) {
  auto gun = GunFactory::Of(*world).CreateGunByID("G07", nullptr, false);
  ASSERT_NE(dynamic_cast<game::Hatchet*>(gun.get()), nullptr);
  // The pool name comes from the bullet record that the row's BulletID selects, not from the gun
  // class.
  EXPECT_EQ(gun->bulletObjectPool, "BulletGrenade");
}

TEST_F(GunFactoryTest, RowsThatCannotMakeAGunYieldNoneAndSayWhy) {
  struct Case {
    const char* uid;
    const char* logged;
  };
  // One case for each step that can fail: finding the row, parsing its type and finding its
  // bullet. The log is kept between cases, so each expected text differs and an earlier warning
  // cannot satisfy a later case.
  const Case cases[] = {{"G99", "no gun G99"}, {"GX1", "unknown kind Laser"}, {"GX2", "missing bullet NoSuchBullet"}};
  for (const Case& c : cases) {
    EXPECT_EQ(GunFactory::Of(*world).CreateGunByID(c.uid, nullptr, false), nullptr) << c.uid;
    EXPECT_TRUE(log.Contains(engine::Severity::Warning, c.logged)) << c.uid;
  }
}

TEST_F(GunFactoryTest, BulletRecordsComeFromTheWorldsTables) {
  EXPECT_EQ(GunFactory::Of(*world).CreateGunByID("G03", nullptr, false)->bulletObjectPool, "BulletPistol");

  game::BulletConfigCollection& bullets = game::GameTables::Of(*world).tables.bulletConfigs;
  // Replaces the records after the factory has already made a gun. The next gun must use the new
  // pool name, so the factory has to look the record up for each gun and not keep an earlier
  // answer.
  bullets.records = {{"Pistol", "TablesPistolPool", "BulletPistol"}};
  EXPECT_EQ(GunFactory::Of(*world).CreateGunByID("G03", nullptr, false)->bulletObjectPool, "TablesPistolPool");

  // A game manager keeps no bullet records of its own any more.
  world->CreateNode("Manager").AddComponent<game::QB_Manager>();
  EXPECT_EQ(GunFactory::Of(*world).CreateGunByID("G03", nullptr, false)->bulletObjectPool, "TablesPistolPool");
}

TEST_F(GunFactoryTest, OneFactoryPerWorld) {
  // Repeated calls for one world must return the same object, and a second world must not share
  // it.
  GunFactory& first = GunFactory::Of(*world);
  EXPECT_EQ(&GunFactory::Of(*world), &first);
  engine::World other(testsupport::QuietWorldOptions());
  EXPECT_NE(&GunFactory::Of(other), &first);
}

}  // namespace
