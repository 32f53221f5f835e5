/*
 * Tests a key-value store kept in an SQLite file: typed values, explicit saves, and what opening
 * does with a file that is damaged, foreign, empty, read-only or out of reach. The usual pattern
 * is to change and save a store inside a block, let it close there, and open a second one on the
 * same path, so that the later reads see only what reached the disk. Raw SQLite connections
 * prepare or inspect the file behind the store's back. Problems are observed through the captured
 * log and through the notice callback given when a store is opened.
 */
#include "engine/core/World.h"
#include "engine/log/LogCapture.h"
#include "engine/log/Logger.h"
#include "engine/storage/KeyValueStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/QuietLogger.h"
#include "support/TempFolder.h"

namespace engine {
namespace {

LoggerOptions Quiet() { return testsupport::QuietLoggerOptions(); }

// Runs raw SQL on a database file, creating it (and its folder) if need be.
void ExecSql(const std::filesystem::path& file, const char* sql) {
  // SQLite creates a missing database file but not a missing folder.
  std::filesystem::create_directories(file.parent_path());
  sqlite3* database = nullptr;
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_EQ(sqlite3_open(file.c_str(), &database), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(database, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  // SQLite allocates the message, so it must be freed with sqlite3_free, which accepts the null
  // left by a successful run.
  sqlite3_free(message);
  sqlite3_close(database);
}

// Gives each test its own temporary folder, and a log whose records it can search. Members are
// built in declaration order, which matters for the two references among them.
class KeyValueStoreTest : public testing::Test {
 protected:
  testsupport::TempFolder temp{"mf-kv"};
  // Refers into temp, so it has to be declared after it.
  const std::filesystem::path& folder = temp.Path();

  // The fixture does not create the "data" folder. Opening a store has to do that, unless a test
  // has prepared the place first.
  std::filesystem::path File() const { return folder / "data" / "prefs.db"; }
  // Each call opens a separate store on the same path, so two of them can be alive at once, one
  // looking at what the other has saved.
  std::unique_ptr<KeyValueStore> Open() { return KeyValueStore::OpenFile(File(), log); }

  // Runs raw SQL on the store's file from a second connection.
  void ExecOnFile(const char* sql) {
    // Opens the file directly and, unlike ExecSql, expects its folder to exist already.
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &database), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(database, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(database);
  }

  Logger log{Quiet()};
  // A reference obtained from log, which therefore has to be declared first.
  LogCapture& capture = log.AddCapture();
};

TEST_F(KeyValueStoreTest, ValuesOfEveryTypeSurviveAReopen) {
  // Zero is also what GetInt gives for a missing key, so the reads below pass 7 as fallback, which
  // is none of these values.
  const std::vector<std::pair<std::string, int32_t>> ints = {{"zero", 0},
                                                             {"negative", -1},
                                                             {"min", std::numeric_limits<int32_t>::min()},
                                                             {"max", std::numeric_limits<int32_t>::max()}};
  // The edges of the float range: the smallest denormal, the largest finite value, infinity and a
  // negative zero. NaN is checked apart, as it never equals itself.
  const std::vector<std::pair<std::string, float>> floats = {
      {"fifth", 0.2f},
      {"negativeZero", -0.0f},
      {"tiny", std::numeric_limits<float>::denorm_min()},
      {"huge", std::numeric_limits<float>::max()},
      {"infinite", std::numeric_limits<float>::infinity()}};
  // The explicit length 3 keeps the NUL and the "b" after it. Built from the bare literal, the
  // string would end after "a".
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"empty", ""},
      {"json", "{\"Coins\": 12, \"name\": \"it's\"}"},
      {"utf8", "Soldat \xC3\xA9lite \xE2\x98\x85"},
      {"withNul", std::string("a\0b", 3)},
      {"large", std::string(300000, 'x')}};
  // Keys are data too: quotes and SQL must be stored as typed.
  const std::vector<std::string> oddKeys = {"", "it's", "a\"b", "k'); DROP TABLE kv; --", "cl\xC3\xA9"};
  {
    // The block closes this store before the next one opens, so the values below are read from the
    // file and not from memory.
    auto store = Open();
    ASSERT_TRUE(store->IsPersistent());
    for (const auto& [key, value] : ints) store->SetInt(key, value);
    // All types share one set of keys, and setting another type replaces a value. The "f." and
    // "s." prefixes keep the groups from overwriting each other.
    for (const auto& [key, value] : floats) store->SetFloat("f." + key, value);
    for (const auto& [key, value] : strings) store->SetString("s." + key, value);
    // The values run from 100 to 104, so two odd keys confused with each other, or one that was
    // lost and reads as 0, would show.
    for (std::size_t i = 0; i < oddKeys.size(); ++i) store->SetInt(oddKeys[i], static_cast<int32_t>(i + 100));
    store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(store->Save());
  }
  auto store = Open();
  for (const auto& [key, value] : ints) EXPECT_EQ(store->GetInt(key, 7), value) << key;
  for (const auto& [key, value] : floats) {
    const float read = store->GetFloat("f." + key, 7.0f);
    EXPECT_EQ(read, value) << key;
    // -0.0f compares equal to 0.0f, so the sign needs a check of its own.
    EXPECT_EQ(std::signbit(read), std::signbit(value)) << key;
  }
  for (const auto& [key, value] : strings) EXPECT_EQ(store->GetString("s." + key, "fallback"), value) << key;
  for (std::size_t i = 0; i < oddKeys.size(); ++i) {
    EXPECT_EQ(store->GetInt(oddKeys[i]), static_cast<int32_t>(i + 100)) << oddKeys[i];
  }
  EXPECT_TRUE(std::isnan(store->GetFloat("nan")));
  EXPECT_FALSE(capture.Contains(Severity::Error, ""));
}

// Reads see pending changes at once, but closing a store does not save them. The second store must
// find the state of the last Save.
TEST_F(KeyValueStoreTest, ChangesAreVisibleAtOnceButOnlySavedOnesSurvive) {
  {
    auto store = Open();
    store->SetInt("Coins", 10);
    store->SetString("Gun", "G03");
    EXPECT_EQ(store->GetInt("Coins"), 10);
    ASSERT_TRUE(store->Save());

    store->SetInt("Coins", 99);
    store->SetInt("Unsaved", 1);
    // The deletion is pending like any other change: without a Save, "G03" is back after
    // reopening.
    store->DeleteKey("Gun");
    EXPECT_EQ(store->GetInt("Coins"), 99);
    EXPECT_TRUE(store->HasKey("Unsaved"));
    EXPECT_FALSE(store->HasKey("Gun"));
  }
  auto store = Open();
  EXPECT_EQ(store->GetInt("Coins"), 10);
  EXPECT_FALSE(store->HasKey("Unsaved"));
  EXPECT_EQ(store->GetString("Gun"), "G03");
}

TEST_F(KeyValueStoreTest, ReadingAsAnotherTypeGivesTheFallback) {
  auto store = KeyValueStore::OpenInMemory(log);
  store->SetInt("int", 5);
  store->SetFloat("float", 1.5f);
  store->SetString("string", "7");

  EXPECT_EQ(store->GetInt("int", -1), 5);
  // Nothing is converted, even where it could be: the int 5 is not read as 5.0, nor the string "7"
  // further down as 7.
  EXPECT_EQ(store->GetFloat("int", -1.0f), -1.0f);
  EXPECT_EQ(store->GetString("int", "none"), "none");
  EXPECT_EQ(store->GetInt("float", -1), -1);
  EXPECT_EQ(store->GetFloat("float", -1.0f), 1.5f);
  EXPECT_EQ(store->GetInt("string", -1), -1);
  EXPECT_EQ(store->GetFloat("string", -1.0f), -1.0f);
  EXPECT_EQ(store->GetString("string", "none"), "7");
  EXPECT_EQ(store->GetInt("missing", 42), 42);
  // Without a fallback argument, a missing key reads as 0, 0.0f or an empty string.
  EXPECT_EQ(store->GetInt("missing"), 0);
  EXPECT_EQ(store->GetFloat("missing"), 0.0f);
  EXPECT_EQ(store->GetString("missing"), "");
  // HasKey asks only whether the key exists, whatever its type.
  for (const char* key : {"int", "float", "string"}) EXPECT_TRUE(store->HasKey(key)) << key;

  // Setting another type replaces the value, including on disk.
  store->SetString("int", "now text");
  EXPECT_EQ(store->GetInt("int", -1), -1);
  EXPECT_EQ(store->GetString("int"), "now text");
}

TEST_F(KeyValueStoreTest, TypeChangesAndDeletesArePersisted) {
  {
    auto store = Open();
    store->SetInt("a", 1);
    store->SetInt("b", 2);
    store->SetInt("c", 3);
    ASSERT_TRUE(store->Save());
    // Replaces a saved int with a float. Reading "a" as an int after reopening must give the
    // fallback, so no trace of the old value may stay in the file.
    store->SetFloat("a", 0.5f);
    store->DeleteKey("b");
    // Deleting a key that does not exist is no error, and the Save after it still succeeds.
    store->DeleteKey("never-set");
    ASSERT_TRUE(store->Save());
  }
  auto store = Open();
  EXPECT_EQ(store->GetFloat("a"), 0.5f);
  EXPECT_EQ(store->GetInt("a", -1), -1);
  EXPECT_FALSE(store->HasKey("b"));
  EXPECT_EQ(store->GetInt("c"), 3);
}

TEST_F(KeyValueStoreTest, DeleteAllClearsWhatWasSavedButKeepsLaterSets) {
  {
    auto store = Open();
    store->SetInt("old1", 1);
    store->SetString("old2", "x");
    ASSERT_TRUE(store->Save());
    // Set but not saved, so DeleteAll has to discard pending changes as well as saved rows.
    store->SetInt("dropped", 5);
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("old1"));
    EXPECT_FALSE(store->HasKey("dropped"));
    // The clearing and this set go out in the same Save. Were the clearing applied last, "new"
    // would be lost.
    store->SetInt("new", 7);
    ASSERT_TRUE(store->Save());
  }
  auto store = Open();
  EXPECT_FALSE(store->HasKey("old1"));
  EXPECT_FALSE(store->HasKey("old2"));
  EXPECT_FALSE(store->HasKey("dropped"));
  EXPECT_EQ(store->GetInt("new"), 7);
}

TEST_F(KeyValueStoreTest, FileStoreCreatesItsFolderAndUsesWal) {
  {
    auto store = Open();
    EXPECT_TRUE(store->IsPersistent());
    store->SetInt("k", 1);
    ASSERT_TRUE(store->Save());
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(File()));

  // WAL mode is recorded in the database file itself, so a plain connection opened after the store
  // has closed still reports it.
  sqlite3* database = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &database), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(database, "PRAGMA journal_mode", -1, &statement, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  // The text belongs to the statement, so it is compared before the statement is finalized.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
  sqlite3_finalize(statement);
  sqlite3_close(database);
}

TEST_F(KeyValueStoreTest, InMemoryStoreWorksButIsNotPersistent) {
  auto store = KeyValueStore::OpenInMemory(log);
  EXPECT_FALSE(store->IsPersistent());
  store->SetInt("k", 3);
  // Save succeeds here because memory was asked for. A store that only fell back to memory must
  // return false instead.
  EXPECT_TRUE(store->Save());
  EXPECT_EQ(store->GetInt("k"), 3);
  EXPECT_FALSE(KeyValueStore::OpenInMemory(log)->HasKey("k"));  // each one is its own
}

// When no file can be opened at all, the caller still gets a working store, but one that admits it
// keeps nothing.
TEST_F(KeyValueStoreTest, UnusableFileFallsBackToMemoryAndSaysWhere) {
  struct Case {
    const char* name;
    void (*prepare)(const std::filesystem::path& file);
  };
  const std::vector<Case> cases = {
      {"parent is a file",
       [](const std::filesystem::path& file) {
         // Creates only the test folder, two levels above the file. The next line then puts a
         // plain file where the "data" folder belongs, so that folder cannot be created.
         std::filesystem::create_directories(file.parent_path().parent_path());
         std::ofstream(file.parent_path()) << "not a folder";
       }},
  };
  for (const Case& c : cases) {
    // Each case starts from nothing, and prepare creates the folders it needs.
    std::filesystem::remove_all(folder);
    // Drops earlier records, so the checks below can only match what this case logs.
    capture.Clear();
    c.prepare(File());

    auto store = Open();
    ASSERT_NE(store, nullptr) << c.name;
    EXPECT_FALSE(store->IsPersistent()) << c.name;
    EXPECT_TRUE(store->IsFallback()) << c.name;
    // The log entry must carry the full path, so a reader can tell which file was unusable.
    EXPECT_TRUE(capture.Contains(Severity::Error, File().string())) << c.name;
    store->SetInt("still", 1);
    EXPECT_EQ(store->GetInt("still"), 1) << c.name;
    EXPECT_FALSE(store->Save()) << c.name << ": nothing reached disk, so the save must not claim success";
    EXPECT_TRUE(capture.Contains(Severity::Warning, "memory only")) << c.name;
  }
}

// Something else sits at the store's path. It is moved aside whole, the user is told once, and a
// fresh persistent store takes its place.
TEST_F(KeyValueStoreTest, StoresThatCannotBeUsedAsTheyAreAreSetAsideReportedAndReplaced) {
  struct Case {
    const char* name;
    const char* said;  // in the notice
    void (*prepare)(const std::filesystem::path& file);
  };
  const std::vector<Case> cases = {
      {"a folder in its place", "was a folder",
       [](const std::filesystem::path& file) {
         std::filesystem::create_directories(file);
         // Looked for again after the move, to show that the folder kept its contents.
         std::ofstream(file / "inside.txt") << "kept";
       }},
      {"another program's database", "tables this game does not write",
       [](const std::filesystem::path& file) {
         ExecSql(file, "CREATE TABLE scores (who TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1)");
       }},
      {"our table with other columns", "tables this game does not write",
       [](const std::filesystem::path& file) {
         // The table is called kv, as the store's own is, so matching the name alone is not
         // enough: the columns have to fit too.
         ExecSql(file, "CREATE TABLE kv (key TEXT PRIMARY KEY, value); INSERT INTO kv VALUES ('Coins', 5)");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder);
    c.prepare(File());
    // Has to be noted before the store opens, because afterwards a database file stands at this
    // path.
    const bool wasFolder = std::filesystem::is_directory(File());
    std::vector<std::string> notices;
    {
      // The callback fills notices by reference, so notices is declared outside the block and
      // outlives the store.
      auto store = KeyValueStore::OpenFile(File(), log, [&](const std::string& text) { notices.push_back(text); });
      EXPECT_TRUE(store->IsPersistent());
      EXPECT_FALSE(store->IsFallback());
      store->SetInt("fresh", 3);
      EXPECT_TRUE(store->Save());
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(c.said), std::string::npos) << notices[0];
    // The number is 1 in every case because the folder was wiped at the top of the loop, leaving
    // no earlier file set aside.
    EXPECT_NE(notices[0].find(File().string() + ".corrupt-1"), std::string::npos) << notices[0];
    EXPECT_TRUE(std::filesystem::exists(File().string() + ".corrupt-1")) << "set aside, never deleted";
    if (wasFolder) {
      EXPECT_TRUE(std::filesystem::exists(File().string() + ".corrupt-1/inside.txt"));
    }
    EXPECT_EQ(Open()->GetInt("fresh"), 3) << "the fresh store is a real one";
  }
}

// SQLite takes a 0-byte file for a new database without complaint. The store has to notice by
// itself that a file was there but held nothing.
TEST_F(KeyValueStoreTest, AnEmptyFileIsReportedAndStartsFresh) {
  std::filesystem::create_directories(File().parent_path());
  std::ofstream(File()).close();
  std::vector<std::string> notices;
  auto store = KeyValueStore::OpenFile(File(), log, [&](const std::string& text) { notices.push_back(text); });
  EXPECT_TRUE(store->IsPersistent());
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("empty (0 bytes)"), std::string::npos) << notices[0];
  EXPECT_TRUE(capture.Contains(Severity::Error, "empty (0 bytes)"));

  // A store that is new in the normal way says nothing.
  notices.clear();
  // With the folder gone, the next open is a first run. It must stay silent, or every new player
  // would be shown a problem.
  std::filesystem::remove_all(folder);
  KeyValueStore::OpenFile(File(), log, [&](const std::string& text) { notices.push_back(text); });
  EXPECT_TRUE(notices.empty());
}

// Opens the store as a user who may read but not write it (root may write
// anything, so a test run as root drops to "nobody" in a child process).
// Returns the child's findings, one letter each, or the reason it could not run.
std::string OpenAsReader(const std::filesystem::path& file) {
  // Created before the fork, so both processes hold its ends and the child's findings can reach
  // the parent.
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    // The group goes first: once the user id is dropped, the process may no longer change its
    // group.
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    std::string findings;
    Logger quiet(Quiet());
    int notices = 0;
    auto store = KeyValueStore::OpenFile(file, quiet, [&](const std::string& text) {
      // Counts only the notice about writing, so other texts do not affect the result.
      if (text.find("cannot be written") != std::string::npos) ++notices;
    });
    // Each check adds its letter when it holds and a dash when not, so the result also shows which
    // one failed: "romfn" means all five held, "ro-fn" that the new value was not visible.
    findings += store->GetInt("Coins") == 1250 ? "r" : "-";  // the saved value is read
    findings += store->IsReadOnly() ? "o" : "-";
    store->SetInt("Coins", 1300);
    findings += store->GetInt("Coins") == 1300 ? "m" : "-";  // and changes for this run
    // The letters are swapped round here, since the expected outcome is a failed save.
    findings += store->Save() ? "-" : "f";                   // but a save says it failed
    findings += notices == 1 ? "n" : "-";
    if (write(pipeEnds[1], findings.data(), findings.size()) < 0) _exit(3);
    // _exit ends the child at once, without running the exit handlers and static destructors it
    // inherited from the test process.
    _exit(0);
  }
  // The parent gives up its own write end. Otherwise the read below would wait forever if the
  // child ended without writing.
  close(pipeEnds[1]);
  char buffer[16] = {};
  // The findings are five bytes sent in one write, so a single read receives them together.
  const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
  close(pipeEnds[0]);
  int status = 0;
  // Collects the child, so it does not remain as a zombie, and fills in the status reported below.
  waitpid(child, &status, 0);
  // A read of 0 means the child ended before writing. The number is the raw wait status, not the
  // exit code: on Linux, _exit(2) shows as 512.
  return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : "child exited " + std::to_string(status);
}

TEST_F(KeyValueStoreTest, AStoreThatCanBeReadButNotWrittenIsReadAndReported) {
  {
    auto store = Open();
    store->SetInt("Coins", 1250);
    ASSERT_TRUE(store->Save());
  }
  // Folder and file readable by everyone, writable by their owner only.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all | std::filesystem::perms::others_read |
                                           std::filesystem::perms::others_exec);
  // Folders need the execute bit as well, or a reader could not reach the files inside them.
  std::filesystem::permissions(File().parent_path(),
                               std::filesystem::perms::owner_all | std::filesystem::perms::others_read |
                                   std::filesystem::perms::others_exec);
  // Goes through the folder rather than naming the database, so side files that SQLite may have
  // left beside it are covered too.
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(File().parent_path())) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                                   std::filesystem::perms::others_read);
  }
  // Without root the child runs as the owner of these files, so the owner's write permission has
  // to go as well for the store to be unwritable.
  if (getuid() != 0) {
    std::filesystem::permissions(File().parent_path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    std::filesystem::permissions(File(), std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
  }
  // In order: the saved value was read, the store says it is read-only, changes show in memory,
  // the save fails, and one notice was given.
  EXPECT_EQ(OpenAsReader(File()), "romfn");
  // The folder becomes writable again for the reopening below and for removing the temporary
  // folder.
  std::filesystem::permissions(File().parent_path(), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add);
  EXPECT_EQ(Open()->GetInt("Coins"), 1250) << "the saved progress was left as it was";
}

TEST_F(KeyValueStoreTest, TheWorldsStoreNoticeHearsEveryProblemOfTheStoreItOpens) {
  // A folder where the World keeps its store gives the opening something to report.
  std::filesystem::create_directories(folder / "store.db");
  std::vector<std::string> notices;
  WorldOptions options;
  options.log = Quiet();
  options.writableFolder = folder;
  options.persistentStore = true;
  options.storeNotice = [&](const std::string& text) { notices.push_back(text); };
  {
    World world(options);
    EXPECT_TRUE(world.GetStore().IsPersistent());
    // A problem reported later, through the store itself, must reach the same callback as those
    // found while opening.
    world.GetStore().ReportProblem("a record says hello");
  }
  // Opening happens in the World's constructor, so its notice comes first and the reported one
  // second.
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_NE(notices[0].find("was a folder"), std::string::npos) << notices[0];
  EXPECT_EQ(notices[1], "a record says hello");

  // An in-memory World's store passes record problems on as well.
  notices.clear();
  // The same options are used again, callback included. Only the kind of store changes.
  options.persistentStore = false;
  World memory(options);
  memory.GetStore().ReportProblem("again");
  EXPECT_EQ(notices, std::vector<std::string>{"again"});
}

// Unlike a foreign database, a damaged one may still hold readable values. The file is moved
// aside, and what can be read goes on into the new store.
TEST_F(KeyValueStoreTest, DamagedFileIsMovedAsideAndReadableKeysAreKept) {
  struct Case {
    const char* name;
    bool startFromValidStore;
    void (*damage)(const std::filesystem::path& file);
  };
  const std::vector<Case> cases = {
      {"not a database at all", false,
       [](const std::filesystem::path& file) {
         std::filesystem::create_directories(file.parent_path());
         // 8192 bytes of one letter lack the header every SQLite database begins with, so nothing
         // can be recovered from them.
         std::ofstream(file) << std::string(8192, 'z');
       }},
      {"a page in the middle overwritten", true,
       [](const std::filesystem::path& file) {
         // Opening for both reading and writing keeps the existing contents. With out alone the
         // file would be cut to nothing.
         std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
         // Starting at half the file's size leaves the header at the front intact, so the damage
         // lies among the later pages.
         stream.seekp(static_cast<std::streamoff>(std::filesystem::file_size(file) / 2));
         stream << std::string(8192, '\x5a');
       }},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(folder);
    capture.Clear();
    if (c.startFromValidStore) {
      auto store = Open();
      // 2000 entries spread over many pages, so overwriting 8192 bytes in the middle can spare
      // some of them.
      for (int i = 0; i < 2000; ++i) store->SetString("key" + std::to_string(i), "value " + std::to_string(i));
      ASSERT_TRUE(store->Save());
    }
    c.damage(File());

    auto store = Open();
    EXPECT_TRUE(store->IsPersistent()) << c.name;
    EXPECT_TRUE(capture.Contains(Severity::Error, "damaged")) << c.name;
    std::filesystem::path aside = File();
    // Appends to the file name itself, giving "prefs.db.corrupt-1". The / operator would make it a
    // name inside a folder.
    aside += ".corrupt-1";
    EXPECT_TRUE(std::filesystem::exists(aside)) << c.name << ": the damaged file is kept for inspection";
    for (int i = 0; i < 2000; ++i) {
      const std::string key = "key" + std::to_string(i);
      // Which keys survive depends on where the damage fell, so their number is not checked. A key
      // that is present, though, must have its exact value.
      if (store->HasKey(key)) {
        EXPECT_EQ(store->GetString(key), "value " + std::to_string(i)) << c.name;
      }
    }
    store->SetInt("after", 7);
    EXPECT_TRUE(store->Save()) << c.name;
    // Closes the store first, so the next one reads "after" from the file.
    store.reset();
    EXPECT_EQ(Open()->GetInt("after"), 7) << c.name << ": later runs save again";
  }
}

// A save is all or nothing. When one key is refused, the file keeps its old state and every change
// stays pending for another Save.
TEST_F(KeyValueStoreTest, FailedSaveWritesNothingAndKeepsChangesForTheNextTry) {
  {
    auto store = Open();
    store->SetInt("before", 1);
    ASSERT_TRUE(store->Save());
  }
  // A trigger on the stored table refuses one key, so the save fails midway.
  ExecOnFile(
      "CREATE TRIGGER refuse BEFORE INSERT ON kv WHEN NEW.key = 'poison'"
      " BEGIN SELECT RAISE(ABORT, 'poison refused'); END;");
  {
    auto store = Open();
    store->SetInt("aaa", 1);  // sorted before the refused key
    store->SetInt("poison", 2);
    store->SetInt("zzz", 3);
    // The deletion belongs to the same failed save, so it must not reach the file either.
    store->DeleteKey("before");
    EXPECT_FALSE(store->Save());
    EXPECT_TRUE(capture.Contains(Severity::Error, File().string()));
    // SQLite's own reason has to be in the log along with the path.
    EXPECT_TRUE(capture.Contains(Severity::Error, "poison refused"));
    EXPECT_EQ(store->GetInt("aaa"), 1);  // still visible in memory

    // A second store on the same file shows what is on disk, while the first still holds its
    // unsaved changes.
    auto reader = Open();
    EXPECT_EQ(reader->GetInt("before"), 1);
    EXPECT_FALSE(reader->HasKey("aaa"));
    EXPECT_FALSE(reader->HasKey("zzz"));

    // With the trigger gone, the same Save goes through without anything being set again: three
    // new values and the deletion of "before".
    ExecOnFile("DROP TRIGGER refuse");
    EXPECT_TRUE(store->Save());
  }
  // Reopened once more, to show that the retry wrote the refused key and its neighbours to the
  // file.
  auto store = Open();
  EXPECT_FALSE(store->HasKey("before"));
  EXPECT_EQ(store->GetInt("aaa"), 1);
  EXPECT_EQ(store->GetInt("poison"), 2);
  EXPECT_EQ(store->GetInt("zzz"), 3);
}

}  // namespace
}  // namespace engine
