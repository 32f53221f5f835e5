/*
 * Checks where analytics events and user data end up: in memory, in a file of JSON lines and in an
 * SQLite database. The first two receive an event as soon as it is logged, while database writes
 * collect until a flush, a full batch or the end of the service. Events need collection to be
 * switched on first; user ids and properties do not. The tests read the database through a
 * separate connection, so they see what has really been stored and not what the service still
 * holds.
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

// A file that does not exist gives an empty list, since the first getline already fails.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Rows of one text column, in id order.
std::vector<std::string> Column(const std::filesystem::path& database, const char* sql) {
  // Opens its own read-only connection, so it can look at the file while a service still has it
  // open and cannot create a missing one. A failed open or a rejected query gives an empty list,
  // the same as no rows.
  sqlite3* db = nullptr;
  std::vector<std::string> out;
  if (sqlite3_open_v2(database.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        // The text is copied because SQLite's pointer is good only until the next step. The column
        // must not hold NULL, for which SQLite returns a null pointer that a string cannot be
        // built from.
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
      }
    }
    // After a failed prepare the statement is still null, which finalize accepts. It has to come
    // before the close, because SQLite refuses to close a connection with open statements.
    sqlite3_finalize(statement);
  }
  // Needed after a failed open too, since SQLite usually hands out a handle even then.
  sqlite3_close(db);
  return out;
}

// Services are locals of the test bodies, so they are gone, with their last writes done, before
// the log and the folder here are destroyed.
class AnalyticsServiceTest : public ::testing::Test {
 protected:
  testsupport::TempFolder folder{"analytics-service"};
  engine::Logger log{testsupport::QuietLoggerOptions()};
};

TEST_F(AnalyticsServiceTest, EventsGoToMemoryTheEventsFileAndTheDatabaseInSendingOrder) {
  platform::AnalyticsServiceOptions options;
  options.databaseFile = folder.Path() / "analytics.db";
  // The test never creates the "out" folder, so the service has to do it before its first line.
  options.eventsFile = folder.Path() / "out" / "events.jsonl";
  platform::AnalyticsService service(options, log);
  service.SetAnalyticsCollectionEnabled(true);

  // One parameter of each kind: the integer is written without a decimal point, the string in
  // quotes, and the order given here is kept in the JSON.
  service.LogEvent("level_start", {{"level", int64_t{3}}, {"speed", 1.5}, {"mode", std::string("normal")}});
  service.LogEvent("app_open");

  ASSERT_EQ(service.Events().size(), 2u);
  EXPECT_EQ(ReadLines(options.eventsFile),
            (std::vector<std::string>{R"({"name":"level_start","params":{"level":3,"speed":1.5,"mode":"normal"}})",
                                      R"({"name":"app_open","params":{}})"}));
  EXPECT_TRUE(Column(options.databaseFile, "SELECT name FROM events").empty()) << "the database waits for a flush";
  EXPECT_EQ(service.PendingWrites(), 2u);
  EXPECT_TRUE(service.Flush());
  EXPECT_EQ(service.PendingWrites(), 0u);
  EXPECT_EQ(Column(options.databaseFile, "SELECT name FROM events ORDER BY id"),
            (std::vector<std::string>{"level_start", "app_open"}));
  EXPECT_EQ(Column(options.databaseFile, "SELECT params FROM events ORDER BY id").front(),
            R"({"level":3,"speed":1.5,"mode":"normal"})");
}

// An event logged while collection is off is dropped and not queued: switching it on later brings
// back "late" alone, in memory and in the file.
TEST_F(AnalyticsServiceTest, NothingIsRecordedWhileCollectionIsOff) {
  platform::AnalyticsServiceOptions options;
  options.eventsFile = folder.Path() / "events.jsonl";
  platform::AnalyticsService service(options, log);

  service.LogEvent("early");
  service.SetAnalyticsCollectionEnabled(true);
  service.LogEvent("late");

  ASSERT_EQ(service.Events().size(), 1u);
  EXPECT_EQ(service.Events()[0].name, "late");
  EXPECT_EQ(ReadLines(options.eventsFile).size(), 1u);
}

// Collection is on, so the empty list must come from the failure and not from the switch. The
// exception has to leave before the event is added to memory.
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
    // Collection stays off in this scope, yet the user id and the properties are stored. Leaving
    // the scope writes them out, with no call to Flush.
    platform::AnalyticsService service(options, log);
    service.SetUserId("device-1");
    service.SetUserProperty("fullads_show", "1");
    // The same name replaces the earlier value, so a single row with "2" is expected below.
    service.SetUserProperty("fullads_show", "2");
    // Text that looks like SQL is only ever a value.
    service.SetUserProperty("uid", "x'); DROP TABLE events; --");
  }
  platform::AnalyticsService reopened(options, log);
  reopened.SetAnalyticsCollectionEnabled(true);
  // Storing an event also proves that the events table survived the property text above.
  reopened.LogEvent("still_works");
  reopened.Flush();
  EXPECT_EQ(Column(options.databaseFile, "SELECT value FROM user_properties WHERE name = 'fullads_show'"),
            std::vector<std::string>{"2"});
  EXPECT_EQ(Column(options.databaseFile, "SELECT value FROM user_properties WHERE name = 'uid'"),
            std::vector<std::string>{"x'); DROP TABLE events; --"});
  EXPECT_EQ(Column(options.databaseFile, "SELECT user_id FROM user"), std::vector<std::string>{"device-1"});
  EXPECT_EQ(Column(options.databaseFile, "SELECT name FROM events"), std::vector<std::string>{"still_works"});
}

// Every way a pending write reaches the file: an explicit flush, a batch past
// the bound, the service going away.
TEST_F(AnalyticsServiceTest, PendingWritesReachTheDatabaseAtEveryFlushPoint) {
  platform::AnalyticsServiceOptions options;
  options.databaseFile = folder.Path() / "analytics.db";
  options.pendingLimit = 4;
  {
    platform::AnalyticsService service(options, log);
    service.SetAnalyticsCollectionEnabled(true);
    service.SetUserId("device-7");
    for (const char* name : {"a", "b", "c"}) service.LogEvent(name);
    EXPECT_EQ(service.PendingWrites(), 0u) << "the fourth write filled the batch";
    EXPECT_EQ(Column(options.databaseFile, "SELECT name FROM events ORDER BY id"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Column(options.databaseFile, "SELECT user_id FROM user"), std::vector<std::string>{"device-7"});
    service.LogEvent("d");
    service.SetUserProperty("coins", "12");
    EXPECT_EQ(service.PendingWrites(), 2u);
  }
  EXPECT_EQ(Column(options.databaseFile, "SELECT name FROM events ORDER BY id"),
            (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(Column(options.databaseFile, "SELECT value FROM user_properties WHERE name = 'coins'"),
            std::vector<std::string>{"12"});
}

// A long run stays bounded: the file keeps the newest rows up to its cap, the
// memory list the newest events, and the count still sees every event.
TEST_F(AnalyticsServiceTest, LongRunsKeepTheNewestEventsOnDiskAndInMemory) {
  platform::AnalyticsServiceOptions options;
  options.databaseFile = folder.Path() / "analytics.db";
  options.databaseEventCap = 5;
  options.memoryEventCap = 4;
  options.pendingLimit = 3;
  platform::AnalyticsService service(options, log);
  service.SetAnalyticsCollectionEnabled(true);
  // With a limit of 3, six full batches store e0 to e17, and the last two events wait for the
  // Flush below.
  for (int i = 0; i < 20; ++i) service.LogEvent("e" + std::to_string(i));
  EXPECT_TRUE(service.Flush());
  EXPECT_EQ(Column(options.databaseFile, "SELECT name FROM events ORDER BY id"),
            (std::vector<std::string>{"e15", "e16", "e17", "e18", "e19"}));
  EXPECT_EQ(service.EventCount(), 20u);
  ASSERT_GE(service.Events().size(), 4u);
  // The memory list may run up to twice its cap of 4 before the older part is dropped, so the test
  // accepts a range and checks that the newest four, e16 to e19, are at its end.
  EXPECT_LE(service.Events().size(), 8u);
  EXPECT_EQ(service.Events().back().name, "e19");
  EXPECT_EQ(service.Events()[service.Events().size() - 4].name, "e16");
}

TEST_F(AnalyticsServiceTest, AnUnusableDatabaseIsLoggedAndEventsStillCount) {
  // Added before the service is made, so that an error logged while the database is being opened
  // is caught.
  auto& capture = log.AddCapture();
  folder.Create();
  platform::AnalyticsServiceOptions options;
  // The folder was created above, so the path exists but SQLite cannot open it as a database.
  options.databaseFile = folder.Path();  // a folder, not a file
  platform::AnalyticsService service(options, log);
  service.SetAnalyticsCollectionEnabled(true);
  service.LogEvent("kept");
  EXPECT_TRUE(capture.Contains(engine::Severity::Error, "Analytics: cannot"));
  EXPECT_EQ(service.Events().size(), 1u);
  EXPECT_FALSE(service.Flush()) << "nothing could be stored, and Flush says so";
}

}  // namespace
