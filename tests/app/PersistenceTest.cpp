// A player's progress across launches of the real binary in one data folder:
// what is saved is what the next launch plays with, once-per-install events
// stay once, a damaged save is set aside, and a killed process never leaves a
// broken store behind.
#include "engine/log/Logger.h"
#include "engine/storage/KeyValueStore.h"
#include "support/BinaryRun.h"
#include "support/LevelContent.h"
#include "support/SavedGame.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

// Launches the real game several times on one data folder and reads the store, the events file and
// the summary afterwards to see what carried over. Most tests build a small level table, run it
// with PlayIn and compare what SavedRecord or StoredText finds; WriteRecord changes the save
// between two launches, while no game is running. The kill test starts its process through
// RunAndKill instead, because it needs the process id. posix_spawn hands this environment to the
// child, and the declaration has to stay outside the unnamed namespace to refer to the C library's
// variable.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using testsupport::BinaryRun;
using testsupport::LevelContent;
using testsupport::Row;
using testsupport::StoredText;
using testsupport::SavedRecord;

// The player record is one JSON text stored under this key, so it has to match the key the game
// uses.
constexpr const char* kRecordKey = "MarchFireUserData";

engine::LoggerOptions Silent() {
  engine::LoggerOptions options;
  options.console = false;
  return options;
}

// Replaces the whole record, so callers pass a complete one read back from the store, not just the
// changed fields. A failed assertion leaves only this helper; the calling test carries on.
void WriteRecord(const std::string& dataFolder, const nlohmann::json& record) {
  engine::Logger log(Silent());
  auto store = engine::KeyValueStore::OpenFile(fs::path(dataFolder) / "store.db", log);
  store->SetString(kRecordKey, record.dump());
  ASSERT_TRUE(store->Save());
}

// Event names and their accumulated counts from an --events file.
std::vector<std::pair<std::string, std::string>> Events(const fs::path& file) {
  // Pairs stay in file order, which lastCount relies on. A count is kept as dumped JSON, so the
  // string 1 is held with its quotes, and an event without a count gets an empty text.
  std::vector<std::pair<std::string, std::string>> events;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    const auto event = nlohmann::json::parse(line);
    std::string count;
    if (event["params"].contains("accumulated_count")) count = event["params"]["accumulated_count"].dump();
    events.emplace_back(event["name"].get<std::string>(), count);
  }
  return events;
}

size_t CountNamed(const std::vector<std::pair<std::string, std::string>>& events, const std::string& name) {
  size_t count = 0;
  for (const auto& event : events) count += event.first == name ? 1 : 0;
  return count;
}

LevelContent ThreeShortLevels() {
  return LevelContent({Row(1, "Normal", 40, {"Start", "", "Gate:0.5;Add-Blue-5;Add-Blue-5", "", "End"}),
                       Row(2, "Normal", 50, {"Start", "", "", "", "End"}),
                       Row(3, "Normal", 60, {"Start", "", "", "", "End"})});
}

TEST(PersistenceTest, ASecondLaunchContinuesWithTheCoinsUpgradesWeaponsAndSettingsKept) {
  LevelContent content = ThreeShortLevels();
  const std::string data = content.DataFolder("player");
  BinaryRun run;
  const auto first = content.PlayIn(data, 1, "", &run);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(first[0]["result"], "win");
  nlohmann::json record = SavedRecord(data);
  ASSERT_TRUE(record.is_object()) << "the first launch wrote no player record";
  // LevelMap holds the level to play next: a new player starts at 1, so one win saves 2.
  EXPECT_EQ(record["LevelMap"], 2);
  EXPECT_EQ(record["Coins"], first[0]["coins"]) << "the level's reward is in the saved balance";

  // Between launches the player bought upgrades, a weapon and turned sound off.
  record["LevelNumberStartChar"] = 3;
  record["LevelAddDamage"] = 2;
  record["unlockedItem"] = {"G01", "G02"};
  record["currentGunID"] = "G02";
  record["IsSoundActive"] = false;
  // The edits went into the record just read, so the level and the coins of the first launch are
  // written back with them.
  WriteRecord(data, record);

  const auto second = content.PlayIn(data, 1, "", &run);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0]["level"], 2) << "the second launch plays the next level";
  EXPECT_EQ(second[0]["row"], 2);
  // Only the direction is checked, so retuning the upgrade table does not break the test.
  EXPECT_GT(second[0]["crowd_start"].get<int>(), first[0]["crowd_start"].get<int>())
      << "the start-crowd upgrade bought between launches";

  const nlohmann::json after = SavedRecord(data);
  EXPECT_EQ(after["LevelMap"], 3);
  // The upgrades were written straight into the record and cost nothing, so the balance is exactly
  // the two rewards. A coin spent or paid twice in either launch would show here.
  EXPECT_EQ(after["Coins"].get<int>(), first[0]["coins"].get<int>() + second[0]["coins"].get<int>());
  EXPECT_EQ(after["LevelNumberStartChar"], 3);
  EXPECT_EQ(after["LevelAddDamage"], 2);
  EXPECT_EQ(after["unlockedItem"], nlohmann::json({"G01", "G02"}));
  EXPECT_EQ(after["currentGunID"], "G02");
  EXPECT_EQ(after["IsSoundActive"], false);
  EXPECT_EQ(after["sessionData"]["AppOpenCount"], 2) << "each launch counts one session";
}

TEST(PersistenceTest, OncePerInstallEventsAndTheAnalyticsCountsCarryOverLaunches) {
  LevelContent content = ThreeShortLevels();
  const std::string data = content.DataFolder("player");
  testsupport::TempFolder files("mf-persist-events");
  files.Create();
  BinaryRun run;
  std::vector<std::vector<std::pair<std::string, std::string>>> launches;
  for (int launch = 0; launch < 2; ++launch) {
    // A file for each launch keeps the events apart, so a count can be tied to the launch that
    // sent it.
    const fs::path events = files.Path() / ("events-" + std::to_string(launch) + ".jsonl");
    content.PlayIn(data, 1, "--events " + events.string(), &run);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    launches.push_back(Events(events));
  }
  for (const char* once : {"fn_ap", "fn_ap_result"}) {
    // The sum is taken over both launches: two would mean the install was forgotten, zero that the
    // event was never sent.
    EXPECT_EQ(CountNamed(launches[0], once) + CountNamed(launches[1], once), 1u) << once << " is once per install";
  }
  // The counts the hub keeps go on from where the last launch left them.
  auto lastCount = [](const std::vector<std::pair<std::string, std::string>>& events, const std::string& name) {
    // Each match overwrites the one before, so the last event of that name decides. With no match
    // the text stays empty and the comparisons below fail.
    std::string count;
    for (const auto& event : events) {
      if (event.first == name) count = event.second;
    }
    return count;
  };
  EXPECT_EQ(lastCount(launches[0], "game_start"), "\"1\"");
  // Each launch plays one level, so a counter that restarted would give 1 again instead of 2.
  EXPECT_EQ(lastCount(launches[1], "game_start"), "\"2\"");
}

TEST(PersistenceTest, AnABTestAssignmentStaysForTheInstall) {
  LevelContent content = ThreeShortLevels();
  const std::string data = content.DataFolder("player");
  testsupport::TempFolder files("mf-persist-ab");
  files.Create();
  const fs::path remote = files.Path() / "remote.json";
  {
    // The test list is JSON text inside a JSON string; dump() below escapes its quotes. With
    // percentUser at 100 the player is certain to be in the test, so the result does not hang on a
    // random draw.
    const std::string list =
        R"({"listABTest":[{"abName":"weapon","listOptName":["a","b","c"],"listOptData":["1","2","3"],)"
        R"("percentUser":100,"state":"RUN","include":"all","exclude":""}]})";
    std::ofstream(remote) << nlohmann::json({{"listABTest", list}}).dump();
  }
  BinaryRun run;
  size_t assignments = 0;
  std::string assigned;
  for (int launch = 0; launch < 3; ++launch) {
    const fs::path events = files.Path() / ("events-" + std::to_string(launch) + ".jsonl");
    content.PlayIn(data, 1, "--remote-config " + remote.string() + " --events " + events.string(), &run);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // rfind with position 0 matches only at the start of the name, so this counts the events named
    // after the test, whichever option was drawn.
    for (const auto& event : Events(events)) assignments += event.first.rfind("weapon_", 0) == 0 ? 1 : 0;
    const std::string stored = StoredText(data, "ABTEST_CURRENT");
    // The first stored assignment becomes the reference for later launches. If none were ever
    // stored, no comparison would run, which is why the check after the loop is needed.
    if (assigned.empty()) {
      assigned = stored;
    } else {
      EXPECT_EQ(stored, assigned) << "launch " << launch << " kept the assignment";
    }
  }
  EXPECT_FALSE(assigned.empty()) << "a new player in a test for 100 % of players is assigned";
  EXPECT_EQ(assignments, 1u) << "the assignment is reported once for the install";
}

TEST(PersistenceTest, ADamagedStoreIsSetAsideReportedAndTheGameStartsFresh) {
  LevelContent content = ThreeShortLevels();
  const std::string data = content.DataFolder("player");
  // The game has not run yet, so the test makes the folder itself before planting the damaged
  // file.
  fs::create_directories(data);
  std::ofstream(fs::path(data) / "store.db") << "this is not a database, it is a shopping list";
  BinaryRun run;
  const auto levels = content.PlayIn(data, 1, "", &run);  // quiet: the notice is no log line
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0]["level"], 1) << "defaults: a new player";
  EXPECT_TRUE(fs::exists(fs::path(data) / "store.db.corrupt-1")) << "the damaged file is kept, never overwritten";
  EXPECT_NE(run.out.find("store.db.corrupt-1"), std::string::npos) << "the player is told where it went:\n" << run.out;
  std::ifstream kept(fs::path(data) / "store.db.corrupt-1");
  std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  // An exact match shows that the old file was moved as it was, not rewritten or cut short.
  EXPECT_EQ(text, "this is not a database, it is a shopping list");
  EXPECT_EQ(SavedRecord(data)["LevelMap"], 2) << "the new store works";
}

TEST(PersistenceTest, FreshSetsTheSavedGameAsideAndStartsANewOne) {
  LevelContent content = ThreeShortLevels();
  const std::string data = content.DataFolder("player");
  BinaryRun run;
  content.PlayIn(data, 2, "", &run);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_EQ(SavedRecord(data)["LevelMap"], 3);
  // Built by hand so that --fresh stands before the run command, next to the other general
  // options.
  const std::string command = std::string(MF_BINARY) + " --quiet --fresh --content " + content.Content() +
                              " --data-dir " + data + " run --headless --autoplay --levels 1 --summary - 2>&1";
  run = testsupport::RunCommandLine(command);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  // The comma belongs to the search: without it, level 10 or 12 would match as well.
  EXPECT_NE(run.out.find("\"level\":1,"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("store.db.before-fresh-1"), std::string::npos) << run.out;
  EXPECT_EQ(SavedRecord(data)["LevelMap"], 2);
  engine::Logger log(Silent());
  // Opening the set-aside file as a store shows that it is still a working save, not merely a file
  // with the right name.
  auto kept = engine::KeyValueStore::OpenFile(fs::path(data) / "store.db.before-fresh-1", log);
  EXPECT_EQ(nlohmann::json::parse(kept->GetString(kRecordKey))["LevelMap"], 3) << "the old game is still there";
}

// Starts the game on `data`, kills it with SIGKILL after `delay` and returns
// the coins of the levels it reported finished (their reward in the balance).
int RunAndKill(const std::string& content, const std::string& data, const fs::path& summary,
               std::chrono::milliseconds delay) {
  // --levels 0 never ends by itself, so the kill is what stops the game. --bot-spend none keeps
  // the bot from buying, so the saved balance can be held against the rewards reported.
  const std::vector<std::string> arguments = {MF_BINARY, "--quiet", "--content", content, "--data-dir", data,
                                              "run", "--headless", "--autoplay", "--levels", "0",
                                              "--bot-spend", "none", "--summary", summary.string()};
  std::vector<char*> argv;
  // The pointers lead into the strings of arguments, so that vector must stay alive and unchanged
  // until posix_spawn returns. The null pushed after them marks the end of the list.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // The game is started without a shell, so the process id is its own. Through a shell, SIGKILL
  // could end only the shell and leave the game running on the same data folder.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, MF_BINARY, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, with 0 for success. Returning 0 coins leaves the
  // caller's total as it was.
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << MF_BINARY;
    return 0;
  }
  std::this_thread::sleep_for(delay);
  kill(child, SIGKILL);
  int status = 0;
  // Waits until the process is really gone, so that neither the next launch nor the test opens the
  // store beside a game that is still dying, and so that no zombie is left.
  waitpid(child, &status, 0);
  int coins = 0;
  std::ifstream in(summary);
  for (std::string line; std::getline(in, line);) {
    // A line cut by the kill is not a finished level.
    if (line.empty() || line.back() != '}') continue;
    coins += nlohmann::json::parse(line)["coins"].get<int>();
  }
  return coins;
}

TEST(PersistenceTest, KillingTheGameAtAnyMomentNeverBreaksTheStoreNorLosesAFinishedLevel) {
  LevelContent content = ThreeShortLevels();
  const std::string data = content.DataFolder("player");
  testsupport::TempFolder files("mf-persist-kill");
  files.Create();
  // The fixed seed repeats the same delays, though where each kill lands still depends on the
  // speed of the machine. Delays average about 2 s, so thirty of them take about a minute.
  std::mt19937 random(20270102);
  std::uniform_int_distribution<int> delayMs(150, 4000);
  int levelsPassed = 0;
  int coinsPaid = 0;
  for (int kill = 0; kill < 30; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    // The data folder is shared by all thirty launches, so the rewards add up; each launch has its
    // own summary file, so no level is counted twice.
    coinsPaid += RunAndKill(content.Content(), data, files.Path() / ("summary-" + std::to_string(kill)),
                            std::chrono::milliseconds(delayMs(random)));
    // The game renames a damaged store when it next starts, so such a name here means that an
    // earlier kill broke it.
    for (const auto& entry : fs::directory_iterator(data)) {
      EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos) << entry.path();
    }
    const nlohmann::json record = SavedRecord(data);
    if (record.is_null()) continue;  // killed before the first save
    // At most the level being played is lost: nothing saved goes backwards,
    // and every level reported finished is paid in the saved balance.
    EXPECT_GE(record["RealLevelMap"].get<int>(), levelsPassed);
    // The balance may be higher than the total, since a kill can land after a reward is saved but
    // before its summary line is complete. It must not be lower, so the game has to save a level
    // before it reports it.
    EXPECT_GE(record["Coins"].get<int>(), coinsPaid);
    levelsPassed = record["RealLevelMap"].get<int>();
  }
  // Guards against an empty pass: if every launch died before its first save, the loop would have
  // skipped all its comparisons of progress.
  EXPECT_GT(levelsPassed, 1) << "some levels were finished and kept between the kills";
  EXPECT_GT(coinsPaid, 0);
}

TEST(PersistenceTest, RemoteLevelFlagsPlayTheBonusAndBossRows) {
  LevelContent content({Row(1, "Normal", 40, {"Start", "", "", "", "End"}),
                        Row(2, "Bonus", 50, {"Start", "", "", "", "End"}),
                        Row(3, "Boss", 60, {"Start", "", "", "", "End"}),
                        Row(4, "Normal", 70, {"Start", "", "", "", "End"})});
  testsupport::TempFolder files("mf-persist-flags");
  files.Create();
  const fs::path on = files.Path() / "flags-on.json";
  std::ofstream(on) << R"({"enableBonusLevel": true, "enableBossLevel": true})";
  BinaryRun run;
  // The two runs use separate data folders, so the second one begins as a new player and not where
  // the first one stopped.
  const auto withFlags = content.PlayIn(content.DataFolder("on"), 3, "--remote-config " + on.string(), &run);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_EQ(withFlags.size(), 3u);
  EXPECT_EQ(withFlags[1]["type"], "Bonus");
  EXPECT_EQ(withFlags[2]["type"], "Boss");

  const fs::path off = files.Path() / "flags-off.json";
  std::ofstream(off) << R"({"enableBonusLevel": false, "enableBossLevel": false})";
  const auto without = content.PlayIn(content.DataFolder("off"), 2, "--remote-config " + off.string(), &run);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_EQ(without.size(), 2u);
  // Two levels are played: row 1, then row 4, because the bonus row 2 and the boss row 3 are
  // passed over.
  EXPECT_EQ(without[1]["row"], 4) << "without the flags both rows are skipped";
}

}  // namespace
