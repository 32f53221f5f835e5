/*
 * Runs an analytics service against its three stores, the in-memory event list, a JSON-lines file
 * and an SQLite database, and checks the last two by reading them straight from disk. Options go
 * in through the constructor, so a test fills them before it builds the service, and collection
 * has to be switched on before LogEvent records anything. The two reading helpers return an empty
 * list when a file can't be opened, so missing output shows up as a failed comparison and not as a
 * crash in the helper.
 */
#include "platform/analytics/AnalyticsService.h"

#include "engine/log/LogCapture.h"
#include "engine/log/Logger.h"
#include "tests/support/QuietLogger.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Rows of one text column, in id order.
std::vector<std::string> Column(const std::filesystem::path& database, const char* sql) {
  // Starts as null because the close below runs on every path; SQLite usually hands back a handle
  // even when opening fails, and closing null does nothing.
  sqlite3* db = nullptr;
  std::vector<std::string> out;
  if (sqlite3_open_v2(database.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        // The query must select a column without SQL NULLs, since those come back as a null
        // pointer, which can't be turned into a string.
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
      }
    }
    // Finalizing has to come before closing, because sqlite3_close refuses while a statement is
    // still open. After a failed prepare the statement is null, which finalize accepts.
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return out;
}

class AnalyticsServiceTest : public ::testing::Test {
 protected:
  testsupport::TempFolder folder{"analytics-service"};
  engine::Logger log{testsupport::QuietLoggerOptions()};
};

TEST_F(AnalyticsServiceTest, EventsGoToMemoryTheEventsFileAndTheDatabaseInSendingOrder) {
  platform::AnalyticsServiceOptions options;
  options.databaseFile = folder.Path() / "analytics.db";
  // The "out" folder isn't made by the test, so the expected lines can only be there if the
  // service creates the parent folder itself.
  options.eventsFile = folder.Path() / "out" / "events.jsonl";
  platform::AnalyticsService service(options, log);
  service.SetAnalyticsCollectionEnabled(true);

  service.LogEvent("level_start", {{"level", int64_t{3}}, {"speed", 1.5}, {"mode", std::string("normal")}});
  service.LogEvent("app_open");

  ASSERT_EQ(service.Events().size(), 2u);
  // The service is still alive here, so events must have reached the disk by the time LogEvent
  // returns. Parameters keep the order they were given in, and the integer 3 is written without a
  // decimal point.
  EXPECT_EQ(ReadLines(options.eventsFile),
            (std::vector<std::string>{R"({"name":"level_start","params":{"level":3,"speed":1.5,"mode":"normal"}})",
                                      R"({"name":"app_open","params":{}})"}));
  EXPECT_EQ(Column(options.databaseFile, "SELECT name FROM events ORDER BY id"),
            (std::vector<std::string>{"level_start", "app_open"}));
  EXPECT_EQ(Column(options.databaseFile, "SELECT params FROM events ORDER BY id").front(),
            R"({"level":3,"speed":1.5,"mode":"normal"})");
}

TEST_F(AnalyticsServiceTest, NothingIsRecordedWhileCollectionIsOff) {
  platform::AnalyticsServiceOptions options;
  options.eventsFile = folder.Path() / "events.jsonl";
  platform::AnalyticsService service(options, log);

  // Collection hasn't been switched on yet, so this event is dropped for good: enabling it later
  // brings back nothing, and just "late" is found.
  service.LogEvent("early");
  service.SetAnalyticsCollectionEnabled(true);
  service.LogEvent("late");

  ASSERT_EQ(service.Events().size(), 1u);
  EXPECT_EQ(service.Events()[0].name, "late");
  EXPECT_EQ(ReadLines(options.eventsFile).size(), 1u);
}

TEST_F(AnalyticsServiceTest, AConfiguredFailureThrowsAndKeepsNothing) {
  platform::AnalyticsServiceOptions options;
  options.failLogEvent = "quota exceeded";
  platform::AnalyticsService service(options, log);
  service.SetAnalyticsCollectionEnabled(true);

  EXPECT_THROW(service.LogEvent("x"), platform::AnalyticsError);
  EXPECT_TRUE(service.Events().empty());
}

TEST_F(AnalyticsServiceTest, UserPropertiesAndUserIdAreKeptAcrossReopening) {
  platform::AnalyticsServiceOptions options;
  options.databaseFile = folder.Path() / "analytics.db";
  {
    platform::AnalyticsService service(options, log);
    // Collection stays off in this whole block, yet the id and properties are expected in the
    // database: the switch holds back events, not user data.
    service.SetUserId("device-1");
    service.SetUserProperty("fullads_show", "1");
    service.SetUserProperty("fullads_show", "2");
    // Text that looks like SQL is only ever a value.
    service.SetUserProperty("uid", "x'); DROP TABLE events; --");
  }
  // The first service has been destroyed by now, so what the queries find was stored on disk and
  // also survived a second opening of the same database.
  platform::AnalyticsService reopened(options, log);
  reopened.SetAnalyticsCollectionEnabled(true);
  reopened.LogEvent("still_works");
  // Exactly one row is expected, so setting a property again replaces "1" with "2" instead of
  // adding a second row.
  EXPECT_EQ(Column(options.databaseFile, "SELECT value FROM user_properties WHERE name = 'fullads_show'"),
            std::vector<std::string>{"2"});
  EXPECT_EQ(Column(options.databaseFile, "SELECT value FROM user_properties WHERE name = 'uid'"),
            std::vector<std::string>{"x'); DROP TABLE events; --"});
  EXPECT_EQ(Column(options.databaseFile, "SELECT user_id FROM user"), std::vector<std::string>{"device-1"});
  EXPECT_EQ(Column(options.databaseFile, "SELECT name FROM events"), std::vector<std::string>{"still_works"});
}

TEST_F(AnalyticsServiceTest, AnUnusableDatabaseIsLoggedAndEventsStillCount) {
  auto& capture = log.AddCapture();
  // The folder has to exist for the path to be unusable; otherwise SQLite could create an ordinary
  // database file under that name.
  folder.Create();
  platform::AnalyticsServiceOptions options;
  options.databaseFile = folder.Path();  // a folder, not a file
  platform::AnalyticsService service(options, log);
  service.SetAnalyticsCollectionEnabled(true);
  service.LogEvent("kept");
  EXPECT_TRUE(capture.Contains(engine::Severity::Error, "Analytics: cannot"));
  EXPECT_EQ(service.Events().size(), 1u);
}

}  // namespace
