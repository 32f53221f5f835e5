#include "game/tables/ConfigManagerBase.h"

#include "game/util/DownloadTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using DUroreduvi::Config::ConfigData;
using DUroreduvi::Config::ConfigManagerBase;

struct Row {
  std::string name;
  int value = 0;
};

// A two-header-line "name,value" table, enough to watch the manager work.
class RowTable : public game::ConfigBase<Row> {
 public:
  // Returns nullopt as soon as one row lacks a comma, which gives up the whole text, but an empty
  // vector when the text holds nothing besides headers. The two results are different answers, and
  // the test for a download without rows depends on the second one.
  std::optional<std::vector<Row>> LoadDataFromText(const std::string& text, engine::Logger&) const override {
    std::istringstream in(text);
    std::string line;
    std::vector<Row> rows;
    int lineNumber = 0;
    while (std::getline(in, line)) {
      // The counter is raised before the blank check, so a blank line among the first two still
      // counts as a header.
      if (++lineNumber <= 2 || line.empty()) continue;
      const size_t comma = line.find(',');
      if (comma == std::string::npos) return std::nullopt;
      // For "a,1" the comma is at index 1, so the name is "a" and atoi starts reading at "1". atoi
      // gives 0 for text that is not a number.
      rows.push_back({line.substr(0, comma), std::atoi(line.c_str() + comma + 1)});
    }
    return rows;
  }
  std::unique_ptr<game::ConfigTable> NewEmpty() const override { return std::make_unique<RowTable>(); }
};

class LevelTable : public RowTable {
 public:
  // Must create its own type again. The inherited version would produce a plain RowTable, which a
  // lookup for LevelTable does not match.
  std::unique_ptr<game::ConfigTable> NewEmpty() const override { return std::make_unique<LevelTable>(); }
};
class GunTable : public RowTable {
 public:
  std::unique_ptr<game::ConfigTable> NewEmpty() const override { return std::make_unique<GunTable>(); }
};
// Has no entry in any test, so looking it up shows what happens for an unregistered type.
class AbsentTable : public RowTable {};

// Writes the two header lines that LoadDataFromText skips, then one line per row: {"a", 1} becomes
// "a,1". Names must not contain a comma, since the reader splits at the first one.
std::string TableText(const std::vector<std::pair<std::string, int>>& rows) {
  std::string text = "name,value\nstring,int\n";
  for (const auto& [name, value] : rows) text += name + "," + std::to_string(value) + "\n";
  return text;
}

// Goes through SetDataFromText instead of placing rows directly, so a filled table has passed the
// same parsing as a real one.
template <class T>
std::unique_ptr<T> Filled(const std::vector<std::pair<std::string, int>>& rows, engine::Logger& log) {
  auto table = std::make_unique<T>();
  table->SetDataFromText(TableText(rows), log);
  return table;
}

class ConfigManagerBaseTest : public testsupport::DownloadFixture {
 protected:
  // The world comes from the base fixture and therefore exists before this initializer runs. The
  // manager belongs to its node; this class only holds a reference, which dangles once the node is
  // destroyed.
  ConfigManagerBaseTest() : manager(world->CreateNode("Config").AddComponent<ConfigManagerBase>()) {}

  // Builds the entry by hand and so bypasses AddShippedTable: no content file is read, and version
  // and address can be given values such as -1 or an empty string.
  ConfigData& AddEntry(std::unique_ptr<game::ConfigTable> table, const std::string& textAsset, int version,
                       const std::string& url) {
    ConfigData entry;
    entry.textAsset = textAsset;
    entry.config = std::move(table);
    entry.versionNum = version;
    entry.androidCloudUrl = url;
    manager.listCofData.push_back(std::move(entry));
    return manager.listCofData.back();
  }
  // A shipped levels table at version 12, refreshed from the loopback server.
  LevelTable* ShippedLevels(int version = 12) {
    AddEntry(Filled<LevelTable>({{"shipped", 1}}, world->GetLog()), "tables/levels.csv", version,
             server.Url("/levels.csv"));
    // Returns the first LevelTable in the list, which is the new one only if no earlier entry has
    // that type. Tests that call this twice clear the list in between.
    return manager.GetConfig<LevelTable>();
  }
  void StartUpdate() {
    // Without this flag InitConfig finishes without a single request, as the test without the
    // cloud shows.
    manager.isUsingCloud = true;
    manager.StartRoutine(manager.InitConfig());
  }
  // Frames until the update routine is done (or the limit, a failure).
  void RunUpdate(float maxSeconds = 60.0f) {
    const int limit = static_cast<int>(maxSeconds * 60.0f);
    // At 60 frames per second the default limit is 60 * 60 = 3600 frames. If isInitial is still
    // true from an earlier run, the loop steps no frame at all, so it has to be reset before
    // another run.
    for (int i = 0; i < limit && !manager.isInitial; ++i) Frame();
    // A fatal assertion in a helper returns from the helper only; the calling test carries on with
    // its own checks.
    ASSERT_TRUE(manager.isInitial);
  }
  std::string FirstRowName() {
    auto* table = manager.GetConfig<LevelTable>();
    // A missing table or row gives a text that matches no expected name, so the test fails with a
    // readable message and no null pointer is followed.
    return table && table->Get(0) ? table->Get(0)->name : "<none>";
  }

  ConfigManagerBase& manager;
};

TEST_F(ConfigManagerBaseTest, GetConfigFindsTheFirstEntryOfATypeOrOfADerivedType) {
  auto& log = world->GetLog();
  AddEntry(Filled<LevelTable>({{"level", 1}}, log), "tables/levels.csv", 0, "");
  AddEntry(Filled<GunTable>({{"gun", 2}}, log), "tables/guns.csv", 0, "");
  AddEntry(Filled<GunTable>({{"second gun", 3}}, log), "tables/guns2.csv", 0, "");

  ASSERT_NE(manager.GetConfig<GunTable>(), nullptr);
  EXPECT_EQ(manager.GetConfig<GunTable>()->Get(0)->name, "gun");
  EXPECT_EQ(manager.GetConfig<RowTable>(), manager.GetConfig<LevelTable>()) << "a base type finds the first entry";
  EXPECT_EQ(manager.GetConfig<AbsentTable>(), nullptr);
  // With an index the search is replaced by a direct look at that entry: 2 reaches the second
  // GunTable, which the lookup by type alone does not return. The entry must still hold the
  // requested type.
  EXPECT_EQ(manager.GetConfig<GunTable>(2)->Get(0)->name, "second gun");
  EXPECT_EQ(manager.GetConfig<GunTable>(0), nullptr) << "entry 0 holds another type";
  EXPECT_EQ(manager.GetConfig<GunTable>(3), nullptr) << "past the end";
}

TEST_F(ConfigManagerBaseTest, SetConfigReplacesTheTableAndOldHoldersKeepTheirRows) {
  auto& log = world->GetLog();
  AddEntry(Filled<LevelTable>({{"old", 1}}, log), "tables/levels.csv", 0, "");
  // Kept across the replacement on purpose: code that fetched a table earlier may go on reading it
  // after SetConfig.
  const LevelTable* held = manager.GetConfig<LevelTable>();

  EXPECT_TRUE(manager.SetConfig(Filled<LevelTable>({{"new", 2}}, log)));
  EXPECT_EQ(FirstRowName(), "new");
  EXPECT_EQ(held->Get(0)->name, "old") << "the old collection is still alive";

  EXPECT_FALSE(manager.SetConfig(Filled<GunTable>({{"gun", 1}}, log))) << "no entry holds that type";
  // Entry 0 exists but holds a LevelTable, so the indexed form refuses to change its type.
  EXPECT_FALSE(manager.SetConfig<GunTable>(0, Filled<GunTable>({{"gun", 1}}, log)));
  EXPECT_TRUE(manager.SetConfig<LevelTable>(0, Filled<LevelTable>({{"third", 3}}, log)));
  EXPECT_EQ(FirstRowName(), "third");
}

TEST_F(ConfigManagerBaseTest, ShippedTablesAreFilledFromTheirContentText) {
  WriteContent("tables/levels.csv", TableText({{"a", 1}, {"b", 2}}));
  manager.AddShippedTable("tables/levels.csv", std::make_unique<LevelTable>(), 4, "https://example.invalid/l.csv");
  // The file is not there, yet the entry is still registered with an empty table and the failure
  // goes to the log. Indexes of later entries therefore do not shift.
  manager.AddShippedTable("tables/missing.csv", std::make_unique<GunTable>());
  ASSERT_EQ(manager.listCofData.size(), 2u);
  EXPECT_EQ(manager.GetConfig<LevelTable>()->Count(), 2u);
  EXPECT_EQ(manager.GetConfig<LevelTable>()->cofStatus.status, game::Status::Loaded);
  EXPECT_EQ(manager.listCofData[0].versionNum, 4);
  EXPECT_EQ(manager.listCofData[0].CacheName(), "levels");
  EXPECT_EQ(manager.GetConfig<GunTable>()->Count(), 0u);
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "Shipped table could not be read: tables/missing.csv"));
}

TEST_F(ConfigManagerBaseTest, WithoutTheCloudTheRoutineEndsAtTheEndOfTheFrameAndDownloadsNothing) {
  ShippedLevels();
  // Started directly, because StartUpdate would switch the cloud on. isInitial is still false
  // right after the call and turns true during the next Step.
  manager.StartRoutine(manager.InitConfig());
  EXPECT_FALSE(manager.isInitial);
  world->Step();
  EXPECT_TRUE(manager.isInitial);
  Run(1.0f);
  EXPECT_EQ(server.Hits("/levels.ver.csv"), 0);
  EXPECT_EQ(server.Hits("/levels.csv"), 0);
  EXPECT_EQ(FirstRowName(), "shipped");
}

// The name becomes part of the generated test name, so it may hold only letters, digits and
// underscores.
struct VersionCase {
  const char* name;
  std::string versionText;
  int versionStatus;
  bool replaced;
};

// Adds WithParamInterface to the fixture instead of using TestWithParam, which would bring in a
// second ::testing::Test base.
class ConfigVersionTest : public ConfigManagerBaseTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(ConfigVersionTest, TheTableIsDownloadedOnlyWhenTheRemoteVersionIsHigher) {
  const VersionCase& c = GetParam();
  // Every case compares with local version 12: 13 replaces the table, while 12 and 11 leave it
  // alone.
  const LevelTable* shipped = ShippedLevels(12);
  server.Serve("/levels.ver.csv", c.versionText, c.versionStatus);
  server.Serve("/levels.csv", TableText({{"remote", 7}, {"remote2", 8}}));
  StartUpdate();
  RunUpdate();

  EXPECT_EQ(server.Hits("/levels.csv"), c.replaced ? 1 : 0);
  EXPECT_EQ(FirstRowName(), c.replaced ? "remote" : "shipped");
  EXPECT_EQ(manager.GetConfig<LevelTable>() != shipped, c.replaced) << "a replacement is a new collection";
  EXPECT_EQ(shipped->Get(0)->name, "shipped") << "the shipped collection itself is never changed";
}

// The bytes E2 80 8B are a zero-width space in UTF-8. One literal is split before "13" because a
// hex escape takes in all hex digits that follow it. "thirteen" reads as 0, which is below 12.
INSTANTIATE_TEST_SUITE_P(
    Versions, ConfigVersionTest,
    ::testing::Values(VersionCase{"SameVersionWithZeroWidthSpace", "12\xE2\x80\x8B\n", 200, false},
                      VersionCase{"HigherVersion", "13", 200, true},
                      VersionCase{"HigherVersionWithSpaces", "  13 \r\n", 200, true},
                      VersionCase{"HigherVersionAfterZeroWidthSpace", "\xE2\x80\x8B" "13", 200, true},
                      VersionCase{"LowerVersion", "11", 200, false},
                      VersionCase{"NotANumber", "thirteen", 200, false},
                      VersionCase{"VersionFileMissing", "gone", 404, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigManagerBaseTest, AFailedVersionDownloadIsRetriedThenKeepsTheShippedTable) {
  // Version 0 is the lowest that is still updated, since negative ones are skipped.
  ShippedLevels(0);
  server.Serve("/levels.ver.csv", "", 500);
  StartUpdate();
  RunUpdate();
  // One first request and three retries.
  EXPECT_EQ(server.Hits("/levels.ver.csv"), 4);
  EXPECT_EQ(server.Hits("/levels.csv"), 0) << "a failed version reads as -1, below every updatable table";
  EXPECT_EQ(FirstRowName(), "shipped");
}

TEST_F(ConfigManagerBaseTest, ADownloadedTableWithoutRowsKeepsTheShippedTable) {
  ShippedLevels(1);
  server.Serve("/levels.ver.csv", "2");
  // Only the two header lines, so parsing succeeds with zero rows. Version 2 beats 1, so the table
  // really is requested before being turned down.
  server.Serve("/levels.csv", "name,value\nstring,int\n");
  StartUpdate();
  RunUpdate();
  EXPECT_EQ(server.Hits("/levels.csv"), 1);
  EXPECT_EQ(FirstRowName(), "shipped");
  EXPECT_TRUE(log.Contains(engine::Severity::Warning, "the downloaded table has no rows; keeping the shipped table"));
}

TEST_F(ConfigManagerBaseTest, AFailedTableDownloadKeepsTheShippedTableAndTheRoutineGoesOn) {
  ShippedLevels(1);
  AddEntry(Filled<GunTable>({{"shipped gun", 1}}, world->GetLog()), "tables/guns.csv", 1, server.Url("/guns.csv"));
  server.Serve("/levels.ver.csv", "2");
  server.Serve("/levels.csv", "", 500);
  server.Serve("/guns.ver.csv", "2");
  server.Serve("/guns.csv", TableText({{"remote gun", 5}}));
  StartUpdate();
  RunUpdate();
  // The table request gets the same four tries as a version request; only then does the routine
  // move on to the guns entry.
  EXPECT_EQ(server.Hits("/levels.csv"), 4);
  EXPECT_EQ(FirstRowName(), "shipped");
  EXPECT_EQ(manager.GetConfig<GunTable>()->Get(0)->name, "remote gun");
}

TEST_F(ConfigManagerBaseTest, EntriesWithoutAnAddressOrWithANegativeVersionAreSkipped) {
  AddEntry(Filled<LevelTable>({{"shipped", 1}}, world->GetLog()), "tables/levels.csv", 1, "");
  AddEntry(Filled<GunTable>({{"shipped gun", 1}}, world->GetLog()), "tables/guns.csv", -1, server.Url("/guns.csv"));
  // Version 9 would win over any low local version, so zero hits can only come from the -1 being
  // skipped.
  server.Serve("/guns.ver.csv", "9");
  StartUpdate();
  RunUpdate();
  EXPECT_EQ(server.Hits("/guns.ver.csv"), 0);
  EXPECT_EQ(manager.GetConfig<GunTable>()->Get(0)->name, "shipped gun");
}

TEST_F(ConfigManagerBaseTest, EntriesAreUpdatedStrictlyOneAfterAnother) {
  ShippedLevels(1);
  AddEntry(Filled<GunTable>({{"shipped gun", 1}}, world->GetLog()), "tables/guns.csv", 1, server.Url("/guns.csv"));
  server.Serve("/levels.ver.csv", "2");
  server.Serve("/levels.csv", TableText({{"remote", 1}}));
  server.Serve("/guns.ver.csv", "2");
  server.Serve("/guns.csv", TableText({{"remote gun", 1}}));
  // A held request is counted as a hit but gets no answer until Release, which freezes the routine
  // in the middle of the first entry.
  server.Hold("/levels.csv");
  StartUpdate();
  Run(3.0f);
  EXPECT_EQ(server.Hits("/levels.csv"), 1);
  EXPECT_EQ(server.Hits("/guns.ver.csv"), 0) << "the next entry waits for this table";
  server.Release("/levels.csv");
  RunUpdate();
  EXPECT_EQ(FirstRowName(), "remote");
  EXPECT_EQ(manager.GetConfig<GunTable>()->Get(0)->name, "remote gun");
}

TEST_F(ConfigManagerBaseTest, TheVersionIsPolledEveryFifthOfASecond) {
  // 0.2 s is 12 frames, counted from the end of frame 1, so the check is due around frame 13: 12
  // frames are too few and 14 are enough. The versions are equal, so no table download adds to the
  // time.
  ShippedLevels(1);
  server.Serve("/levels.ver.csv", "1");
  StartUpdate();
  // The routine starts at the end of the first frame and checks the version
  // download 0.2 s later, not before.
  Frames(12);
  EXPECT_FALSE(manager.isInitial);
  Frames(2);
  EXPECT_TRUE(manager.isInitial);
}

TEST_F(ConfigManagerBaseTest, ASecondRunReadsTheTableFromTheCacheUnlessForced) {
  ShippedLevels(1);
  server.Serve("/levels.ver.csv", "3");
  server.Serve("/levels.csv", TableText({{"remote", 1}}));
  StartUpdate();
  RunUpdate();
  Run(1.0f);  // the cache is written 0.5 s after the answer
  EXPECT_EQ(ReadFile("levels"), TableText({{"remote", 1}}));
  EXPECT_EQ(ReadFile("levelsver"), VersionBytes(3));

  // Next launch: the server now has other bytes under the same version; the
  // cached copy wins.
  server.Serve("/levels.csv", TableText({{"changed", 1}}));
  // Imitates a restart on the same manager. The old entry has to go because GetConfig returns the
  // first match, and isInitial has to be false or RunUpdate would stop at once.
  manager.listCofData.clear();
  manager.isInitial = false;
  // The shipped table is back at version 1, so remote version 3 wins again, but the cache already
  // holds version 3 and the hit count stays at 1.
  ShippedLevels(1);
  StartUpdate();
  RunUpdate();
  EXPECT_EQ(server.Hits("/levels.csv"), 1);
  EXPECT_EQ(FirstRowName(), "remote");

  manager.listCofData.clear();
  manager.isInitial = false;
  // The version is still 3 and the cache still matches, so only this flag can cause the second
  // request.
  manager.isForceDownload = true;
  ShippedLevels(1);
  StartUpdate();
  RunUpdate();
  EXPECT_EQ(server.Hits("/levels.csv"), 2);
  EXPECT_EQ(FirstRowName(), "changed");
}

TEST_F(ConfigManagerBaseTest, DestroyingTheManagerMidUpdateIsSafe) {
  ShippedLevels(1);
  server.Serve("/levels.ver.csv", "2");
  server.Serve("/levels.csv", TableText({{"remote", 1}}));
  server.Hold("/levels.csv");
  StartUpdate();
  Run(1.0f);
  ASSERT_EQ(server.Hits("/levels.csv"), 1);
  // From here on the manager reference must not be used; the checks below go through the log and
  // Instance instead.
  world->Destroy(manager.GetNode());
  world->Step();
  server.Release("/levels.csv");
  Run(1.0f);  // the download's callback must not reach the dead manager
  EXPECT_FALSE(log.Contains("replaced by the downloaded table"));
  EXPECT_EQ(DUroreduvi::Config::ConfigManagerBase::Instance(*world), nullptr);
}

TEST(ConfigManagerBaseUrlTest, VersionAddressesInsertVerBeforeTheLastDot) {
  EXPECT_EQ(ConfigManagerBase::VersionUrl("https://cdn.example.com/t/levels.csv"),
            "https://cdn.example.com/t/levels.ver.csv");
  EXPECT_EQ(ConfigManagerBase::VersionUrl("http://127.0.0.1:80/a.b.txt"), "http://127.0.0.1:80/a.b.ver.txt");
  // Without a dot the suffix goes at the end.
  EXPECT_EQ(ConfigManagerBase::VersionUrl("levels"), "levels.ver");
}

TEST(ConfigManagerBaseUrlTest, VersionTextsReadAsIntegers) {
  // Zero-width spaces are dropped anywhere, so one between 1 and 2 gives 12, while an ordinary
  // space there gives 0. Text that is not entirely a number, or does not fit an int, also gives 0,
  // which never exceeds the version of an updatable table.
  const std::vector<std::pair<std::string, int>> cases{
      {"12", 12},      {"12\xE2\x80\x8B\n", 12}, {"\t 7 \r\n", 7},  {"1\xE2\x80\x8B" "2", 12}, {"-1", -1},
      {"+5", 5},       {"", 0},                  {"abc", 0},        {"12abc", 0},             {"1 2", 0},
      {"99999999999", 0}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(ConfigManagerBase::ParseVersion(text), expected) << text;
}

}  // namespace
