// The real binary plays small levels headless with the bot, and the summary
// it prints shows the outcomes the game's rules fix.
#include "support/BinaryRun.h"
#include "support/LevelContent.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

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
using testsupport::ShippedContent;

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

  // The database gets its writes in batches; once the run is over every event
  // is in it, in sending order.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dir + "/data/analytics.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::vector<std::string> stored;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name FROM events ORDER BY id", -1, &statement, nullptr) == SQLITE_OK) {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      stored.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  EXPECT_EQ(stored, names);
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
  const std::string command = std::string(MF_BINARY) + " --verbose --content " + content.Content() + " --data-dir " +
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

namespace {

// Bonus and boss levels and trucks, played by the real binary with the
// remote-config switches for bonus and boss levels on. Each level table holds
// a single row, which the level choice builds whatever the switches say, so
// the rows are reached either way.
struct KindsRun {
  std::vector<nlohmann::json> levels;
  std::string log;
};

KindsRun PlayKinds(const std::vector<std::string>& rows, int seed = 1, int levels = 1) {
  LevelContent content(rows);
  testsupport::TempFolder temp("mf-kinds-run");
  const fs::path dir = temp.Create();
  const fs::path remote = dir / "remote.json";
  std::ofstream(remote) << R"({"enableBonusLevel": true, "enableBossLevel": true})";
  const std::string command = std::string(MF_BINARY) + " --verbose --content " + content.Content() + " --data-dir " +
                              (dir / "data").string() + " run --headless --autoplay --levels " +
                              std::to_string(levels) + " --seed " +
                              std::to_string(seed) + " --remote-config " + remote.string() + " --summary - 2>&1";
  const testsupport::BinaryRun run = testsupport::RunCommandLine(command);
  EXPECT_EQ(run.exitCode, 0) << run.out.substr(run.out.size() > 4000 ? run.out.size() - 4000 : 0);
  KindsRun result;
  result.log = run.out;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("{\"level\"", 0) == 0) result.levels.push_back(nlohmann::json::parse(line));
  }
  return result;
}

TEST(GameRunKindsTest, ABonusLevelPaysTheCoinsOfTheBarrelsItBreaksOnTopOfItsReward) {
  const KindsRun bare = PlayKinds({Row(1, "Bonus", 40, {"Start", "", "", "", "", "", "End"})});
  const KindsRun barrels = PlayKinds({Row(
      1, "Bonus", 40, {"Start", "EnemyBarrel:N01-0.5-2-5", "EnemyBarrel:N01-0.5-2-5", "", "", "", "End"})});
  ASSERT_EQ(bare.levels.size(), 1u);
  ASSERT_EQ(barrels.levels.size(), 1u);
  EXPECT_EQ(barrels.levels[0]["type"], "Bonus");
  EXPECT_EQ(barrels.levels[0]["result"], "win") << "a bonus level is always won";
  const int reward = bare.levels[0]["coins"].get<int>();  // income + CoinEarn, no barrels
  const int paid = barrels.levels[0]["coins"].get<int>();
  EXPECT_GT(paid, reward) << barrels.levels[0].dump();
  // Every enemy killed is a barrel broken, and each N01 pays its 5 coins.
  EXPECT_EQ(paid - reward, 5 * barrels.levels[0]["enemies_killed"].get<int>());
  EXPECT_EQ(CountLines(barrels.log, "barrel spawning is not in this build"), 0);
}

TEST(GameRunKindsTest, BarrelCoinsArePaidWithTheirBonusLevelOnly) {
  const std::string normal = Row(2, "Normal", 55, {"Start", "", "", "", "End"});
  const KindsRun bare = PlayKinds({Row(1, "Bonus", 40, {"Start", "", "", "", "", "", "End"}), normal}, 1, 2);
  const KindsRun barrels = PlayKinds(
      {Row(1, "Bonus", 40, {"Start", "EnemyBarrel:N01-0.5-2-5", "EnemyBarrel:N01-0.5-2-5", "", "", "", "End"}), normal},
      1, 2);
  ASSERT_EQ(bare.levels.size(), 2u);
  ASSERT_EQ(barrels.levels.size(), 2u);
  ASSERT_GT(barrels.levels[0]["coins"].get<int>(), bare.levels[0]["coins"].get<int>())
      << "the barrels paid:\n" << barrels.levels[0].dump() << "\n" << bare.levels[0].dump();
  EXPECT_EQ(barrels.levels[1]["coins"], bare.levels[1]["coins"]) << "the next level pays only its own reward";
}

TEST(GameRunKindsTest, ABossLevelIsWonWhenTheBossDiesBeforeTheFinish) {
  const KindsRun run = PlayKinds({Row(1, "Boss", 40,
                                      {"Start", "", "Gate:0.5;Add-Blue-20;Add-Blue-20", "", "Gate:0.5;Mul-Blue-3;Mul-Blue-3",
                                       "", "", "Enemy:B01-1", "", "", "", "", "", "", "End"})});
  ASSERT_EQ(run.levels.size(), 1u);
  const auto& level = run.levels[0];
  EXPECT_EQ(level["type"], "Boss");
  EXPECT_EQ(level["result"], "win");
  EXPECT_LT(level["distance"].get<float>(), 140.0f) << "ended by the boss's death, not at the finish";
  EXPECT_LT(level["crowd_end"].get<int>(), level["crowd_max"].get<int>()) << "the boss hit back";
  EXPECT_EQ(CountLines(run.log, "Boss down"), 1);
  EXPECT_LT(run.log.find("Boss down"), run.log.find("{\"level\""));
}

TEST(GameRunKindsTest, ABossLevelIsLostTwoSecondsAfterTheCrowdIsWipedOut) {
  // Both halves of the first gate are red: the crowd is gone long before the boss.
  auto row = [](const std::string& type) {
    return Row(1, type, 40,
               {"Start", "", "Gate:0.5;Mul-Red-1;Mul-Red-1", "", "", "", "", "Enemy:B01-1", "", "", "", "End"});
  };
  const KindsRun normal = PlayKinds({row("Normal")});
  const KindsRun boss = PlayKinds({row("Boss")});
  ASSERT_EQ(normal.levels.size(), 1u);
  ASSERT_EQ(boss.levels.size(), 1u);
  EXPECT_EQ(boss.levels[0]["result"], "lose");
  EXPECT_EQ(boss.levels[0]["crowd_end"], 0);
  // The same wipe, 2 s (120 frames at 60 a second) later on the boss level.
  EXPECT_EQ(boss.levels[0]["frames"].get<int>() - normal.levels[0]["frames"].get<int>(), 120);
}

TEST(GameRunKindsTest, ATruckRowCountsTheTruckAndItsRidersAmongTheEnemiesKilled) {
  const KindsRun run = PlayKinds(
      {Row(1, "Normal", 40, {"Start", "", "Gate:0.5;Add-Blue-10;Add-Blue-10", "", "", "Enemy:V01|C01-10", "", "", "", "End"})});
  ASSERT_EQ(run.levels.size(), 1u);
  EXPECT_EQ(run.levels[0]["result"], "win");
  EXPECT_EQ(run.levels[0]["enemies_killed"], 1 + 10) << run.levels[0].dump();
  EXPECT_EQ(CountLines(run.log, "truck spawning is not in this build"), 0);
}

}  // namespace
