// Runs the march-fire binary the way a player or CI would and reads what it prints.
#include "support/BinaryRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace {

using RunResult = testsupport::BinaryRun;

// stderr is folded into stdout, so the captured text holds error messages and logs as well as the
// summary.
RunResult RunBinary(const std::string& arguments) {
  return testsupport::RunCommandLine(std::string(MF_BINARY) + " " + arguments + " 2>&1");
}

TEST(CommandLineTest, DemoIsDeterministicForASeed) {
  const testsupport::TempFolder temp("mf-app-demo");
  const std::string dir = temp.Create().string();
  // "--summary -" prints the summary to the console, and --quiet keeps log lines out of it, since
  // the whole output is parsed as one JSON object below.
  const std::string common = "--quiet --data-dir " + dir + " demo --frames 600 --marchers 60 --summary -";
  const RunResult first = RunBinary(common + " --seed 4");
  const RunResult second = RunBinary(common + " --seed 4");
  const RunResult other = RunBinary(common + " --seed 5");
  ASSERT_EQ(first.exitCode, 0) << first.out;
  ASSERT_EQ(other.exitCode, 0) << other.out;
  EXPECT_EQ(first.out, second.out);

  const auto a = nlohmann::json::parse(first.out);
  const auto c = nlohmann::json::parse(other.out);
  EXPECT_EQ(a["frames"], 600);
  EXPECT_EQ(a["spawned"], 60) << "one marcher every 0.05 s until all 60 are out";
  EXPECT_GT(a["despawned"].get<int>(), 0) << "the first marchers reached the end of the lane";
  // Marchers are conserved: a spawned one has either despawned or is still active, whatever the
  // split when the run stops.
  EXPECT_EQ(a["spawned"].get<int>(), a["despawned"].get<int>() + a["active"].get<int>());
  EXPECT_NE(a["checksum"], c["checksum"]) << "another seed, another run";
}

TEST(CommandLineTest, SummaryGoesToAFileAndLogsGoToTheConsole) {
  const testsupport::TempFolder temp("mf-app-summary");
  const std::string dir = temp.Create().string();
  const std::string file = dir + "/summary.json";
  // Runs without --quiet, because a log line is what the console output is searched for.
  const RunResult run = RunBinary("--data-dir " + dir + " demo --frames 10 --marchers 2 --summary " + file);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("Engine demo done"), std::string::npos) << run.out;
  // A fatal check, because file_size throws when the file is missing.
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(std::filesystem::file_size(file) > 0, true);
}

TEST(CommandLineTest, BadArgumentsFailWithAMessage) {
  struct Case {
    const char* arguments;
    const char* message;
  };
  const Case cases[] = {
      {"demo --frames 0", "--frames"},
      {"demo --frames lots", "--frames"},
      {"fly", "fly"},
      {"demo --summary /nonexistent-folder/x.json --frames 1 --quiet", "Cannot write the summary"},
  };
  // A non-zero exit is not enough: the output must also mention the offending argument or the
  // failed write, so a failure for another reason does not count. The last case has valid options
  // but points into a folder that does not exist, so the summary file cannot be created.
  for (const Case& c : cases) {
    const RunResult run = RunBinary(c.arguments);
    EXPECT_NE(run.exitCode, 0) << c.arguments;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.arguments << "\n" << run.out;
  }
}

}  // namespace
