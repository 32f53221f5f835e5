// The autoplay bot's spending, through the real binary: a thrifty bot buys
// upgrades on the menu and the end screen, takes the roulette's video claim
// on every third win and watches the video of a weapon offer that outshoots
// its gun; `--bot-spend none` buys nothing, claims normally and declines.
#include "support/BinaryRun.h"
#include "support/LevelContent.h"
#include "support/SavedGame.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using testsupport::LevelContent;
using testsupport::Row;

constexpr int kLevels = 6;
constexpr int kReward = 100;

struct SpendRun {
  std::vector<nlohmann::json> levels;
  nlohmann::json record;
  std::vector<nlohmann::json> events;
};

// Six easy levels of 100 coins each, played from a fresh record.
SpendRun Play(const std::string& spending) {
  std::vector<std::string> rows;
  for (int level = 1; level <= kLevels; ++level) {
    rows.push_back(Row(level, "Normal", kReward,
                       {"Start", "", "Gate:0.5;Add-Blue-6;Mul-Blue-2", "", "Enemy:C01-3", "", "", "End"}));
  }
  LevelContent content(rows);
  const std::string data = content.DataFolder(spending);
  testsupport::TempFolder temp("mf-bot-spending");
  const std::string events = (temp.Create() / "events.jsonl").string();
  testsupport::BinaryRun run;
  SpendRun result;
  result.levels = content.PlayIn(data, kLevels, "--seed 3 --bot-spend " + spending + " --events " + events, &run);
  EXPECT_EQ(run.exitCode, 0) << run.out;
  result.record = testsupport::SavedRecord(data);
  std::ifstream in(events);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) result.events.push_back(nlohmann::json::parse(line));
  }
  return result;
}

int CountEvents(const SpendRun& run, const std::string& name, const std::string& placement = "") {
  return static_cast<int>(std::count_if(run.events.begin(), run.events.end(), [&](const nlohmann::json& event) {
    if (event.value("name", "") != name) return false;
    return placement.empty() || event["params"].value("placement", "") == placement;
  }));
}

class BotSpendingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    thrifty = new SpendRun(Play("thrifty"));
    none = new SpendRun(Play("none"));
  }
  static void TearDownTestSuite() {
    delete thrifty;
    delete none;
  }
  static SpendRun* thrifty;
  static SpendRun* none;
};

SpendRun* BotSpendingTest::thrifty = nullptr;
SpendRun* BotSpendingTest::none = nullptr;

TEST_F(BotSpendingTest, AThriftyBotBuysUpgradesOnBothScreensAndItsCrowdStartsBigger) {
  ASSERT_EQ(thrifty->levels.size(), static_cast<size_t>(kLevels));
  ASSERT_TRUE(thrifty->record.is_object());
  for (const nlohmann::json& level : thrifty->levels) EXPECT_EQ(level["result"], "win") << level.dump();
  // Bought through the cards, as a player buys: the claim-success events
  // come from the screens' own purchase path.
  EXPECT_GT(CountEvents(*thrifty, "upgrade_popup_claim_success", "MainMenu"), 0);
  EXPECT_GT(CountEvents(*thrifty, "upgrade_popup_claim_success", "EndGame"), 0);
  EXPECT_GT(thrifty->record["LevelNumberStartChar"].get<int>(), 1);
  EXPECT_GT(thrifty->record["LevelUpgradeCoin"].get<int>(), 1);
  EXPECT_GT(thrifty->record["LevelAddDamage"].get<int>() + thrifty->record["LevelRateOfFire"].get<int>(), 2);
  EXPECT_GT(thrifty->levels.back()["crowd_start"].get<int>(), thrifty->levels.front()["crowd_start"].get<int>())
      << "the crowd-size upgrade adds soldiers to the waiting crowd";
  int64_t paid = 0;
  for (const nlohmann::json& level : thrifty->levels) paid += level["coins"].get<int64_t>();
  EXPECT_LT(thrifty->record["Coins"].get<int64_t>(), paid) << "the upgrades were paid for";
}

TEST_F(BotSpendingTest, AThriftyBotTakesTheVideoClaimOnEveryThirdWin) {
  ASSERT_EQ(thrifty->levels.size(), static_cast<size_t>(kLevels));
  EXPECT_EQ(CountEvents(*thrifty, "roulette_claim_success"), kLevels / 3);
  // The roulette multiplies by at least 2: the third and sixth wins pay twice a normal claim or more.
  for (int index = 0; index < kLevels; ++index) {
    const int coins = thrifty->levels[index]["coins"].get<int>();
    SCOPED_TRACE(index);
    if ((index + 1) % 3 == 0) {
      EXPECT_GE(coins, 2 * kReward);
    } else {
      EXPECT_LT(coins, 2 * kReward);
    }
  }
}

TEST_F(BotSpendingTest, AThriftyBotWatchesTheVideoOfAWeaponThatOutshootsItsPistol) {
  // Five wins fill the rifle's bar; the rifle fires twice as often as the pistol.
  ASSERT_TRUE(thrifty->record.is_object());
  EXPECT_EQ(thrifty->record["currentGunID"], "G01");
  EXPECT_EQ(thrifty->record["unlockedItem"], nlohmann::json::array({"G01"}));
}

TEST_F(BotSpendingTest, WithSpendingNoneTheBotBuysNothingClaimsNormallyAndDeclinesTheWeapon) {
  ASSERT_EQ(none->levels.size(), static_cast<size_t>(kLevels));
  ASSERT_TRUE(none->record.is_object());
  int64_t paid = 0;
  for (const nlohmann::json& level : none->levels) {
    EXPECT_EQ(level["crowd_start"], 2) << level.dump();
    EXPECT_LT(level["coins"].get<int>(), 2 * kReward) << level.dump();
    paid += level["coins"].get<int64_t>();
  }
  EXPECT_EQ(none->record["Coins"].get<int64_t>(), paid);
  for (const char* level : {"LevelNumberStartChar", "LevelUpgradeCoin", "LevelAddDamage", "LevelRateOfFire"}) {
    EXPECT_EQ(none->record[level], 1) << level;
  }
  EXPECT_EQ(CountEvents(*none, "upgrade_popup_claim_success"), 0);
  EXPECT_EQ(CountEvents(*none, "roulette_claim"), 0);
  EXPECT_EQ(none->record["currentGunID"], "G03");
  EXPECT_EQ(none->record["unlockedItem"], nlohmann::json::array());
  EXPECT_EQ(none->record["doneProgressionItem"], nlohmann::json::array({"G01"})) << "the bar filled all the same";
}

}  // namespace
