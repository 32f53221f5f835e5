#pragma once

// A content folder that is the shipped one except for its level table, and
// runs of the real binary on it: the end-to-end tests' small fixture.
#include "support/BinaryRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

namespace fs = std::filesystem;

inline fs::path ShippedContent() {
  const char* dir = std::getenv("MF_CONTENT_DIR");
  // Absolute, so the symlinks the fixture makes point at it from anywhere.
  return fs::absolute(dir != nullptr ? fs::path(dir) : fs::path("content"));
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
    BinaryRun run;
    std::vector<nlohmann::json> lines = PlayIn(record, levelCount, "--seed " + std::to_string(seed), &run);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    return lines;
  }

  // Runs `levels` levels with the bot on the player record in `dataFolder`
  // (kept between calls, as a player's is between launches); `extra` goes to
  // `run`. What the binary printed and its exit code land in `run`. The bot
  // buys nothing unless `extra` says otherwise (`--bot-spend`), so every
  // level starts from the record the test gave it, and steers exactly
  // unless `extra` says otherwise (`--bot-skill`), so a fixture's level
  // plays the course the test was written for.
  std::vector<nlohmann::json> PlayIn(const std::string& dataFolder, int levelCount, const std::string& extra,
                                     BinaryRun* run, bool quiet = true) {
    const std::string spending = extra.find("--bot-spend") == std::string::npos ? " --bot-spend none" : "";
    const std::string skill = extra.find("--bot-skill") == std::string::npos ? " --bot-skill exact" : "";
    const std::string command = std::string(MF_BINARY) + (quiet ? " --quiet" : "") + " --content " + content +
                                " --data-dir " +
                                dataFolder + " run --headless --autoplay --levels " + std::to_string(levelCount) +
                                " --summary - " + extra + spending + skill + " 2>&1";
    *run = RunCommandLine(command);
    std::vector<nlohmann::json> lines;
    std::istringstream in(run->out);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.front() == '{') lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
  }

  // A folder of this fixture's for a player's data.
  std::string DataFolder(const std::string& name) const { return data + "/" + name; }

  const std::string& Content() const { return content; }

 private:
  testsupport::TempFolder temp;
  std::string content;
  std::string data;
  int runs = 0;
};

// Level,Loop,LevelType,ThemeID,GroupID,CoinEarn then 30 cells.
inline std::string Row(int level, const std::string& type, int coins, const std::vector<std::string>& cells) {
  std::string row = std::to_string(level) + ",False," + type + ",1,G01," + std::to_string(coins);
  for (size_t i = 0; i < 30; ++i) row += "," + (i < cells.size() ? cells[i] : std::string());
  return row;
}

}  // namespace testsupport
