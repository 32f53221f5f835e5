// How a level row's cells become the level's records.
#include "engine/log/LogCapture.h"
#include "game/tables/MapsData.h"
#include "support/QuietLogger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::ItemType;

// Runs one cell text at a time through the level reader and keeps what was logged, so that a test
// can check both the records and the errors.
class CellGrammarTest : public ::testing::Test {
 protected:
  CellGrammarTest() : log(testsupport::QuietLoggerOptions()), capture(log.AddCapture()) {}

  // The level of a row whose cell 4 holds `text`.
  game::MapMasterData Read(const std::string& text, int cell = 4) {
    // The theme, type and coins are filled with plain values so that the outcome depends on the
    // text alone. The other cells stay as a new row has them.
    game::MapsData row;
    row.ThemeID = 2;
    row.LevelType = "Normal";
    row.CoinEarn = 35;
    row.cells[static_cast<size_t>(cell)] = text;
    return row.GetMapData(7, log);
  }

  // How many records of every kind a level holds, in one comparable line.
  static std::string Counts(const game::MapMasterData& m) {
    // The last figure is an index and not a count: it is the cell holding the finish, so 4 with
    // the default cell of Read, and 0 where the text has no finish.
    return "gate " + std::to_string(m.GateDatas.size()) + " enemy " + std::to_string(m.EnemyDatas.size()) + " truck " +
           std::to_string(m.TruckEnemyDatas.size()) + " barrel " + std::to_string(m.BarrelBonusDatas.size()) +
           " trap " + std::to_string(m.ObstacleDatas.size()) + " bridge " +
           std::to_string(m.ObstacleBridgeEnemy.size()) + " line " + std::to_string(m.NeutralDatas.size()) + " block " +
           std::to_string(m.NeutralRectDatas.size()) + " ring " + std::to_string(m.NeutralCircleDatas.size()) +
           " gun " + std::to_string(m.GunDatas.size()) + " fork " + std::to_string(m.ForkDatas.size()) + " end " +
           std::to_string(m.EndIndex);
  }

  // Declared before capture, which is initialised from it.
  engine::Logger log;
  engine::LogCapture& capture;
};

// A cell is split at underscores, and the words contained in each text decide which records it
// makes. The words are matched with their letter case, so "enemy:C01-5" makes nothing.
TEST_F(CellGrammarTest, EachTextGivesItsRecords) {
  struct Case {
    std::string text;
    std::string counts;
  };
  // Counts follow the records, not the parts of the text. "Enemy:C01-5;C02-3;C01-1" makes three
  // enemies, one per entry, but "Enemy:V01|C01-8;C02-6" makes one truck that holds both entries.
  // "NeutralCircle:12-99-x" needs its first number alone, so the x does no harm. "Start" makes no
  // record and is not an error.
  const std::vector<Case> cases = {
      {"Gate:0.5;Add-Blue-10;Mul-Red-2",
       "gate 1 enemy 0 truck 0 barrel 0 trap 0 bridge 0 line 0 block 0 ring 0 gun 0 fork 0 end 0"},
      {"Gate:0.5;Add-Blue-10;Mul-Red-2_Gun:G01-0.25",
       "gate 1 enemy 0 truck 0 barrel 0 trap 0 bridge 0 line 0 block 0 ring 0 gun 1 fork 0 end 0"},
      {"Enemy:C01-5;C02-3;C01-1",
       "gate 0 enemy 3 truck 0 barrel 0 trap 0 bridge 0 line 0 block 0 ring 0 gun 0 fork 0 end 0"},
      {"Enemy:V01|C01-8;C02-6",
       "gate 0 enemy 0 truck 1 barrel 0 trap 0 bridge 0 line 0 block 0 ring 0 gun 0 fork 0 end 0"},
      {"EnemyBarrel:N01-0.5-2-5;N02-0.25-1-3",
       "gate 0 enemy 0 truck 0 barrel 2 trap 0 bridge 0 line 0 block 0 ring 0 gun 0 fork 0 end 0"},
      // A capital N anywhere makes barrels, even in the head or next to a truck bar.
      {"EnemyN:C01-0.5-1-2",
       "gate 0 enemy 0 truck 0 barrel 1 trap 0 bridge 0 line 0 block 0 ring 0 gun 0 fork 0 end 0"},
      {"Enemy:V01|N01-0.5-1-2",
       "gate 0 enemy 0 truck 0 barrel 1 trap 0 bridge 0 line 0 block 0 ring 0 gun 0 fork 0 end 0"},
      // "ObsBridge" does not contain "Obstacle": a bridge, not also a trap.
      {"ObsBridge01:C01-3;C02-2",
       "gate 0 enemy 0 truck 0 barrel 0 trap 0 bridge 1 line 0 block 0 ring 0 gun 0 fork 0 end 0"},
      {"Obstacle:SawSlide", "gate 0 enemy 0 truck 0 barrel 0 trap 1 bridge 0 line 0 block 0 ring 0 gun 0 fork 0 end 0"},
      // The first tests are independent of the chain: a trap that also ends the road.
      {"ObstacleEnd:SawSlide",
       "gate 0 enemy 0 truck 0 barrel 0 trap 1 bridge 0 line 0 block 0 ring 0 gun 0 fork 0 end 4"},
      {"Neutral:5", "gate 0 enemy 0 truck 0 barrel 0 trap 0 bridge 0 line 1 block 0 ring 0 gun 0 fork 0 end 0"},
      {"NeutralRect:3-2", "gate 0 enemy 0 truck 0 barrel 0 trap 0 bridge 0 line 0 block 1 ring 0 gun 0 fork 0 end 0"},
      {"NeutralCircle:12-99-x",
       "gate 0 enemy 0 truck 0 barrel 0 trap 0 bridge 0 line 0 block 0 ring 1 gun 0 fork 0 end 0"},
      // The neutral words end the chain: no gun, no finish.
      {"NeutralGunEnd:4", "gate 0 enemy 0 truck 0 barrel 0 trap 0 bridge 0 line 1 block 0 ring 0 gun 0 fork 0 end 0"},
      {"Gun:G03-1", "gate 0 enemy 0 truck 0 barrel 0 trap 0 bridge 0 line 0 block 0 ring 0 gun 1 fork 0 end 0"},
      {"Fork:Left", "gate 0 enemy 0 truck 0 barrel 0 trap 0 bridge 0 line 0 block 0 ring 0 gun 0 fork 1 end 0"},
      {"End", "gate 0 enemy 0 truck 0 barrel 0 trap 0 bridge 0 line 0 block 0 ring 0 gun 0 fork 0 end 4"},
      {"TheEnd_Fork:Right", "gate 0 enemy 0 truck 0 barrel 0 trap 0 bridge 0 line 0 block 0 ring 0 gun 0 fork 1 end 4"},
      {"Start", "gate 0 enemy 0 truck 0 barrel 0 trap 0 bridge 0 line 0 block 0 ring 0 gun 0 fork 0 end 0"},
      {"enemy:C01-5", "gate 0 enemy 0 truck 0 barrel 0 trap 0 bridge 0 line 0 block 0 ring 0 gun 0 fork 0 end 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The capture collects across the loop and would otherwise carry entries over from an earlier
    // text.
    capture.Clear();
    EXPECT_EQ(Counts(Read(c.text)), c.counts);
    // A text that makes nothing must be silent as well. The message with front() is evaluated only
    // when the check fails, and then there is an entry to show.
    EXPECT_TRUE(capture.Entries().empty()) << capture.Entries().front().text;
  }
}

TEST_F(CellGrammarTest, RecordsCarryTheirValuesAndCell) {
  // The gate text reads as left size, left item, right item, and an item as type, colour, number.
  // "0.25;add-Blue-10" therefore gives a left part of size 0.25 that adds 10. The underscore
  // starts the gun's text, and both records get cell 9.
  const game::MapMasterData gateAndGun = Read("Gate:0.25;add-Blue-10;MUL-Purple-3_Gun:G01-0.75", 9);
  ASSERT_EQ(gateAndGun.GateDatas.size(), 1u);
  const game::GateMasterData& gate = gateAndGun.GateDatas[0];
  EXPECT_FLOAT_EQ(gate.LeftSize, 0.25f);
  EXPECT_EQ(gate.LeftType, ItemType::Add) << "type names ignore letter case";
  EXPECT_EQ(gate.ColorNameLeft, "Blue");
  EXPECT_EQ(gate.LeftNumber, 10);
  EXPECT_EQ(gate.RightType, ItemType::Mul);
  EXPECT_EQ(gate.ColorNameRight, "Purple");
  EXPECT_EQ(gate.RightNumber, 3);
  EXPECT_EQ(gate.spawnIndex, 9);
  ASSERT_EQ(gateAndGun.GunDatas.size(), 1u);
  EXPECT_EQ(gateAndGun.GunDatas[0].id, "G01");
  EXPECT_FLOAT_EQ(gateAndGun.GunDatas[0].positionInCell, 0.75f);
  EXPECT_EQ(gateAndGun.GunDatas[0].spawnIndex, 9) << "same slot as the gate";

  // The id before the bar is the truck's. What follows is its load, kept in order and without
  // merging equal ids.
  const game::MapMasterData truck = Read("Enemy:V01|C01-8;C01-6", 3);
  ASSERT_EQ(truck.TruckEnemyDatas.size(), 1u);
  EXPECT_EQ(truck.TruckEnemyDatas[0].idTruck, "V01");
  ASSERT_EQ(truck.TruckEnemyDatas[0].listEnemies.size(), 2u) << "the same id may repeat";
  EXPECT_EQ(truck.TruckEnemyDatas[0].listEnemies[1].id, "C01");
  EXPECT_EQ(truck.TruckEnemyDatas[0].listEnemies[1].number, 6);
  EXPECT_EQ(truck.TruckEnemyDatas[0].spawnIndex, 3);

  const game::MapMasterData barrels = Read("EnemyBarrel:N01-0.5-2-5;N02-0.25-1-3");
  ASSERT_EQ(barrels.BarrelBonusDatas.size(), 2u);
  EXPECT_EQ(barrels.BarrelBonusDatas[1].id, "N02");
  EXPECT_FLOAT_EQ(barrels.BarrelBonusDatas[1].positionInCell, 0.25f);
  // The fields run id, position, rows, columns, so "N02-0.25-1-3" is one row of three. The counts
  // differ from each other so that swapped fields would be noticed.
  EXPECT_EQ(barrels.BarrelBonusDatas[1].numRow, 1);
  EXPECT_EQ(barrels.BarrelBonusDatas[1].numCol, 3);
  EXPECT_EQ(barrels.BarrelBonusDatas[1].spawnIndex, 4);

  // A bridge takes its id from the text before the colon, while a trap takes it from the text
  // after.
  const game::MapMasterData bridge = Read("ObsBridge01:C01-3;C02-2");
  ASSERT_EQ(bridge.ObstacleBridgeEnemy.size(), 1u);
  EXPECT_EQ(bridge.ObstacleBridgeEnemy[0].id, "ObsBridge01") << "the whole head";
  ASSERT_EQ(bridge.ObstacleBridgeEnemy[0].enemies.size(), 2u);
  EXPECT_EQ(bridge.ObstacleBridgeEnemy[0].enemies[1].id, "C02");
  EXPECT_EQ(bridge.ObstacleBridgeEnemy[0].enemies[1].number, 2);

  // Four texts share a cell and each lands in its own list. Reading with at() makes a missing
  // record fail the test by an exception instead of reading past the end.
  const game::MapMasterData neutrals = Read("NeutralRect:3-2_NeutralCircle:12-99_Neutral:7_Obstacle:AxeSwing");
  EXPECT_EQ(neutrals.NeutralRectDatas.at(0).x, 3);
  EXPECT_EQ(neutrals.NeutralRectDatas.at(0).y, 2);
  EXPECT_EQ(neutrals.NeutralCircleDatas.at(0).number, 12);
  EXPECT_EQ(neutrals.NeutralDatas.at(0).number, 7);
  EXPECT_EQ(neutrals.ObstacleDatas.at(0).id, "AxeSwing");

  // The word Left anywhere in the value is enough.
  EXPECT_EQ(Read("Fork:ToTheLeft").ForkDatas.at(0).Direction, game::ForkDirection::Left);
  EXPECT_EQ(Read("Fork:Up").ForkDatas.at(0).Direction, game::ForkDirection::Right) << "anything but Left";
}

TEST_F(CellGrammarTest, TheRowsOwnFieldsAndEveryCellAreCopied) {
  game::MapsData row;
  row.ThemeID = 3;
  row.LevelType = "Boss";
  row.CoinEarn = 80;
  row.cells[0] = "Start";
  row.cells[12] = "End";
  row.cells[20] = "End";  // the later finish wins
  row.cells[25] = "Enemy:C01-2";
  // Two trucks and a group on foot in one cell, next to a cell with enemies alone, so that the
  // lookups by index can mix up neither kinds nor cells.
  row.cells[26] = "Enemy:C02-4_Enemy:V01|C01-6_Enemy:V02|C01-6";
  const game::MapMasterData level = row.GetMapData(0, log);
  EXPECT_EQ(level.ThemeID, 3);
  EXPECT_EQ(level.LevelType, "Boss");
  EXPECT_EQ(level.CoinRewards, 80);
  // All 30 cells are copied, empty ones included, so an index into AllCell is the cell number.
  ASSERT_EQ(level.AllCell.size(), 30u);
  EXPECT_EQ(level.AllCell[0], "Start");
  EXPECT_EQ(level.AllCell[1], "");
  EXPECT_EQ(level.EndIndex, 20);

  EXPECT_TRUE(level.GetEnemyDataByIndex(24).empty());
  const auto enemies = level.GetEnemyDataByIndex(26);
  // The trucks in cell 26 are kept in another list, and the C01 group belongs to cell 25, which
  // leaves C02.
  ASSERT_EQ(enemies.size(), 1u);
  EXPECT_EQ(enemies[0].id, "C02");
  ASSERT_NE(level.GetTruckEnemyDataByIndex(26), nullptr);
  EXPECT_EQ(level.GetTruckEnemyDataByIndex(26)->idTruck, "V01") << "the first truck of the cell";
  // Cell 25 has enemies but no truck, and the lookup answers with null, so callers have to check.
  EXPECT_EQ(level.GetTruckEnemyDataByIndex(25), nullptr);
}

TEST_F(CellGrammarTest, ABadTextIsLoggedAndDroppedAloneTheRestIsBuilt) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Each text breaks one rule, and the message must name it. "Obstacle" has no colon at all,
  // whereas "Obstacle:" has one with nothing after it, and the two are reported differently.
  // Amounts must be whole, so the 1.5 in a gate item is refused although the gate's size may be a
  // fraction.
  const std::vector<Case> cases = {
      {"Gate:abc;Add-Blue-1;Add-Blue-2", "LeftSize 'abc' is not a number"},
      {"Gate:0.5;Add-Blue-1", "found 2 parts"},
      {"Gate:0.5;Plus-Blue-1;Add-Blue-2", "'Plus' is not Add or Mul"},
      {"Gate:0.5;Add-Blue-1.5;Add-Blue-2", "'1.5' is not a whole number"},
      {"Enemy:C01", "needs id-number"},
      {"Enemy:C01-x", "'x' is not a whole number"},
      {"Enemy:V01|", "needs id-number"},
      {"Enemy|V01", "no ':'"},
      {"EnemyBarrel:N01-0.5-2", "needs id-position-rows-columns"},
      {"Obstacle", "no ':'"},
      {"Obstacle:", "trap id is empty"},
      {"Neutral:2.5", "not a whole number"},
      {"NeutralRect:3", "needs x-y"},
      {"Gun:G01", "needs id-position"},
      {"Fork", "no ':'"},
      // All or nothing: the gate's bad value drops the trap read from the same text.
      {"GateObstacle:Saw;Add-Blue-1;Add-Blue-2", "LeftSize 'Saw'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    capture.Clear();
    // The bad text sits between two good ones. The line before it must survive, and the gun after
    // it must still be read, which is why the expected counts are the same for all cases.
    const game::MapMasterData level = Read("Neutral:3_" + c.text + "_Gun:G01-0.5");
    EXPECT_EQ(Counts(level),
              "gate 0 enemy 0 truck 0 barrel 0 trap 0 bridge 0 line 1 block 0 ring 0 gun 1 fork 0 end 0");
    // Exactly two entries per bad text: the reason first, then a line quoting the text. That line
    // holds the failed text alone and not the whole cell, so its good neighbours are not blamed.
    ASSERT_EQ(capture.Entries().size(), 2u);
    EXPECT_EQ(capture.Entries()[0].severity, engine::Severity::Error);
    EXPECT_NE(capture.Entries()[0].text.find(c.message), std::string::npos) << capture.Entries()[0].text;
    EXPECT_EQ(capture.Entries()[1].text, "error parse cell data " + c.text);
  }
}

}  // namespace
