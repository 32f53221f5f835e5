// The table checker as CI runs it: on the shipped content, and on copies of
// it with one thing broken, written to a temp folder.
#include "app/tools/CheckTablesCommand.h"
#include "app/tools/TableChecker.h"
#include "game/tables/TableText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Takes the folder from MF_CONTENT_DIR, or else a path relative to the working directory, so a run
// without the variable has to start where the content folder lies.
fs::path ShippedContent() {
  const char* dir = std::getenv("MF_CONTENT_DIR");
  return dir != nullptr ? fs::path(dir) : fs::path("content");
}

// A copy of the shipped tables and config that a case can break.
class ContentCopy {
 public:
  // The temp folder has to exist before the copying, as fs::copy makes the last folder of the
  // target path but not its parents. A failed copy throws and so fails the test instead of leaving
  // half a content tree to check. The shipped files are just read; the edits below go to the copy.
  ContentCopy() : temp("mf-check-tables") {
    temp.Create();
    for (const char* folder : {"tables", "config"}) {
      fs::copy(ShippedContent() / folder, temp.Path() / folder, fs::copy_options::recursive);
    }
  }

  const fs::path& Dir() const { return temp.Path(); }

  // Reads the file from disk on each call, so edits add up: a second SetField sees what the first
  // one wrote. Binary mode leaves the line ends as they are. A file that cannot be opened gives an
  // empty text, not an error.
  std::vector<std::string> Lines(const std::string& file) const {
    std::ifstream in(temp.Path() / file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return game::TableText::SplitLines(text.str());
  }

  // Replaces the whole file. The newline goes between lines and not after the last one, so the two
  // lines a and b become a, newline, b. It can be const because the change is on disk and not in
  // the object, which lets the cases edit through a const reference.
  void Write(const std::string& file, const std::vector<std::string>& lines) const {
    std::ofstream out(temp.Path() / file, std::ios::binary | std::ios::trunc);
    for (size_t i = 0; i < lines.size(); ++i) out << lines[i] << (i + 1 < lines.size() ? "\n" : "");
  }

  // Line numbers are 1-based, as the checker reports them.
  void SetLine(const std::string& file, int line, const std::string& text) const {
    std::vector<std::string> lines = Lines(file);
    // at() throws for a line the file does not have, 0 included, as 0 - 1 wraps to a huge index. A
    // case aimed at a missing row thus fails loudly instead of leaving the copy unbroken.
    lines.at(static_cast<size_t>(line - 1)) = text;
    Write(file, lines);
  }

  void SetField(const std::string& file, int line, size_t column, const std::string& text) const {
    std::vector<std::string> fields = game::TableText::Split(Lines(file).at(static_cast<size_t>(line - 1)), ',');
    fields.at(column) = text;
    std::string joined;
    for (size_t i = 0; i < fields.size(); ++i) joined += (i == 0 ? "" : ",") + fields[i];
    SetLine(file, line, joined);
  }

 private:
  testsupport::TempFolder temp;
};

constexpr const char* kLevels = "tables/levels.csv";
// Level 1 is on line 3; S1 is column 6.
constexpr size_t S(int cell) { return static_cast<size_t>(5 + cell); }

// Goes through the command instead of calling the checker, to cover the exit code and the printed
// summary as well. The text must speak of 8 tables, so a zero exit code after looking at 7 would
// not pass.
TEST(CheckTablesTest, ShippedContentPasses) {
  std::ostringstream out;
  const int code = app::RunCheckTables(ShippedContent(), out);
  EXPECT_EQ(code, 0) << out.str();
  EXPECT_NE(out.str().find("8 tables"), std::string::npos) << out.str();
}

// The baseline for the cases below: with no problem in the plain copy, whatever a broken copy
// reports comes from its edit.
TEST(CheckTablesTest, TheUntouchedCopyPasses) {
  const ContentCopy copy;
  EXPECT_TRUE(game::CheckTables(copy.Dir()).empty());
}

// One edit and the problem it has to bring up, given by its place and a piece of its message.
struct BrokenCase {
  const char* name;
  // Gets a const copy, which is why the editing methods of ContentCopy are const.
  std::function<void(const ContentCopy&)> breakIt;
  std::string file;
  // 0 stands for the file as a whole, as for a missing table or a gun that no row describes.
  int line;
  // Empty when the problem belongs to a row or a file and not to one column, such as a short row
  // or a road without a finish. For the remote config it holds the key.
  std::string cell;
  std::string message;  // a part of the message
};

// Breaks a copy in one way per case, runs the checker on it directly and looks for the expected
// problem among those it returns. A new kind of problem needs just another entry in the list.
TEST(CheckTablesTest, ReportsEachKindOfProblemWhereItIs) {
  const std::vector<BrokenCase> cases = {
      {"row Level is not its position", [](auto& c) { c.SetField(kLevels, 7, 0, "9"); }, kLevels, 7, "Level",
       "must be its position"},
      {"short row", [](auto& c) { c.SetLine(kLevels, 4, "2,False,Normal,1,G01,22" + std::string(29, ',')); }, kLevels,
       4, "", "35 fields where 36"},
      {"Loop not a bool", [](auto& c) { c.SetField(kLevels, 3, 1, "Yes"); }, kLevels, 3, "Loop", "True or False"},
      {"bad group id", [](auto& c) { c.SetField(kLevels, 3, 4, "G1"); }, kLevels, 3, "GroupID", "G01"},
      {"group skipped",
       [](auto& c) {
         for (int line = 7; line <= 10; ++line) c.SetField(kLevels, line, 4, "G03");
       },
       kLevels, 7, "GroupID", "G02 next, which does not exist"},
      {"unknown theme", [](auto& c) { c.SetField(kLevels, 3, 3, "9"); }, kLevels, 3, "ThemeID", "theme"},
      {"unparsable coins", [](auto& c) { c.SetField(kLevels, 3, 5, "many"); }, kLevels, 3, "CoinEarn",
       "not a whole number"},
      {"unknown unit", [](auto& c) { c.SetField(kLevels, 3, S(12), "Enemy:X99-4"); }, kLevels, 3, "S12",
       "'X99' is not in the units table"},
      {"gate side missing a value", [](auto& c) { c.SetField(kLevels, 3, S(3), "Gate:0.5;Add-Blue;Add-Blue-2"); },
       kLevels, 3, "S3", "type-colour-number"},
      {"gate type", [](auto& c) { c.SetField(kLevels, 3, S(3), "Gate:0.5;Plus-Blue-4;Add-Blue-2"); }, kLevels, 3, "S3",
       "'Plus' is not Add or Mul"},
      {"unknown colour", [](auto& c) { c.SetField(kLevels, 3, S(3), "Gate:0.5;Add-Pink-4;Add-Blue-2"); }, kLevels, 3,
       "S3", "'Pink' is no team colour"},
      {"ring of three", [](auto& c) { c.SetField(kLevels, 3, S(6), "NeutralCircle:3"); }, kLevels, 3, "S6",
       "1 to 5 have no layout"},
      {"unknown trap", [](auto& c) { c.SetField(kLevels, 3, S(6), "Obstacle:Lava"); }, kLevels, 3, "S6",
       "'Lava' has no obstacle config"},
      {"unknown gun", [](auto& c) { c.SetField(kLevels, 3, S(6), "Gun:G42-0.5"); }, kLevels, 3, "S6",
       "'G42' has no gun config"},
      {"no object kind", [](auto& c) { c.SetField(kLevels, 3, S(6), "Tree"); }, kLevels, 3, "S6",
       "'Tree' is no object kind"},
      {"empty object", [](auto& c) { c.SetField(kLevels, 3, S(6), "Neutral:3__Gun:G01-0.5"); }, kLevels, 3, "S6",
       "empty object"},
      {"past the finish", [](auto& c) { c.SetField(kLevels, 3, S(25), "Gun:G01-0.5"); }, kLevels, 3, "S25",
       "past the finish at S21"},
      {"no finish", [](auto& c) { c.SetField(kLevels, 3, S(21), ""); }, kLevels, 3, "", "finish"},
      {"fork on the first cell", [](auto& c) { c.SetField(kLevels, 3, S(1), "Fork:Left"); }, kLevels, 3, "S1",
       "never laid"},
      {"barrels never set up", [](auto& c) { c.SetField(kLevels, 3, S(2), "EnemyBarrel:N01-0.5-2-3"); }, kLevels, 3,
       "S2", "never set up"},
      {"second truck of a cell", [](auto& c) { c.SetField(kLevels, 3, S(12), "Enemy:V01|C01-6_Enemy:V01|C01-6"); },
       kLevels, 3, "S12", "second truck"},
      // A hundred elite soldiers at once (four groups side by side) for a crowd of about fifteen.
      {"cannot be won", [](auto& c) { c.SetField(kLevels, 3, S(12), "Enemy:C04-25;C04-25;C04-25;C04-25"); }, kLevels,
       3, "S12", "cannot be won"},
      {"unit without a code", [](auto& c) { c.SetLine("tables/units.csv", 3, "X01,Nobody,1,4,3,"); },
       "tables/units.csv", 3, "ID", "no unit code"},
      {"boss skill", [](auto& c) { c.SetField("tables/units.csv", 14, 5, "Nap"); }, "tables/units.csv", 14, "Skill",
       "'Nap' is not in the skill table"},
      {"duplicate unit", [](auto& c) { c.SetField("tables/units.csv", 4, 0, "C01"); }, "tables/units.csv", 4, "ID",
       "repeats line 3"},
      {"unknown bullet", [](auto& c) { c.SetField("tables/guns.csv", 3, 2, "Laser"); }, "tables/guns.csv", 3,
       "BulletID", "'Laser' is no bullet config"},
      {"unknown gun kind", [](auto& c) { c.SetField("tables/guns.csv", 3, 1, "Blaster"); }, "tables/guns.csv", 3,
       "Type", "no gun kind"},
      {"weapon without a gun row", [](auto& c) { c.SetField("tables/guns.csv", 3, 0, "G99"); }, "tables/guns.csv", 0,
       "UID", "'G01' has no row"},
      {"upgrade level gap", [](auto& c) { c.SetField("tables/upgrade_coins.csv", 5, 0, "4"); },
       "tables/upgrade_coins.csv", 5, "Level", "where 3 comes next"},
      {"upgrade price", [](auto& c) { c.SetField("tables/upgrade_damage.csv", 4, 2, "abc"); },
       "tables/upgrade_damage.csv", 4, "Price", "'abc' is not a whole number"},
      {"obstacle without a template", [](auto& c) { c.SetField("tables/obstacles.csv", 3, 0, "Swing"); },
       "tables/obstacles.csv", 3, "ID", "'Swing' has no obstacle config"},
      {"missing table", [](auto& c) { fs::remove(c.Dir() / "tables/obstacles.csv"); }, "tables/obstacles.csv", 0, "",
       "cannot read"},
      // Limits on content: counts past what one level may build, refused at
      // load and reported here.
      {"a huge neutral line", [](auto& c) { c.SetField(kLevels, 3, S(6), "Neutral:1000000"); }, kLevels, 3, "S6",
       "number 1000000 is more than the 500 allowed"},
      {"a huge neutral block", [](auto& c) { c.SetField(kLevels, 3, S(6), "NeutralRect:1000-1000"); }, kLevels, 3, "S6",
       "x 1000 is more than the 30 allowed"},
      {"a huge neutral ring", [](auto& c) { c.SetField(kLevels, 3, S(6), "NeutralCircle:70000"); }, kLevels, 3, "S6",
       "more than the 500 allowed"},
      {"a gate of int max", [](auto& c) { c.SetField(kLevels, 3, S(3), "Gate:0.5;Add-Blue-2147483647;Add-Blue-2"); },
       kLevels, 3, "S3", "LeftNumber 2147483647 is more than the 1000 allowed"},
      {"too many objects in a cell",
       [](auto& c) {
         // One object to start with and 40 more joined by underscores make 41, the number the
         // message must name.
         std::string cell = "Neutral:1";
         for (int i = 0; i < 40; ++i) cell += "_Neutral:1";
         c.SetField(kLevels, 3, S(6), cell);
       },
       kLevels, 3, "S6", "41 objects where a cell holds at most 16"},
      {"too many units in one level",
       [](auto& c) {
         // Nineteen cells of 400 enemies each. The running sum is 12 x 400 = 4800 at S13 and 5200
         // at S14, so S14 is the cell that goes past 5000 and the one to be reported.
         for (int cell = 2; cell <= 20; ++cell) c.SetField(kLevels, 3, S(cell), "Enemy:C01-400");
       },
       kLevels, 3, "S14", "more than the 5000 one level may hold"},
      {"a unit that never moves", [](auto& c) { c.SetField("tables/units.csv", 3, 3, "0"); }, "tables/units.csv", 3,
       "Speed", "Speed must be above 0"},
      {"a unit that runs backwards", [](auto& c) { c.SetField("tables/units.csv", 3, 3, "-4"); }, "tables/units.csv", 3,
       "Speed", "'-4' must be at least 0"},
      {"a unit with no health", [](auto& c) { c.SetField("tables/units.csv", 3, 4, "0"); }, "tables/units.csv", 3,
       "Health", "'0' must be above 0"},
      {"a start crowd of a million", [](auto& c) { c.SetField("tables/upgrade_character.csv", 3, 1, "1000000"); },
       "tables/upgrade_character.csv", 3, "Number", "must be at least 0 and at most 500"},
      {"a shot of a thousand bullets", [](auto& c) { c.SetField("tables/guns.csv", 3, 6, "1000"); }, "tables/guns.csv",
       3, "Bullet", "at most 50"},
      {"a table that is a folder",
       [](auto& c) {
         // The file has to go first, as a folder cannot be made under a name that a file still
         // holds.
         fs::remove(c.Dir() / "tables/obstacles.csv");
         fs::create_directories(c.Dir() / "tables/obstacles.csv");
       },
       "tables/obstacles.csv", 0, "", "is a folder, not a file"},
      {"remote-config key missing",
       [](auto& c) { c.SetLine("config/remote_config_defaults.json", 7, "  \"enableBossLevel_old\": false,"); },
       "config/remote_config_defaults.json", 0, "enableBossLevel", "missing"},
  };
  for (const BrokenCase& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // A new copy for each case keeps the edits apart, so no case can pass on the damage done by an
    // earlier one.
    const ContentCopy copy;
    testCase.breakIt(copy);
    const std::vector<game::TableProblem> problems = game::CheckTables(copy.Dir());
    std::string all;
    bool found = false;
    for (const game::TableProblem& problem : problems) {
      // Gathers every problem, matching or not, so that a failing case can show what the checker
      // said instead.
      all += game::FormatProblem(problem) + "\n";
      // File, line and cell must be equal, while the message need only contain the given part. One
      // match is enough: further problems do not fail the case, as a single edit may upset more
      // than one check.
      found = found || (problem.file == testCase.file && problem.line == testCase.line &&
                        problem.cell == testCase.cell && problem.message.find(testCase.message) != std::string::npos);
    }
    EXPECT_TRUE(found) << "expected " << testCase.file << ":" << testCase.line << ":" << testCase.cell << ": …"
                       << testCase.message << "…\ngot:\n"
                       << all;
  }
}

// The crowd estimate works in bounded 64-bit steps: a road of nothing but
// the largest multipliers is no overflow (UBSan would stop the test) and
// still counts as winnable.
TEST(CheckTablesTest, AChainOfTheLargestMultipliersIsEstimatedWithoutOverflow) {
  const ContentCopy copy;
  // Nineteen gates, S2 to S20, with the same times 10 on both halves, so the choice of side
  // changes nothing. Without a bound even a crowd of one would grow to 10^19, past the signed
  // 64-bit limit of about 9.2 x 10^18.
  for (int cell = 2; cell <= 20; ++cell) copy.SetField(kLevels, 3, S(cell), "Gate:0.5;Mul-Blue-10;Mul-Blue-10");
  // Other problems may turn up here without failing the test; just the verdict on winning is
  // looked at.
  for (const game::TableProblem& problem : game::CheckTables(copy.Dir())) {
    EXPECT_EQ(problem.message.find("cannot be won"), std::string::npos) << game::FormatProblem(problem);
  }
}

// Pins down the printed form, file:line:cell: message, along with the exit code and the closing
// count.
TEST(CheckTablesTest, CommandPrintsFileLineCellAndFailsOnAProblem) {
  const ContentCopy copy;
  copy.SetField(kLevels, 7, 0, "9");
  std::ostringstream out;
  EXPECT_EQ(app::RunCheckTables(copy.Dir(), out), 1);
  const std::string text = out.str();
  EXPECT_NE(text.find("tables/levels.csv:7:Level: Level '9' on row 5"), std::string::npos) << text;
  // The count holds this edit to a single problem: a second one would change the closing line and
  // fail the test.
  EXPECT_NE(text.find("check-tables: 1 problem in "), std::string::npos) << text;
}

}  // namespace
