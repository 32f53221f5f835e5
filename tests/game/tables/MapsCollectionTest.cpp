// The level table: reading rows, choosing the row for a level number, and
// advancing the saved level through groups and the loop section.
#include "game/tables/MapsCollection.h"

#include "engine/log/LogCapture.h"
#include "game/data/GSystem.h"
#include "game/data/UserData.h"
#include "support/QuietLogger.h"
#include "support/WorldFixture.h"
#include "tests/game/level/LevelTableText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using leveltest::Row;

// log is declared before capture because members are initialised in declaration order and the
// capture is obtained from the logger.
class LevelTableReadTest : public ::testing::Test {
 protected:
  LevelTableReadTest() : log(testsupport::QuietLoggerOptions()), capture(log.AddCapture()) {}

  engine::Logger log;
  engine::LogCapture& capture;
  game::MapsCollection maps;
};

TEST_F(LevelTableReadTest, ReadsEveryColumnTrimmedInFileOrder) {
  // A row needs 36 fields: six named columns and 30 cells. The first row has nine written fields
  // plus 27 empty ones, then two extra fields that are ignored; the second has six plus 30 empty
  // ones.
  const std::string text =
      "Level,Loop\r\nsecond header\r\n"
      " 2 , TRUE , Boss Fight , 3 , G02 , 55 , Start ,, End " +
      std::string(27, ',') +
      ",extra,fields\r\n"
      "\r\n"
      "1,false,Normal,1,G01,20" +
      std::string(30, ',') + "\n";
  const auto rows = maps.LoadDataFromText(text, log);
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 2u) << "the blank line is skipped";
  const game::MapsData& first = (*rows)[0];
  EXPECT_EQ(first.Level, 2) << "file order, duplicates and gaps not checked";
  EXPECT_TRUE(first.Loop);
  EXPECT_EQ(first.LevelType, "Boss Fight");
  EXPECT_EQ(first.ThemeID, 3);
  EXPECT_EQ(first.GroupID, "G02");
  EXPECT_EQ(first.CoinEarn, 55);
  EXPECT_EQ(first.cells[0], "Start");
  EXPECT_EQ(first.cells[1], "");
  EXPECT_EQ(first.cells[2], "End");
  EXPECT_EQ((*rows)[1].Level, 1);
  EXPECT_FALSE((*rows)[1].Loop);
}

TEST_F(LevelTableReadTest, NumbersThatDoNotParseReadAsZeroAndLoopIsTrueOrFalseOnly) {
  struct Case {
    std::string level, loop;
    int wantLevel;
    bool wantLoop;
  };
  // Only whole numbers that fit an int are read: "+7" gives 7, but "7.0" and "99999999999" give 0.
  // Loop accepts "true" in any letter case, and everything else, "1" and "yes" included, is false.
  const std::vector<Case> cases = {
      {"7", "True", 7, true},     {"+7", "true", 7, true}, {"7.0", "tRuE", 0, true},
      {"seven", "yes", 0, false}, {"", "1", 0, false},     {"99999999999", "False", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level + " / " + c.loop);
    // The theme "x" and the coins "1.5" are the same in each case and must both read as 0 without
    // costing the row.
    const std::string text = "h1\nh2\n" + c.level + "," + c.loop + ",Normal,x,G01,1.5" + std::string(30, ',') + "\n";
    const auto rows = maps.LoadDataFromText(text, log);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ((*rows)[0].Level, c.wantLevel);
    EXPECT_EQ((*rows)[0].Loop, c.wantLoop);
    EXPECT_EQ((*rows)[0].ThemeID, 0);
    EXPECT_EQ((*rows)[0].CoinEarn, 0);
  }
}

TEST_F(LevelTableReadTest, AnyShortRowOrTooFewLinesGivesNoRows) {
  const std::string good = leveltest::RowText({.level = 1});
  const std::string shortRow = "2,False,Normal,1,G01,20" + std::string(29, ',');  // 35 fields
  const auto broken = maps.LoadDataFromText("h1\nh2\n" + good + "\n" + shortRow + "\n" + good + "\n", log);
  EXPECT_FALSE(broken.has_value());
  EXPECT_TRUE(capture.Contains(engine::Severity::Error, "Shit!Parse error! line 4 has 35 fields, 36 needed"));

  // Needed so that the check for "no row error" below does not find the message from the first
  // part.
  capture.Clear();
  EXPECT_FALSE(maps.LoadDataFromText("h1\n" + good, log).has_value()) << "two lines are only headers";
  EXPECT_FALSE(maps.LoadDataFromText("", log).has_value());
  EXPECT_FALSE(capture.Contains("Shit!Parse error!")) << "too few lines is not a row error";
  // Differs from the rejected two-line text by its final newline. The result is then an empty
  // list, not nullopt.
  const auto headersOnly = maps.LoadDataFromText("h1\nh2\n", log);
  ASSERT_TRUE(headersOnly.has_value());
  EXPECT_TRUE(headersOnly->empty());
}

TEST_F(LevelTableReadTest, TextWithoutRowsKeepsThePreviousRows) {
  maps.SetDataFromText(leveltest::TableText({{.level = 1}, {.level = 2}}), log);
  ASSERT_EQ(maps.Count(), 2u);
  EXPECT_EQ(maps.cofStatus.status, game::Status::Loaded);
  // The row has two fields, so parsing fails and the two loaded rows stay. The next load shows
  // that a good text replaces the rows and does not add to them.
  maps.SetDataFromText("h1\nh2\n1,False", log);
  EXPECT_EQ(maps.Count(), 2u);
  EXPECT_TRUE(capture.Contains(engine::Severity::Warning, "keeping the 2 rows"));
  maps.SetDataFromText(leveltest::TableText({{.level = 1}}), log);
  EXPECT_EQ(maps.Count(), 1u);
}

// Row i earns i coins, so CoinEarn tells which row a lookup returned.
game::MapsCollection Table(int rows) {
  engine::Logger log(testsupport::QuietLoggerOptions());
  std::vector<Row> list;
  for (int i = 1; i <= rows; ++i) list.push_back({.level = i, .coins = i});
  game::MapsCollection maps;
  maps.SetDataFromText(leveltest::TableText(list), log);
  return maps;
}

TEST(LevelTableRowsTest, LevelsPastTheTableReplayItFromTheFirstRow) {
  const game::MapsCollection maps = Table(50);
  struct Case {
    int level;
    int position;  // 0: none
  };
  // Past the end the position is (level - count - 1) mod count + 1. With 50 rows, 51 gives 0 mod
  // 50 + 1 = 1, 100 gives 49 + 1 = 50, and 101 starts over at 1. Levels below 1 have no row.
  for (const Case c :
       {Case{1, 1}, Case{50, 50}, Case{51, 1}, Case{52, 2}, Case{100, 50}, Case{101, 1}, Case{0, 0}, Case{-3, 0}}) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(maps.GetMapIndexLevelInListRecords(c.level), c.position);
    const game::MapsData* row = maps.GetMapMasterDataByLevelInGroup(c.level);
    if (c.position == 0) {
      EXPECT_EQ(row, nullptr);
    } else {
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->CoinEarn, c.position);
    }
  }
  EXPECT_EQ(game::MapsCollection().GetMapMasterDataByLevelInGroup(1), nullptr) << "empty table";
}

TEST(LevelTableRowsTest, GroupLookups) {
  engine::Logger log(testsupport::QuietLoggerOptions());
  game::MapsCollection maps;
  maps.SetDataFromText(leveltest::TableText({{.level = 1, .group = "G01"},
                                             {.level = 2, .group = "G01"},
                                             {.level = 3, .group = "G02", .loop = true},
                                             {.level = 4, .group = "G02", .loop = true}}),
                       log);
  float speed = 2.0f;
  EXPECT_EQ(maps.GetGroupIDByLevel(3, speed), "G02");
  EXPECT_EQ(speed, 1.0f) << "every lookup resets the unit speed factor";
  // With four rows, (6 - 4 - 1) mod 4 + 1 = 2, and row 2 is in G01.
  EXPECT_EQ(maps.GetGroupIDByLevel(6, speed), "G01") << "level 6 plays row 2";
  EXPECT_TRUE(maps.IsHaveGroupID("G02"));
  EXPECT_FALSE(maps.IsHaveGroupID("g02")) << "exact comparison";
  EXPECT_EQ(maps.GetFirstLevelInGroupID("G02"), 3);
  // 0 stands for "not found" here and in GetFirstLevelLoop, which works because levels start at 1.
  EXPECT_EQ(maps.GetFirstLevelInGroupID("G07"), 0);
  EXPECT_EQ(maps.GetFirstLevelLoop(), 3);
  EXPECT_EQ(Table(3).GetFirstLevelLoop(), 0);
  const auto group = maps.GetGroupMapMasterDataByGroupID("G01");
  ASSERT_EQ(group.size(), 2u);
  EXPECT_EQ(group[0]->Level, 1);
  EXPECT_EQ(group[1]->Level, 2);

  game::UserData user;
  // Attempt 7 at level 5 gives a distance of 7 - 5 = 2.
  user.LevelAttempt.Attempt = 7;
  user.LevelMap = 5;
  EXPECT_EQ(maps.GetDistanceLevel(user), 2);
}

// SetToNextLevel works on the live player record of a GSystem in a World.
class NextLevelTest : public testsupport::WorldFixture {
 protected:
  NextLevelTest() {
    system = &world->CreateNode("GSystem").AddComponent<game::GSystem>();
    // User() dereferences this record, so it has to exist before any test body runs.
    system->userData = std::make_unique<game::UserData>();
  }

  void Load(const std::vector<Row>& rows) {
    maps.SetDataFromText(leveltest::TableText(rows), world->GetLog());
    // SetDataFromText keeps the old rows when a text is bad, so the count is checked here to stop
    // a test from running on the wrong table.
    ASSERT_EQ(maps.Count(), rows.size());
  }

  game::UserData& User() { return *system->userData; }

  game::GSystem* system = nullptr;
  game::MapsCollection maps;
  // Starts at a value that is neither the normal 1.0 nor the loop's 2.0, so a call that leaves it
  // untouched shows up.
  float speed = 1.5f;
};

// Levels run on across groups: with two per group, G01 has 1 and 2, G02 has 3 and 4. Rows from
// loopFrom onwards are Loop rows, so a loopFrom above the last level gives a table without a loop
// section.
std::vector<Row> Groups(int groups, int perGroup, int loopFrom) {
  std::vector<Row> rows;
  for (int g = 1; g <= groups; ++g) {
    for (int k = 0; k < perGroup; ++k) {
      const int level = static_cast<int>(rows.size()) + 1;
      rows.push_back({.level = level, .group = game::MapsCollection::GroupIDForNumber(g), .loop = level >= loopFrom});
    }
  }
  return rows;
}

TEST_F(NextLevelTest, AdvancesThroughGroupsRecordingEveryAttempt) {
  Load(Groups(12, 2, 21));  // G01 … G12, two levels each; levels 21 … 24 loop
  struct Step {
    int levelMap;
    int groupNumber;
    float speed;
  };
  // From level 1: within G01, into G02, …, across G09 -> G10, then the loop.
  User().LevelMap = 1;
  const std::vector<Step> steps = {
      {2, 1, 1.0f},
      {3, 2, 1.0f},
      {4, 2, 1.0f},
      {5, 3, 1.0f},
  };
  int attempt = 0;
  for (const Step& step : steps) {
    // Each call moves the record on by one level and counts one attempt. RealLevelMap starts at 1
    // and grows by one each time, separately from LevelMap, which falls back when the loop begins.
    maps.SetToNextLevel(*system, speed);
    ++attempt;
    EXPECT_EQ(User().LevelMap, step.levelMap);
    EXPECT_EQ(User().GroupNumberPlay, step.groupNumber);
    EXPECT_EQ(speed, step.speed);
    EXPECT_EQ(User().LevelAttempt.Level, step.levelMap);
    EXPECT_EQ(User().LevelAttempt.Attempt, attempt);
    EXPECT_EQ(User().RealLevelMap, 1 + attempt);
  }
  EXPECT_TRUE(world->GetStore().HasKey("MarchFireUserData")) << "the attempt is saved";

  // Level and group number are set together because the record stores both; level 18 is the second
  // of G09, as 9 * 2 = 18. The next id has to be "G10", where the zero padding ends.
  User().LevelMap = 18;  // last of G09
  User().GroupNumberPlay = 9;
  maps.SetToNextLevel(*system, speed);
  EXPECT_EQ(User().LevelMap, 19) << "G09 is followed by G10";
  EXPECT_EQ(User().GroupNumberPlay, 10);

  // No group follows G12, so the advance goes to level 21, the first level of G11, and the speed
  // factor becomes 2.
  User().LevelMap = 24;  // last level of the last group
  User().GroupNumberPlay = 12;
  const int attemptBefore = User().LevelAttempt.Attempt;
  maps.SetToNextLevel(*system, speed);
  EXPECT_EQ(User().LevelMap, 21) << "the first Loop row";
  EXPECT_EQ(User().GroupNumberPlay, 11) << "the group number of level 21";
  EXPECT_EQ(speed, 2.0f);
  EXPECT_EQ(User().LevelAttempt.Level, 21);
  EXPECT_EQ(User().LevelAttempt.Attempt, attemptBefore + 1);

  maps.SetToNextLevel(*system, speed);
  EXPECT_EQ(User().LevelMap, 22);
  EXPECT_EQ(speed, 1.0f) << "only the first level of a loop runs faster";
}

TEST_F(NextLevelTest, ASavedLevelPastTheTableAdvancesFromItsRow) {
  Load(Groups(3, 2, 5));
  // The advance starts from the row being played and not from the saved number, so the result is
  // level 5, the first of G03, and not 101.
  User().LevelMap = 100;  // plays row ((100 - 6 - 1) mod 6) + 1 = 4, the last of G02
  User().GroupNumberPlay = 2;
  maps.SetToNextLevel(*system, speed);
  EXPECT_EQ(User().LevelMap, 5);
  EXPECT_EQ(User().GroupNumberPlay, 3);
}

TEST_F(NextLevelTest, ARowWhoseLevelIsNotItsPositionStopsTheAdvance) {
  std::vector<Row> rows = Groups(2, 2, 3);
  // The table now reads 1, 9, 3, 4. Position 2 leads to group G01, but the search there is by
  // Level, and G01 holds only 1 and 9.
  rows[1].level = 9;  // row 2 says level 9
  Load(rows);
  User().LevelMap = 2;
  maps.SetToNextLevel(*system, speed);
  EXPECT_EQ(User().LevelMap, 2) << "no row of G01 has Level 2";
  EXPECT_EQ(User().RealLevelMap, 2) << "the passed-level count still grows";
  EXPECT_EQ(User().LevelAttempt.Attempt, 0);
  EXPECT_EQ(speed, 1.0f);
}

TEST_F(NextLevelTest, WithoutALoopSectionTheWholeTableReplays) {
  // The loop would start at level 99, but there are only four rows, so GetFirstLevelLoop has
  // nothing to offer but 0. The advance falls back to level 1 and still applies the faster speed
  // of a loop start.
  Load(Groups(2, 2, 99));
  User().LevelMap = 4;
  User().GroupNumberPlay = 2;
  maps.SetToNextLevel(*system, speed);
  EXPECT_EQ(User().LevelMap, 1) << "never level 0, which plays no row";
  EXPECT_EQ(User().GroupNumberPlay, 1);
  EXPECT_EQ(speed, 2.0f);
  EXPECT_TRUE(log.Contains(engine::Severity::Warning, "no Loop row"));
}

TEST(GroupIdTest, NumbersAndIds) {
  EXPECT_EQ(game::MapsCollection::GroupIDForNumber(1), "G01");
  EXPECT_EQ(game::MapsCollection::GroupIDForNumber(9), "G09");
  EXPECT_EQ(game::MapsCollection::GroupIDForNumber(10), "G10");
  // Padding is to at least two digits, so longer numbers are kept whole.
  EXPECT_EQ(game::MapsCollection::GroupIDForNumber(123), "G123");
  EXPECT_EQ(game::MapsCollection::GroupNumber("G07"), 7);
  EXPECT_EQ(game::MapsCollection::GroupNumber("G12"), 12);
  // An id without digits, or with other characters after the G, gives no number at all and not 0.
  EXPECT_FALSE(game::MapsCollection::GroupNumber("G").has_value());
  EXPECT_FALSE(game::MapsCollection::GroupNumber("Gx1").has_value());
}

}  // namespace
