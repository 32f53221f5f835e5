// The balance tables: the common reader, lookups, the fixed level-0 upgrade
// rows, enemy configs by unit code and team colours by name.
#include "engine/log/LogCapture.h"
#include "game/tables/EnemyConfigCollection.h"
#include "game/tables/ObstacleCollection.h"
#include "game/tables/TeamColor.h"
#include "game/tables/UnitCollection.h"
#include "game/tables/UpgradeCollections.h"
#include "game/tables/VanguardParamsGunsCollection.h"
#include "support/QuietLogger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class BalanceTablesTest : public ::testing::Test {
 protected:
  BalanceTablesTest() : log(testsupport::QuietLoggerOptions()), capture(log.AddCapture()) {}

  // Must stay declared before capture: members are initialised in this order, and capture refers
  // to an object obtained from log.
  engine::Logger log;
  engine::LogCapture& capture;
};

TEST_F(BalanceTablesTest, UnitsReadTrimmedWithUnparsableNumbersAsZero) {
  game::UnitCollection units;
  // The first two lines are headings and hold no units. The text also mixes in Windows line ends,
  // padding, a blank line, an empty number and a seventh field, none of which may stop the load.
  units.SetDataFromText(
      "ID,Description,Damage,Speed,Health,Skill\r\ntypes\r\n"
      " C01 , Rookie , lots , 1.5 , 3 , a:b:c \r\n"
      "\r\n"
      "B01,Boss,,2,1000,BossSlam,extra\r\n"
      "C01,Second C01,9,9,9,\r\n",
      log);
  // The blank line gives no row, but the repeated C01 does: duplicates are kept and the lookup
  // returns the first.
  ASSERT_EQ(units.Count(), 3u);
  const game::UnitData* rookie = units.GetUnitDataByID("C01");
  ASSERT_NE(rookie, nullptr);
  EXPECT_EQ(rookie->Description, "Rookie") << "the first row with the id";
  // "lots" is not a number and reads as 0 without the row being refused.
  EXPECT_FLOAT_EQ(rookie->Damage, 0.0f);
  EXPECT_FLOAT_EQ(rookie->Speed, 1.5f);
  EXPECT_FLOAT_EQ(rookie->Health, 3.0f);
  EXPECT_EQ(rookie->Skill, "a:b:c");
  EXPECT_EQ(units.GetUnitDataByID("B01")->Skill, "BossSlam");
  EXPECT_EQ(units.GetUnitDataByID("c01"), nullptr);
  EXPECT_EQ(units.GetUnitDataByID("X"), nullptr);
}

TEST_F(BalanceTablesTest, ImpossibleUnitsAndValuesPastTheLimitsAreRefusedAtLoadWithTheLine) {
  game::UnitCollection units;
  units.SetDataFromText(
      "ID,Description,Damage,Speed,Health,Skill\ntypes\n"
      "C01,Runs backwards,1,-4,3,\n"
      "C02,Stands still,1,0,6,\n"
      "C03,No health,1,5,0,\n"
      "C04,Too fast,1,1000,3,\n"
      "N01,Barrel,5,0,6,\n"
      "C05,Fine,1,5,10,\n",
      log);
  // Four of the six rows are refused one by one and the good ones stay, unlike a row with too few
  // fields, which stops the whole load.
  ASSERT_EQ(units.Count(), 2u);
  EXPECT_NE(units.GetUnitDataByID("N01"), nullptr) << "a barrel stands still by design";
  EXPECT_NE(units.GetUnitDataByID("C05"), nullptr);
  EXPECT_TRUE(capture.Contains(engine::Severity::Error, "tables/units.csv line 3: Speed '-4' must be at least 0"));
  EXPECT_TRUE(capture.Contains(engine::Severity::Error, "tables/units.csv line 4: Speed must be above 0"));
  EXPECT_TRUE(capture.Contains(engine::Severity::Error, "tables/units.csv line 5: Health '0' must be above 0"));
  EXPECT_TRUE(capture.Contains(engine::Severity::Error, "tables/units.csv line 6: Speed '1000'"));

  // The same limits apply to the upgrade tables: 1000000 is over the 500 allowed for Number, so
  // just the level 1 row remains.
  game::UpgradeCharacterCollection crowd;
  crowd.SetDataFromText("Level,Number,Price\ntypes\n1,5,0\n2,1000000,100\n", log);
  ASSERT_EQ(crowd.Count(), 1u) << "a start crowd of a million is refused";
  EXPECT_TRUE(capture.Contains(engine::Severity::Error, "Number '1000000' must be at least 0 and at most 500"));
}

TEST_F(BalanceTablesTest, AShortRowInAnyTableLoadsNothing) {
  // For one table type, a complete row and a row that is exactly one field short. The trailing
  // comma in the units' good row counts as an empty sixth field, and leaving it out makes the row
  // short.
  struct Case {
    const char* name;
    std::unique_ptr<game::ConfigTable> table;
    std::string good;
    std::string bad;
  };
  std::vector<Case> cases;
  cases.push_back({"units", std::make_unique<game::UnitCollection>(), "C01,a,1,2,3,", "C02,a,1,2,3"});
  cases.push_back({"guns", std::make_unique<game::VanguardParamsGunsCollection>(),
                   "G01,Rifle,Rifle,d,1,2,1,50,0.3,0,0,1", "G02,Rifle,Rifle,d,1,2,1,50,0.3,0,0"});
  cases.push_back({"obstacles", std::make_unique<game::ObstacleCollection>(), "Saw,blade", "Saw"});
  cases.push_back({"upgrades", std::make_unique<game::UpgradeDamageCollection>(), "1,0,0", "2,1"});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the error found below could be left over from the table before.
    capture.Clear();
    // Two good rows first, then one good and one bad. A loader that kept the good row of the
    // second text would give a count of 1, so the 2 shows that the second load replaced nothing.
    c.table->SetDataFromText("h1\nh2\n" + c.good + "\n" + c.good + "\n", log);
    EXPECT_EQ(c.table->Count(), 2u);
    c.table->SetDataFromText("h1\nh2\n" + c.good + "\n" + c.bad + "\n", log);
    EXPECT_TRUE(capture.Contains(engine::Severity::Error, "Shit!Parse error! line 4 has"));
    EXPECT_EQ(c.table->Count(), 2u) << "the previous rows stay";
    // What the loader itself returns for that text: none.
    std::unique_ptr<game::ConfigTable> fresh = c.table->NewEmpty();
    // A new table has no earlier rows that could hide what the load produced.
    fresh->SetDataFromText("h1\nh2\n" + c.bad + "\n", log);
    EXPECT_EQ(fresh->Count(), 0u);
  }
}

TEST_F(BalanceTablesTest, UpgradeLevelZeroIsTheFixedRowWhateverTheTableHolds) {
  // Holds a level 0 row that must lose to the fixed one, and level 2 twice to show that the first
  // of them is used.
  const std::string rows = "h1\nh2\n0,77,5\n1,3,0\n2,4,60\n2,99,1\n";
  game::UpgradeCharacterCollection character;
  game::UpgradeCoinsCollection coins;
  game::UpgradeDamageCollection damage;
  game::UpgradeRateOfFireCollection rate;
  character.SetDataFromText(rows, log);
  coins.SetDataFromText(rows, log);
  damage.SetDataFromText(rows, log);
  // The rate table has fractional percentages, so it gets a text of its own.
  rate.SetDataFromText("h1\nh2\n0,50,5\n1,2.5,0\n2,12.5,80\n", log);

  // With the table's own row this would be 77. Level 0 is answered with a fixed row: 1 for the
  // crowd, 10 for the coins, 0 for damage and rate of fire.
  EXPECT_EQ(character.GetUpgradeCharacterDataByLevel(0)->Number, 1);
  EXPECT_EQ(coins.GetCoinDataByLevel(0)->CoinEarn, 10) << "the table's level 0 row is not used";
  EXPECT_EQ(coins.GetCoinDataByLevel(0)->Price, 0);
  EXPECT_EQ(damage.GetAddDamageDataByLevel(0)->AddDamage, 0);
  EXPECT_FLOAT_EQ(rate.GetRateOfFirePercentDataByLevel(0)->AddFireRatePercent, 0.0f);

  EXPECT_EQ(character.GetUpgradeCharacterDataByLevel(2)->Number, 4) << "the first row of the level";
  EXPECT_EQ(character.GetUpgradeCharacterDataByLevel(2)->Price, 60);
  EXPECT_EQ(coins.GetCoinDataByLevel(1)->CoinEarn, 3);
  EXPECT_FLOAT_EQ(rate.GetRateOfFirePercentDataByLevel(2)->AddFireRatePercent, 12.5f);
  // Callers must test the result before using it: a level beyond the last row or below 0 gives an
  // empty optional.
  EXPECT_FALSE(character.GetUpgradeCharacterDataByLevel(3).has_value()) << "past the table: at its maximum";
  EXPECT_FALSE(damage.GetAddDamageDataByLevel(-1).has_value());
  EXPECT_FALSE(game::UpgradeCoinsCollection().GetCoinDataByLevel(1).has_value());
  EXPECT_EQ(game::UpgradeCoinsCollection().GetCoinDataByLevel(0)->CoinEarn, 10) << "even with no table";
}

TEST_F(BalanceTablesTest, GunsByUid) {
  game::VanguardParamsGunsCollection guns;
  guns.SetDataFromText(
      "h1\nh2\n"
      "G02,shotgun,Shotgun,Fan,1,20,5,50,0.8,40,0,1\n"
      "G03,Pistol,Pistol,Start,1,25,1,50,0.5,0,0,1\n"
      "G02,Rifle,Rifle,Later,9,9,9,9,9,9,9,9\n",
      log);
  // The later G02 row is full of nines, so a lookup that took the last match would show up in the
  // fields below. "shotgun" and "Shotgun" differ in case to tell the Type column from the BulletID
  // column.
  const game::VanguardParamsGunsData* shotgun = guns.GetGunByID("G02");
  ASSERT_NE(shotgun, nullptr);
  EXPECT_EQ(shotgun->Type, "shotgun");
  EXPECT_EQ(shotgun->BulletID, "Shotgun");
  EXPECT_FLOAT_EQ(shotgun->Damage, 1.0f);
  EXPECT_FLOAT_EQ(shotgun->RangeAttack, 20.0f);
  EXPECT_EQ(shotgun->Bullet, 5);
  EXPECT_FLOAT_EQ(shotgun->BulletSpeed, 50.0f);
  EXPECT_FLOAT_EQ(shotgun->RateOfFire, 0.8f);
  EXPECT_FLOAT_EQ(shotgun->Angle, 40.0f);
  EXPECT_FLOAT_EQ(shotgun->AoE, 0.0f);
  EXPECT_EQ(shotgun->NumberApply, 1);
  EXPECT_EQ(guns.GetGunByID("G04"), nullptr);
}

TEST(EnemyConfigTest, TheFirstConfigInListOrderThatSharesACodeWins) {
  game::EnemyConfigCollection configs;
  // List order decides, not how well a code fits. "BC" stands for both B and C, so B7 and C01 both
  // get Soldier, and the separate "C" entry is never reached by these units.
  configs.EnemyConfigs = {{"S1", "Giant", ""}, {"BC", "Soldier", ""}, {"N", "Barrel", ""}, {"C", "Other", ""}};
  struct Case {
    std::string unit;
    std::string pool;  // empty: none
  };
  const std::vector<Case> cases = {
      {"C01", "Soldier"},                                  // "BC" shares C; "C" comes later in the list
      {"C01S1", "Giant"},                                  // contains C and S1: the first config sharing either
      {"B7", "Soldier"},  {"N01", "Barrel"}, {"S01", ""},  // S0 is no config's code; "S1" needs the 1 right after S
      {"D01", ""},        {"", ""},          {"c01", ""},  // codes are case-sensitive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    const game::EnemyConfig* config = configs.GetEnemyConfig(c.unit);
    // An empty pool name in the table above means that no config may be found.
    if (c.pool.empty()) {
      EXPECT_EQ(config, nullptr);
    } else {
      ASSERT_NE(config, nullptr);
      EXPECT_EQ(config->poolName, c.pool);
    }
  }
}

TEST(TeamColorTest, ColourByNameFallsBackToRed) {
  // The IDs start at 10 so that they differ from the positions. The name picks a position, Blue
  // the third for instance, and the entry there brings its ID 12.
  const std::vector<game::TeamColor> colors = {{10, {1, 0, 0, 1}}, {11, {1, 1, 0, 1}}, {12, {0, 0, 1, 1}},
                                               {13, {0, 1, 0, 1}}, {14, {1, 0, 1, 1}}, {15, {0.5f, 0.5f, 0.5f, 1}}};
  struct Case {
    std::string name;
    int id;
  };
  // Names must match exactly: another letter case, another spelling, an empty name or a leading
  // space all end at the first entry, ID 10.
  for (const Case& c : {Case{"Red", 10}, Case{"Yellow", 11}, Case{"Blue", 12}, Case{"Green", 13}, Case{"Purple", 14},
                        Case{"Gray", 15}, Case{"blue", 10}, Case{"Grey", 10}, Case{"", 10}, Case{" Blue", 10}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(game::TeamColorByName(colors, c.name).ID, c.id);
  }
  // Gray belongs to the sixth position and this list has two, so the first entry is returned.
  const std::vector<game::TeamColor> two = {{0, {1, 0, 0, 1}}, {1, {1, 1, 0, 1}}};
  EXPECT_EQ(game::TeamColorByName(two, "Gray").ID, 0) << "a short list never reads past its end";
}

}  // namespace
