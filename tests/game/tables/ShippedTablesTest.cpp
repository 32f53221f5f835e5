// The tables the game ships: every one loads, and the level table holds what
// the game needs (groups, a loop section, bonus and boss rows, every object).
#include "game/tables/ShippedTables.h"

#include "engine/log/LogCapture.h"
#include "game/tables/AuthoredTables.h"
#include "game/tables/MapsCollection.h"
#include "game/tables/UnitCollection.h"
#include "game/tables/UpgradeCollections.h"
#include "game/tables/VanguardParamsGunsCollection.h"
#include "support/QuietLogger.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Reads a table under MF_CONTENT_DIR, or under "content" in the working directory when the
// variable is not set. A file that cannot be opened gives an empty string and no error here, so
// the callers find out through their row counts and lookups. Binary mode keeps the line endings as
// they are in the file.
std::string ShippedText(std::string_view path) {
  const char* dir = std::getenv("MF_CONTENT_DIR");
  std::ifstream in(fs::path(dir != nullptr ? dir : "content") / path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Parses one shipped table into the given type. Its logger is local and nobody reads it, so a test
// that cares about log lines has to load the table with a captured logger of its own.
template <class T>
T Load(std::string_view path) {
  engine::Logger log(testsupport::QuietLoggerOptions());
  T table;
  table.SetDataFromText(ShippedText(path), log);
  return table;
}

TEST(ShippedTablesTest, EveryTableLoadsWithoutALogLine) {
  engine::Logger log(testsupport::QuietLoggerOptions());
  // One capture covers the whole loop, so a line logged by any of the tables fails the check after
  // it.
  engine::LogCapture& capture = log.AddCapture();
  std::set<std::string> names;
  for (const game::ShippedTable& shipped : game::ShippedTables()) {
    SCOPED_TRACE(std::string(shipped.path));
    std::unique_ptr<game::ConfigTable> table = shipped.create();
    table->SetDataFromText(ShippedText(shipped.path), log);
    EXPECT_GT(table->Count(), 0u);
    EXPECT_EQ(table->cofStatus.status, game::Status::Loaded);
    names.insert(std::string(shipped.FileName()));
  }
  // front() is evaluated only when the expectation fails, which means there is at least one entry
  // to read.
  EXPECT_TRUE(capture.Entries().empty()) << capture.Entries().front().text;
  // Comparing whole sets catches a table that was added to the shipped list as well as one that
  // was dropped.
  EXPECT_EQ(names,
            (std::set<std::string>{"levels.csv", "units.csv", "upgrade_character.csv", "upgrade_coins.csv",
                                   "upgrade_damage.csv", "upgrade_rate_of_fire.csv", "guns.csv", "obstacles.csv"}));
}

TEST(ShippedTablesTest, TheLevelTableHasGroupsALoopBonusAndBossRowsAndEveryObject) {
  const auto maps = Load<game::MapsCollection>("tables/levels.csv");
  ASSERT_GE(maps.Count(), 40u);
  engine::Logger log(testsupport::QuietLoggerOptions());
  engine::LogCapture& capture = log.AddCapture();

  std::set<std::string> groups;
  int loops = 0, bonus = 0, boss = 0;
  // These totals run over all the rows. An object kind has to appear in some level, not in each
  // one.
  size_t gates = 0, enemies = 0, trucks = 0, barrels = 0, traps = 0, bridges = 0, lines = 0, blocks = 0, rings = 0,
         guns = 0, forks = 0;
  bool gateAndGunTogether = false;
  for (const game::MapsData& row : maps) {
    groups.insert(row.GroupID);
    loops += row.Loop ? 1 : 0;
    bonus += row.IsBonus() ? 1 : 0;
    boss += row.IsBoss() ? 1 : 0;
    // Expanding a row logs to the captured logger, so a cell it complains about fails the
    // empty-capture check below.
    const game::MapMasterData level = row.GetMapData(0, log);
    EXPECT_GT(level.EndIndex, 10) << "level " << row.Level;
    gates += level.GateDatas.size();
    enemies += level.EnemyDatas.size();
    trucks += level.TruckEnemyDatas.size();
    barrels += level.BarrelBonusDatas.size();
    traps += level.ObstacleDatas.size();
    bridges += level.ObstacleBridgeEnemy.size();
    lines += level.NeutralDatas.size();
    blocks += level.NeutralRectDatas.size();
    rings += level.NeutralCircleDatas.size();
    guns += level.GunDatas.size();
    forks += level.ForkDatas.size();
    for (const game::GunMasterData& gun : level.GunDatas) {
      // Set once some level has a gate and a gun with the same spawnIndex; pairs from different
      // levels do not count, as both lists come from the same row.
      for (const game::GateMasterData& gate : level.GateDatas) gateAndGunTogether |= gate.spawnIndex == gun.spawnIndex;
    }
  }
  EXPECT_TRUE(capture.Entries().empty()) << capture.Entries().front().text;
  EXPECT_GE(groups.size(), 8u);
  EXPECT_TRUE(groups.contains("G01"));
  EXPECT_GT(loops, 0);
  EXPECT_GT(bonus, 0);
  EXPECT_GT(boss, 0);
  for (size_t count : {gates, enemies, trucks, barrels, traps, bridges, lines, blocks, rings, guns, forks}) {
    EXPECT_GT(count, 0u);
  }
  EXPECT_TRUE(gateAndGunTogether);
}

TEST(ShippedTablesTest, EveryGunKindAndTheStartingGunShip) {
  const auto guns = Load<game::VanguardParamsGunsCollection>("tables/guns.csv");
  ASSERT_NE(guns.GetGunByID("G03"), nullptr);
  std::set<std::string> kinds;
  for (const game::VanguardParamsGunsData& gun : guns) kinds.insert(gun.Type);
  // The listed kinds must be present, but further kinds in the table do not fail the test.
  for (const char* kind : {"Pistol", "Rifle", "Shotgun", "RPG", "Crossbow", "Shuriken", "Grenade", "Hatchet"}) {
    EXPECT_TRUE(kinds.contains(kind)) << kind;
  }
}

TEST(ShippedTablesTest, UpgradesStartAtLevelOneAndGetDearer) {
  for (const char* path : {"tables/upgrade_character.csv", "tables/upgrade_coins.csv", "tables/upgrade_damage.csv",
                           "tables/upgrade_rate_of_fire.csv"}) {
    SCOPED_TRACE(path);
    const auto table = Load<game::UpgradeDamageCollection>(path);  // same three columns
    ASSERT_GE(table.Count(), 10u);
    // Levels must run without gaps from 1, so index 0 holds level 1 and index 9 holds level 10.
    // The price comparison begins at index 2, which sets level 3 against level 2; level 1's price
    // is not compared with anything.
    for (size_t i = 0; i < table.Count(); ++i) {
      EXPECT_EQ(table.Get(i)->Level, static_cast<int>(i) + 1);
      if (i >= 2) {
        EXPECT_GT(table.Get(i)->Price, table.Get(i - 1)->Price);
      }
    }
  }
  // Loaded again under its own type, because CoinEarn is read through GetCoinDataByLevel here.
  const auto coins = Load<game::UpgradeCoinsCollection>("tables/upgrade_coins.csv");
  EXPECT_EQ(coins.GetCoinDataByLevel(1)->CoinEarn, 10) << "level 1, the start, pays what no upgrade pays";
}

}  // namespace
