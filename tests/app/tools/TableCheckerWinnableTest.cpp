// The checker's winnability estimate on small hand-made levels: the shipped
// tables with a level table of one row and a few units and guns of known
// numbers, so the cases do not move when the shipped balance is tuned.
#include "app/tools/TableChecker.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path ShippedContent() {
  const char* dir = std::getenv("MF_CONTENT_DIR");
  return dir != nullptr ? fs::path(dir) : fs::path("content");
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

constexpr const char* kLevelHeader =
    "Level,Loop,LevelType,ThemeID,GroupID,CoinEarn,S1,S2,S3,S4,S5,S6,S7,S8,S9,S10,S11,S12,S13,S14,S15,S16,S17,S18,"
    "S19,S20,S21,S22,S23,S24,S25,S26,S27,S28,S29,S30\n"
    "level,loop,type,theme,group,coins,c,c,c,c,c,c,c,c,c,c,c,c,c,c,c,c,c,c,c,c,c,c,c,c,c,c,c,c,c,c\n";

// The shipped content with a one-row level table, a start crowd of 2, no
// upgrade bonus, a pistol of 2 damage a second (G03) and a rifle of 4 (G01),
// and test units: C91 (20 health, speed 4), C92 (100 health, speed 4), trucks
// V91 (15 health, speed 5) and V92 (150 health, speed 5).
class OneLevel {
 public:
  explicit OneLevel(const std::vector<std::string>& cells, const std::string& type = "Normal")
      : temp("mf-winnable") {
    temp.Create();
    for (const char* folder : {"tables", "config"}) {
      fs::copy(ShippedContent() / folder, temp.Path() / folder, fs::copy_options::recursive);
    }
    std::string row = "1,True," + type + ",1,G01,10";
    for (size_t i = 0; i < 30; ++i) row += "," + (i < cells.size() ? cells[i] : std::string());
    WriteText(temp.Path() / "tables/levels.csv", kLevelHeader + row + "\n");
    ReplaceRow("tables/upgrade_character.csv", "1,", "1,2,0");
    ReplaceRow("tables/upgrade_damage.csv", "1,", "1,0,0");
    ReplaceRow("tables/upgrade_rate_of_fire.csv", "1,", "1,0,0");
    ReplaceRow("tables/guns.csv", "G03,", "G03,Pistol,Pistol,test pistol,1,25,1,50,0.5,0,0,1");
    ReplaceRow("tables/guns.csv", "G01,", "G01,Rifle,Rifle,test rifle,1,30,1,50,0.25,0,0,1");
    const fs::path units = temp.Path() / "tables/units.csv";
    WriteText(units, ReadText(units) +
                         "\nC91,test soldier,1,4,20,\nC92,test heavy,1,4,100,\n"
                         "V91,test truck,1,5,15,\nV92,test armour,1,5,150,\n");
  }

  std::vector<game::TableProblem> Problems() const { return game::CheckTables(temp.Path()); }

  // Puts `before` easy rows paying `coinEarn` each ahead of the level, so it
  // stands at row before + 1 and the player has been paid for the rows before.
  void PlayAfter(int before, int coinEarn, const std::vector<std::string>& cells) const {
    std::string table = kLevelHeader;
    for (int position = 1; position <= before + 1; ++position) {
      std::vector<std::string> road = cells;
      if (position <= before) {
        road = std::vector<std::string>(10);
        road.front() = "Start";
        road[2] = "Gate:0.5;Add-Blue-10;Add-Blue-2";
        road.back() = "End";
      }
      std::string row = std::to_string(position) + ",True,Normal,1,G01," + std::to_string(coinEarn);
      for (size_t i = 0; i < 30; ++i) row += "," + (i < road.size() ? road[i] : std::string());
      table += row + "\n";
    }
    WriteText(temp.Path() / "tables/levels.csv", table);
  }

  // Writes an upgrade table of the given rows ("level,value,price"), after its two headers.
  void SetUpgrades(const std::string& file, const std::vector<std::string>& rows) const {
    std::istringstream in(ReadText(temp.Path() / file));
    std::string text;
    std::string line;
    for (int header = 0; header < 2 && std::getline(in, line); ++header) text += line + "\n";
    for (const std::string& row : rows) text += row + "\n";
    WriteText(temp.Path() / file, text);
  }

  // The lines (row number + 2 headers) the winnability problems are reported on.
  std::vector<int> UnwinnableLines() const {
    std::vector<int> found;
    for (const game::TableProblem& problem : Problems()) {
      if (problem.message.find("cannot be won") != std::string::npos) found.push_back(problem.line);
    }
    return found;
  }

  // The share of a crowd the trap `id` takes at least, in the obstacles table.
  void SetTrapShare(const std::string& id, const std::string& share) const {
    ReplaceRow("tables/obstacles.csv", id + ",", id + ",test trap," + share);
  }

  // The cells the winnability problems are reported at.
  std::vector<std::string> Unwinnable() const {
    std::vector<std::string> found;
    for (const game::TableProblem& problem : Problems()) {
      if (problem.message.find("cannot be won") != std::string::npos) found.push_back(problem.cell);
    }
    return found;
  }

 private:
  // Replaces the first row that starts with `start` (after the two headers).
  void ReplaceRow(const std::string& file, const std::string& start, const std::string& text) const {
    std::istringstream in(ReadText(temp.Path() / file));
    std::string out;
    bool done = false;
    int index = 0;
    for (std::string line; std::getline(in, line); ++index) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!done && index >= 2 && line.rfind(start, 0) == 0) {
        line = text;
        done = true;
      }
      out += line + "\n";
    }
    ASSERT_TRUE(done) << file << " has no row " << start;
    WriteText(temp.Path() / file, out);
  }

  testsupport::TempFolder temp;
};

// A road of `length` cells: Start on S1, the given objects on their cells, End last.
std::vector<std::string> Road(int length, const std::vector<std::pair<int, std::string>>& objects) {
  std::vector<std::string> cells(static_cast<size_t>(length));
  cells.front() = "Start";
  cells.back() = "End";
  for (const auto& [cell, text] : objects) cells.at(static_cast<size_t>(cell - 1)) = text;
  return cells;
}

// The crowd is 32 after the gate on S3; the 40 on S6 leave soldiers standing
// (the case above), unless a trap on the way took half of the crowd first.
TEST(TableCheckerWinnableTest, EachTrapTakesItsShareOfTheCrowd) {
  const std::string gate = "Gate:0.5;Add-Blue-30;Add-Blue-2";
  const std::string forty = "Enemy:C91-20;C91-20";
  struct Case {
    const char* name;
    std::string share;
    std::vector<std::pair<int, std::string>> objects;
    std::vector<std::string> lostAt;
  };
  const std::vector<Case> cases = {
      {"a trap that costs nothing", "0", {{3, gate}, {5, "Obstacle:SawSlide"}, {6, forty}}, {}},
      {"half the crowd gone before the group", "0.5", {{3, gate}, {5, "Obstacle:SawSlide"}, {6, forty}}, {"S6"}},
      {"the same trap after the group", "0.5", {{3, gate}, {6, forty}, {8, "Obstacle:SawSlide"}}, {}},
      {"a trap nobody gets past", "1", {{3, gate}, {5, "Obstacle:SawSlide"}}, {"S5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OneLevel level(Road(20, c.objects));
    level.SetTrapShare("SawSlide", c.share);
    EXPECT_EQ(level.Unwinnable(), c.lostAt);
  }
}

TEST(TableCheckerWinnableTest, ATrapShareOutsideZeroToOneIsReported) {
  const OneLevel level(Road(10, {{3, "Gate:0.5;Add-Blue-10;Add-Blue-2"}}));
  level.SetTrapShare("AxeSwing", "1.5");
  bool reported = false;
  for (const game::TableProblem& problem : level.Problems()) {
    reported |= problem.cell == "CrowdShare" && problem.message.find("between 0 and 1") != std::string::npos;
  }
  EXPECT_TRUE(reported);
}

TEST(TableCheckerWinnableTest, TheFixtureItselfIsClean) {
  const OneLevel level(Road(10, {{3, "Gate:0.5;Add-Blue-10;Add-Blue-2"}}));
  std::string all;
  for (const game::TableProblem& problem : level.Problems()) all += game::FormatProblem(problem) + "\n";
  EXPECT_TRUE(all.empty()) << all;
}

struct WinnableCase {
  const char* name;
  std::vector<std::pair<int, std::string>> objects;
  int length;
  std::string lostAt;  // empty: the level can be won
};

// The crowd is 32 after the gate on S3 (2 + 30) in every case. Two groups of
// 20 side by side come out over 1.9 s, starting 25 units off and closing at
// 14 a second, so a pistol crowd of 32 (64 damage a second) brings down 11
// of 20 health before they arrive: 40 leave soldiers standing though they
// outnumber the crowd, 45 do not.
TEST(TableCheckerWinnableTest, CountsTheShootingWhileEachGroupComes) {
  const std::string gate = "Gate:0.5;Add-Blue-30;Add-Blue-2";
  const std::string forty = "Enemy:C91-20;C91-20";
  const std::string fortyFive = "Enemy:C91-15;C91-15;C91-15";
  const std::vector<WinnableCase> cases = {
      {"outnumbered, but shot down in time", {{3, gate}, {6, forty}}, 20, ""},
      {"too many even shooting", {{3, gate}, {6, fortyFive}}, 20, "S6"},
      {"tough enemies are shot down more slowly", {{3, gate}, {6, "Enemy:C92-20;C92-20"}}, 20, "S6"},
      {"the pistol alone does not stop 51", {{3, gate}, {6, "Enemy:C91-17;C91-17;C91-17"}}, 20, "S6"},
      {"the rifle on the way shoots twice as fast",
       {{3, gate}, {4, "Gun:G01-0.5"}, {6, "Enemy:C91-17;C91-17;C91-17"}},
       20,
       ""},
      {"a group at the finish is shot at while the crowd stands", {{3, gate}, {19, fortyFive}}, 20, ""},
      {"the second group meets what the first left", {{3, gate}, {6, forty}, {10, "Enemy:C91-10"}}, 20, "S10"},
      {"that second group alone is no match", {{3, gate}, {10, "Enemy:C91-10"}}, 20, ""},
      // One group comes out one enemy a tenth of a second while the crowd
      // runs on: past the 25th they come out behind it and are not counted.
      {"a long line is no worse than its first 25", {{3, gate}, {6, "Enemy:C91-400"}}, 20, ""},
      {"a truck shot down takes its riders with it", {{3, gate}, {6, "Enemy:V91|C91-40"}}, 20, ""},
      {"a truck that arrives drops its riders", {{3, gate}, {6, "Enemy:V92|C91-40"}}, 20, "S6"},
      {"a wrong colour gate empties the crowd", {{3, gate}, {5, "Gate:0.5;Add-Red-40;Add-Red-50"}}, 20, "S5"},
  };
  for (const WinnableCase& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const OneLevel level(Road(testCase.length, testCase.objects));
    const std::vector<std::string> lost = level.Unwinnable();
    if (testCase.lostAt.empty()) {
      EXPECT_TRUE(lost.empty()) << "reported at " << lost.front();
    } else {
      ASSERT_EQ(lost.size(), 1u);
      EXPECT_EQ(lost.front(), testCase.lostAt);
    }
  }
}

TEST(TableCheckerWinnableTest, TheMessageSaysHowManySoldiersAreMissing) {
  const OneLevel level(Road(20, {{3, "Gate:0.5;Add-Blue-30;Add-Blue-2"}, {6, "Enemy:C91-20;C91-20;C91-20"}}));
  std::string message;
  for (const game::TableProblem& problem : level.Problems()) {
    if (problem.cell == "S6") message = problem.message;
  }
  EXPECT_NE(message.find("cannot be won"), std::string::npos) << message;
  EXPECT_NE(message.find("soldiers short"), std::string::npos) << message;
}

TEST(TableCheckerWinnableTest, ABonusLevelIsAlwaysWon) {
  const auto road = Road(20, {{6, "Enemy:C91-400"}});
  EXPECT_EQ(OneLevel(road, "Normal").Unwinnable().size(), 1u);
  EXPECT_TRUE(OneLevel(road, "Bonus").Unwinnable().empty());
}

// The estimate gives the crowd the upgrades a typical player has bought by
// the row: paid each row's CoinEarn and the coin income for the rows before,
// spending on the cheaper of crowd size and coin income (and of damage and
// rate of fire) after each win. Here one crowd level costs 10 coins and takes
// the start crowd from 2 to 40; coin income is out of reach. Twenty enemies
// on S6 are too many for 2 soldiers but not for 40.
TEST(TableCheckerWinnableTest, AssumesTheUpgradesATypicalPlayerHasByTheRow) {
  const std::vector<std::string> hard = Road(20, {{6, "Enemy:C91-20"}});
  struct Case {
    const char* name;
    int before;  // easy rows ahead of the hard one
    int coinEarn;
    std::vector<int> lostOn;  // lines reported
  };
  const std::vector<Case> cases = {
      {"first row: nothing bought yet", 0, 10, {3}},
      {"after a row that pays for the crowd upgrade", 1, 10, {}},
      {"after a row that pays a coin too little", 1, 9, {4}},
      {"after rows that pay for it together", 2, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OneLevel level(Road(10, {}));
    level.SetUpgrades("tables/upgrade_character.csv", {"1,2,0", "2,40,10"});
    level.SetUpgrades("tables/upgrade_coins.csv", {"1,0,0", "2,5,100000"});
    level.PlayAfter(c.before, c.coinEarn, hard);
    EXPECT_EQ(level.UnwinnableLines(), c.lostOn);
  }
}

}  // namespace

