// The real binary plays small levels headless with the bot, and the summary
// it prints shows the outcomes the game's rules fix.
#include "support/BinaryRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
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

// A content folder that is the shipped one except for the level table, which
// holds only the given rows (two header lines first, as the table wants).
class LevelContent {
 public:
  explicit LevelContent(const std::vector<std::string>& rows) : temp("mf-game-run") {
    const fs::path root = temp.Create() / "content";
    fs::create_directories(root / "tables");
    for (const auto& entry : fs::directory_iterator(ShippedContent())) {
      if (entry.path().filename() != "tables") fs::create_directory_symlink(entry.path(), root / entry.path().filename());
    }
    for (const auto& entry : fs::directory_iterator(ShippedContent() / "tables")) {
      if (entry.path().filename() != "levels.csv") fs::create_symlink(entry.path(), root / "tables" / entry.path().filename());
    }
    std::ifstream shipped(ShippedContent() / "tables" / "levels.csv");
    std::string header1;
    std::string header2;
    std::getline(shipped, header1);
    std::getline(shipped, header2);
    std::ofstream levels(root / "tables" / "levels.csv");
    levels << header1 << '\n' << header2 << '\n';
    for (const std::string& row : rows) levels << row << '\n';
    content = root.string();
    data = (temp.Path() / "data").string();
  }

  // Runs `levels` levels with the bot from a fresh player record and returns
  // one summary object per level.
  std::vector<nlohmann::json> Play(int levelCount, int seed = 1) {
    const std::string record = data + "/" + std::to_string(runs++);
    const std::string command = std::string(MF_BINARY) + " --quiet --content " + content + " --data-dir " + record +
                                " run --headless --autoplay --levels " + std::to_string(levelCount) +
                                " --seed " + std::to_string(seed) + " --summary - 2>/dev/null";
    const testsupport::BinaryRun run = testsupport::RunCommandLine(command);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    std::vector<nlohmann::json> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.front() == '{') lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
  }

  const std::string& Content() const { return content; }

 private:
  testsupport::TempFolder temp;
  std::string content;
  std::string data;
  int runs = 0;
};

// Level,Loop,LevelType,ThemeID,GroupID,CoinEarn then 30 cells.
std::string Row(int level, const std::string& type, int coins, const std::vector<std::string>& cells) {
  std::string row = std::to_string(level) + ",False," + type + ",1,G01," + std::to_string(coins);
  for (size_t i = 0; i < 30; ++i) row += "," + (i < cells.size() ? cells[i] : std::string());
  return row;
}

TEST(GameRunTest, APlusFiveGateAddsExactlyFiveSoldiers) {
  LevelContent content({Row(1, "Normal", 30, {"Start", "", "Gate:0.5;Add-Blue-5;Add-Blue-5", "", "", "", "End"})});
  const auto levels = content.Play(1);
  ASSERT_EQ(levels.size(), 1u);
  const auto& level = levels[0];
  EXPECT_EQ(level["result"], "win");
  EXPECT_EQ(level["crowd_max"].get<int>(), level["crowd_start"].get<int>() + 5);
  EXPECT_EQ(level["row"], 1);
  EXPECT_EQ(level["type"], "Normal");
}

TEST(GameRunTest, TableTextThatIsNotUtf8ReachesTheSummaryAsReplacementCharacters) {
  LevelContent content({Row(1, "Normal\xff\xfe", 30, {"Start", "", "", "End"})});
  const auto levels = content.Play(1);
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0]["type"], "Normal\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(GameRunTest, CountsPastTheContentLimitsAreRefusedAtLoadAndTheLevelStillPlays) {
  // A million neutrals would build a million soldiers; the object is dropped
  // and the rest of the level is played.
  LevelContent content({Row(1, "Normal", 30, {"Start", "Neutral:1000000", "Gate:0.5;Add-Blue-5;Add-Blue-5", "", "End"})});
  const auto levels = content.Play(1);
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0]["result"], "win");
  EXPECT_EQ(levels[0]["crowd_max"].get<int>(), levels[0]["crowd_start"].get<int>() + 5);
}

TEST(GameRunTest, AWrongColourTimesOneGateLosesTheLevel) {
  // Both halves are red: whichever the bot takes kills every soldier.
  LevelContent content({Row(1, "Normal", 30, {"Start", "", "Gate:0.5;Mul-Red-1;Mul-Red-1", "", "", "", "End"})});
  const auto levels = content.Play(1);
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0]["result"], "lose");
  EXPECT_EQ(levels[0]["crowd_end"], 0);
  EXPECT_EQ(levels[0]["coins"], 0) << "a lost level pays nothing";
}

TEST(GameRunTest, AWonLevelPaysIncomePlusRewardAndTheNextLevelFollows) {
  LevelContent content({Row(1, "Normal", 40, {"Start", "", "", "", "End"}),
                              Row(2, "Normal", 55, {"Start", "", "", "", "End"})});
  const auto levels = content.Play(2);
  ASSERT_EQ(levels.size(), 2u);
  // The coin-upgrade income at level 1 comes from the shipped table; both
  // levels pay it, so the difference is the difference of the rewards.
  EXPECT_EQ(levels[0]["result"], "win");
  EXPECT_EQ(levels[1]["result"], "win");
  EXPECT_EQ(levels[1]["coins"].get<int>() - levels[0]["coins"].get<int>(), 55 - 40);
  EXPECT_EQ(levels[0]["row"], 1);
  EXPECT_EQ(levels[1]["row"], 2) << "a won level advances";
  EXPECT_EQ(levels[1]["level"], 2);
}

TEST(GameRunTest, TheSameSeedPlaysTheSameRunByteForByte) {
  LevelContent content({Row(1, "Normal", 30,
                                  {"Start", "", "Gate:0.5;Add-Blue-6;Mul-Blue-2", "", "Enemy:C01-4", "", "",
                                   "Gate:0.5;Add-Blue-3;Add-Red-2", "", "Enemy:C01-5", "", "End"})});
  const auto first = content.Play(1, 7);
  const auto second = content.Play(1, 7);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0].dump(), second[0].dump());
  EXPECT_GT(first[0]["enemies_killed"].get<int>(), 0) << first[0].dump();
}

}  // namespace

namespace {

TEST(GameRunEventsTest, AHeadlessRunWritesTheFunnelEventsInSendingOrder) {
  const testsupport::TempFolder temp("mf-game-events");
  const std::string dir = temp.Create().string();
  const std::string events = dir + "/events.jsonl";
  const std::string command = std::string(MF_BINARY) + " --quiet --data-dir " + dir +
                              "/data run --headless --autoplay --levels 2 --events " + events + " 2>&1";
  const testsupport::BinaryRun run = testsupport::RunCommandLine(command);
  ASSERT_EQ(run.exitCode, 0) << run.out;

  std::ifstream in(events);
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    const auto event = nlohmann::json::parse(line);
    ASSERT_TRUE(event.contains("params")) << line;
    names.push_back(event["name"].get<std::string>());
  }
  auto first = [&names](const std::string& name) {
    const auto at = std::find(names.begin(), names.end(), name);
    return at == names.end() ? -1 : static_cast<int>(at - names.begin());
  };
  // A session opens, a level starts and ends, and the end screen asks for an
  // interstitial, which the pacing holds back or shows.
  for (const char* name : {"app_new_session", "game_start", "game_result", "fullads_request", "FullAds_Show_Enter"}) {
    EXPECT_GE(first(name), 0) << name << " missing";
  }
  EXPECT_LT(first("app_new_session"), first("game_start"));
  EXPECT_LT(first("game_start"), first("game_result"));
  EXPECT_LT(first("game_start"), first("FullAds_Show_Enter")) << "the end screen asks once the level is over";
  EXPECT_EQ(std::count(names.begin(), names.end(), "game_start"), 2) << "two levels, two starts";
}

}  // namespace

namespace {

int CountLines(const std::string& text, const std::string& needle) {
  int count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++count;
  return count;
}

TEST(GameRunScreensTest, TenAutoplayedLevelsGoThroughTheMenuTheHudAndTheEndScreenEachTime) {
  std::vector<std::string> rows;
  for (int level = 1; level <= 10; ++level) {
    rows.push_back(Row(level, "Normal", 20 + level,
                       {"Start", "", "Gate:0.5;Add-Blue-4;Mul-Blue-2", "", "Enemy:C01-3", "", "End"}));
  }
  LevelContent content(rows);
  testsupport::TempFolder temp("mf-screens-run");
  const fs::path summary = temp.Create() / "summary.jsonl";
  const std::string command = std::string(MF_BINARY) + " --content " + content.Content() + " --data-dir " +
                              (temp.Path() / "data").string() +
                              " run --headless --autoplay --levels 10 --seed 2 --summary " + summary.string() +
                              " 2>&1";
  const testsupport::BinaryRun run = testsupport::RunCommandLine(command);
  ASSERT_EQ(run.exitCode, 0) << run.out.substr(run.out.size() > 4000 ? run.out.size() - 4000 : 0);
  std::ifstream in(summary);
  int levels = 0;
  for (std::string line; std::getline(in, line);) levels += line.empty() ? 0 : 1;
  EXPECT_EQ(levels, 10);
  // Each finished level was started from the menu, played under the HUD and
  // ended on the end screen; the bot got through every one of them by taps.
  EXPECT_GE(CountLines(run.out, "GUI: show UIMainMenu"), 10);
  EXPECT_GE(CountLines(run.out, "GUI: show UIGameplay"), 10);
  EXPECT_GE(CountLines(run.out, "GUI: show UIEndGame"), 10);
}

}  // namespace
