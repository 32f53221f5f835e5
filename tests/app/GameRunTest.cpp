// The real binary plays small levels headless with the bot, and the summary
// it prints shows the outcomes the game's rules fix.
#include "support/BinaryRun.h"
#include "support/LevelContent.h"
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

using testsupport::LevelContent;
using testsupport::Row;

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
