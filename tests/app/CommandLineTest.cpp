// Runs the march-fire binary the way a player or CI would and reads what it prints.
#include "support/BinaryRun.h"
#include "support/TempFolder.h"

#include "engine/log/Logger.h"
#include "engine/storage/KeyValueStore.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace {

using RunResult = testsupport::BinaryRun;

// Runs the built program through a shell command line and hands back its exit code and printed
// text, which the tests then check. The install and signal tests build their own commands, because
// they run another copy of the game or wrap it in a script. 2>&1 folds the error stream into the
// captured text, so a message is found whichever stream carried it. The arguments are pasted in
// unquoted, so a path with a space would split in two.
RunResult RunBinary(const std::string& arguments) {
  return testsupport::RunCommandLine(std::string(MF_BINARY) + " " + arguments + " 2>&1");
}

TEST(CommandLineTest, DemoIsDeterministicForASeed) {
  const testsupport::TempFolder temp("mf-app-demo");
  const std::string dir = temp.Create().string();
  // The whole output is parsed as JSON below, so --quiet has to keep log lines out of it. At 60
  // frames a second 600 frames are 10 s, and 60 marchers at one per 0.05 s are out after about 3
  // s, which leaves the first ones time to finish the lane.
  const std::string common = "--quiet --data-dir " + dir + " demo --frames 600 --marchers 60 --summary -";
  const RunResult first = RunBinary(common + " --seed 4");
  const RunResult second = RunBinary(common + " --seed 4");
  const RunResult other = RunBinary(common + " --seed 5");
  ASSERT_EQ(first.exitCode, 0) << first.out;
  ASSERT_EQ(other.exitCode, 0) << other.out;
  // The raw text is compared, so a change in field order or number format fails too. The runs
  // share one data folder, so anything the first run saved there must not alter the second.
  EXPECT_EQ(first.out, second.out);

  const auto a = nlohmann::json::parse(first.out);
  const auto c = nlohmann::json::parse(other.out);
  EXPECT_EQ(a["frames"], 600);
  EXPECT_EQ(a["spawned"], 60) << "one marcher every 0.05 s until all 60 are out";
  EXPECT_GT(a["despawned"].get<int>(), 0) << "the first marchers reached the end of the lane";
  EXPECT_EQ(a["spawned"].get<int>(), a["despawned"].get<int>() + a["active"].get<int>());
  EXPECT_NE(a["checksum"], c["checksum"]) << "another seed, another run";
}

TEST(CommandLineTest, SummaryGoesToAFileAndLogsGoToTheConsole) {
  const testsupport::TempFolder temp("mf-app-summary");
  const std::string dir = temp.Create().string();
  const std::string file = dir + "/summary.json";
  // --quiet is left out on purpose here: the test looks for a log line in the console output while
  // the summary goes to the file.
  const RunResult run = RunBinary("--data-dir " + dir + " demo --frames 10 --marchers 2 --summary " + file);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("Engine demo done"), std::string::npos) << run.out;
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(std::filesystem::file_size(file) > 0, true);
}

TEST(CommandLineTest, BadArgumentsFailWithAMessage) {
  struct Case {
    const char* arguments;
    const char* message;
  };
  // 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit value. One more, or -1, must be
  // refused and not wrap round to some other seed, and 3x must not pass as 3.
  const Case cases[] = {
      {"demo --frames 0", "--frames"},
      {"demo --frames lots", "--frames"},
      {"fly", "fly"},
      {"demo --summary /nonexistent-folder/x.json --frames 1 --quiet", "Cannot write the summary"},
      {"run --headless --levels -1", "not in range 0 to 1000000000"},
      {"run --headless --seed -1", "is not a whole number from 0 to 18446744073709551615"},
      {"run --headless --seed 18446744073709551616", "is not a whole number from 0 to 18446744073709551615"},
      {"run --headless --seed 3x", "is not a whole number"},
      {"run --headless --levels 1 --events /nonexistent-folder/events.jsonl", "Cannot write the events"},
      {"run --headless --levels 1 --summary /nonexistent-folder/s.jsonl", "Cannot write the summary"},
      {"--content /nonexistent-content run --headless --levels 1", "/nonexistent-content is not a readable content folder"},
      {"--content /tmp run --headless --levels 1", "Pass --content DIR"},
  };
  for (const Case& c : cases) {
    const RunResult run = RunBinary(c.arguments);
    EXPECT_NE(run.exitCode, 0) << c.arguments;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.arguments << "\n" << run.out;
  }
}

// A build or an install anywhere finds the game's content without flags.
TEST(CommandLineTest, AnInstalledGameFindsItsContentInItsShareFolder) {
  const testsupport::TempFolder temp("mf-app-install");
  const std::filesystem::path prefix = temp.Create() / "prefix";
  // Two steps up from the binary is the root of the build tree, which cmake --install needs:
  // build/app/march-fire gives build.
  const std::filesystem::path build = std::filesystem::path(MF_BINARY).parent_path().parent_path();
  const RunResult install =
      testsupport::RunCommandLine("cmake --install " + build.string() + " --prefix " + prefix.string() + " 2>&1");
  ASSERT_EQ(install.exitCode, 0) << install.out;
  ASSERT_TRUE(std::filesystem::exists(prefix / "share/march-fire/content/tables/levels.csv"));
  const RunResult run = testsupport::RunCommandLine((prefix / "bin/march-fire").string() + " --verbose --data-dir " +
                                                    (temp.Path() / "data").string() +
                                                    " run --headless --max-frames 5 2>&1");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  // The path under the prefix is required, so a game that fell back on the content of the source
  // or build tree would fail here. The line is looked up in the log, hence --verbose above.
  EXPECT_NE(run.out.find("Content folder: " + (prefix / "share/march-fire/content").string()), std::string::npos)
      << run.out;
}

// --levels 0 plays until the game is stopped; SIGTERM stops it through the
// quit path, so the progress and the analytics totals are saved.
TEST(CommandLineTest, AQuitSignalEndsAnEndlessRunAndSavesOnTheWayOut) {
  const testsupport::TempFolder temp("mf-app-signal");
  const std::filesystem::path data = temp.Create() / "data";
  // The file doubles as the ready sign: the script waits until it is non-empty, for at most 1200
  // tries of 0.25 s, or 300 s, and then sends the signal.
  const std::filesystem::path summary = temp.Path() / "summary.jsonl";
  // The signal goes in once the first level has ended, so the game is surely in its loop: a fixed delay
  // raced a slow start on a loaded machine and killed the game before its handler was up.
  const std::string command = "sh -c '" + std::string(MF_BINARY) + " --quiet --data-dir " + data.string() +
                              " run --headless --autoplay --levels 0 --summary " + summary.string() +
                              " 2>&1 & game=$!; tries=0; while [ ! -s " + summary.string() +
                              " ] && [ $tries -lt 1200 ]; do sleep 0.25; tries=$((tries + 1)); done;"
                              " kill -TERM $game; wait $game'";
  const RunResult run = testsupport::RunCommandLine(command);
  // The script ends with wait, so its exit code is the game's. A shell also reports 143 for a
  // process that SIGTERM killed outright, so this number alone does not prove an orderly quit; the
  // message and the saved keys do.
  EXPECT_EQ(run.exitCode, 128 + 15) << run.out;
  EXPECT_NE(run.out.find("stopped by signal 15"), std::string::npos) << run.out;
  engine::LoggerOptions quiet;
  quiet.console = false;
  engine::Logger log(quiet);
  auto store = engine::KeyValueStore::OpenFile(data / "store.db", log);
  EXPECT_TRUE(store->HasKey("MarchFireUserData"));
  EXPECT_GT(store->GetFloat("total_time"), 0.0f) << "the play time is counted when the game quits";
  EXPECT_TRUE(store->HasKey("PocketSalvoAnalytics")) << "the analytics counts are kept at quit";
}

}  // namespace
