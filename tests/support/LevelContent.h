#pragma once

// A content folder that is the shipped one except for the level table, and
// the real binary playing it headless with the bot.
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

inline std::filesystem::path ShippedContent() {
  const char* dir = std::getenv("MF_CONTENT_DIR");
  return dir != nullptr ? std::filesystem::path(dir) : std::filesystem::path("content");
}

// A content folder that is the shipped one except for the level table, which
// holds only the given rows (two header lines first, as the table wants).
class LevelContent {
 public:
  explicit LevelContent(const std::vector<std::string>& rows) : temp("mf-game-run") {
    const std::filesystem::path root = temp.Create() / "content";
    std::filesystem::create_directories(root / "tables");
    for (const auto& entry : std::filesystem::directory_iterator(ShippedContent())) {
      if (entry.path().filename() != "tables") std::filesystem::create_directory_symlink(entry.path(), root / entry.path().filename());
    }
    for (const auto& entry : std::filesystem::directory_iterator(ShippedContent() / "tables")) {
      if (entry.path().filename() != "levels.csv") std::filesystem::create_symlink(entry.path(), root / "tables" / entry.path().filename());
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
inline std::string Row(int level, const std::string& type, int coins, const std::vector<std::string>& cells) {
  std::string row = std::to_string(level) + ",False," + type + ",1,G01," + std::to_string(coins);
  for (size_t i = 0; i < 30; ++i) row += "," + (i < cells.size() ? cells[i] : std::string());
  return row;
}

}  // namespace testsupport
