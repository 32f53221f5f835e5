// The shipped levels as a new player meets them, through the real binary: the
// end fights resolve without the last-guard timeout, and every level's
// summary reports coins that are in the saved balance (the bot buys nothing,
// so the balance is the sum of the claims).
#include "support/BinaryRun.h"
#include "support/LevelContent.h"
#include "support/SavedGame.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(ShippedLevelsRunTest, TheFirstLevelsEndWithoutTheFightTimeoutAndPayIntoTheSavedBalance) {
  // Seed 1's levels 3 and 5 once waited for the timeout: enemies the crowd
  // had outran were still walking to the finish when the arena was empty.
  testsupport::TempFolder temp("mf-shipped-levels");
  const fs::path data = temp.Create() / "data";
  const std::string command = std::string(MF_BINARY) + " --quiet --content " + testsupport::ShippedContent().string() +
                              " --data-dir " + data.string() +
                              " run --headless --autoplay --bot-spend none --levels 5 --seed 1 --summary - 2>&1";
  const testsupport::BinaryRun run = testsupport::RunCommandLine(command);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  std::vector<nlohmann::json> levels;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.front() == '{') levels.push_back(nlohmann::json::parse(line));
  }
  ASSERT_EQ(levels.size(), 5u) << run.out;
  int64_t paid = 0;
  for (const nlohmann::json& level : levels) {
    SCOPED_TRACE(level.dump());
    EXPECT_EQ(level["fight_timeout"], false);
    paid += level["coins"].get<int64_t>();
    if (level["result"] == "win") {
      EXPECT_GT(level["coins"].get<int64_t>(), 0);
    }
  }
  const nlohmann::json record = testsupport::SavedRecord(data);
  ASSERT_TRUE(record.is_object()) << "no saved player record";
  EXPECT_EQ(record["Coins"].get<int64_t>(), paid) << "what the summaries report is what the saved balance holds";
}

}  // namespace
