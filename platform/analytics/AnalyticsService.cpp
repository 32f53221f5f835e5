/*
 * Keeps analytics events, user properties and the user id in memory and mirrors them to SQLite and
 * a JSON-lines file. LogEvent and the two setters hand their SQL to Queue, which holds it until
 * Flush runs the whole batch in one transaction. The events file skips that queue: each line is
 * appended while the event is logged, so it can run ahead of the database. When the database
 * cannot be opened or prepared, the handle stays null and the other two outputs carry on.
 */
#include "platform/analytics/AnalyticsService.h"

#include "engine/log/Logger.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <system_error>

namespace platform {

namespace {

// The generic lambda is instantiated per alternative, so the JSON type follows the held type:
// int64_t 3 is written as 3, double 3.0 as 3.0.
nlohmann::ordered_json ValueToJson(const AnalyticsValue& value) {
  return std::visit([](const auto& held) { return nlohmann::ordered_json(held); }, value);
}

// Starting from object() makes an event without parameters give {} instead of null. A repeated
// name keeps its first position but takes the last value.
nlohmann::ordered_json ParamsJson(const AnalyticsEvent& event) {
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  for (const auto& parameter : event.parameters) params[parameter.name] = ValueToJson(parameter.value);
  return params;
}

}  // namespace

void AnalyticsService::CloseDatabase::operator()(sqlite3* db) const { sqlite3_close(db); }

AnalyticsService::AnalyticsService(AnalyticsServiceOptions serviceOptions, engine::Logger& logger)
    : options(std::move(serviceOptions)), log(logger) {
  if (!options.databaseFile.empty()) OpenDatabase();
  if (!options.eventsFile.empty()) {
    std::error_code ignored;
    if (options.eventsFile.has_parent_path()) std::filesystem::create_directories(options.eventsFile.parent_path(), ignored);
    std::ofstream fresh(options.eventsFile, std::ios::trunc);
    if (!fresh) log.Error("Analytics: cannot write the events file {}", options.eventsFile.string());
  }
}

AnalyticsService::~AnalyticsService() { Flush(); }

void AnalyticsService::OpenDatabase() {
  std::error_code ignored;
  if (options.databaseFile.has_parent_path()) std::filesystem::create_directories(options.databaseFile.parent_path(), ignored);
  sqlite3* raw = nullptr;
  if (sqlite3_open(options.databaseFile.string().c_str(), &raw) != SQLITE_OK) {
    log.Error("Analytics: cannot open {}: {}",
        options.databaseFile.string(), (raw ? sqlite3_errmsg(raw) : "out of memory"));
    // SQLite usually returns a handle even when opening fails; it carries the message logged above
    // and still has to be closed. Closing null does nothing.
    sqlite3_close(raw);
    return;
  }
  database.reset(raw);
  const char* schema =
      "PRAGMA journal_mode=WAL;"
      "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, params TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS user_properties(name TEXT PRIMARY KEY, value TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS user(id INTEGER PRIMARY KEY CHECK (id = 1), user_id TEXT NOT NULL);";
  char* error = nullptr;
  if (sqlite3_exec(database.get(), schema, nullptr, nullptr, &error) != SQLITE_OK) {
    log.Error("Analytics: cannot prepare the database: {}", (error ? error : "?"));
    sqlite3_free(error);
    // A null handle is the mark of an unusable database: from here on Queue drops writes and Flush
    // returns false.
    database.reset();
  }
}

// Needs an open database. Success means SQLITE_DONE on the first step, so this suits statements
// that return no rows.
bool AnalyticsService::Execute(const char* sql, const std::vector<std::string>& arguments) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(database.get(), sql, -1, &statement, nullptr) != SQLITE_OK) {
    log.Error("Analytics: {}", sqlite3_errmsg(database.get()));
    return false;
  }
  for (size_t i = 0; i < arguments.size(); ++i) {
    // SQL parameters count from 1, so arguments[0] fills ?1.
    sqlite3_bind_text(statement, static_cast<int>(i + 1), arguments[i].c_str(), static_cast<int>(arguments[i].size()),
                      SQLITE_TRANSIENT);
  }
  const bool done = sqlite3_step(statement) == SQLITE_DONE;
  if (!done) log.Error("Analytics: {}", sqlite3_errmsg(database.get()));
  sqlite3_finalize(statement);
  return done;
}

// Only the pointer to the SQL is stored, so the text must outlive the next flush; the callers here
// pass string literals.
void AnalyticsService::Queue(const char* sql, std::vector<std::string> arguments) {
  if (!database) return;
  pending.push_back(PendingWrite{sql, std::move(arguments)});
  // With a limit of 256 the 256th write triggers the flush. A limit of 0 counts as 1, which
  // flushes every write.
  if (pending.size() >= std::max<size_t>(1, options.pendingLimit)) Flush();
}

bool AnalyticsService::Flush() {
  if (!database) {
    pending.clear();
    // Having no database is a success only when none was configured.
    return options.databaseFile.empty();
  }
  if (pending.empty()) return true;
  std::vector<PendingWrite> batch;
  // Emptying the queue before any SQL runs means a failed batch is not retried by the next Flush.
  batch.swap(pending);
  // IMMEDIATE takes the write lock now, so a competing writer shows up here and not halfway
  // through the batch.
  bool ok = sqlite3_exec(database.get(), "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) log.Error("Analytics: cannot begin a transaction: {}", sqlite3_errmsg(database.get()));
  for (size_t i = 0; ok && i < batch.size(); ++i) ok = Execute(batch[i].sql, batch[i].arguments);
  // Oldest first; ids only grow (AUTOINCREMENT), so the newest rows survive.
  if (ok) {
    // With a cap of 10000 and a newest id of 10500, ids up to 500 go. In an empty table MAX is
    // NULL and nothing matches.
    ok = Execute("DELETE FROM events WHERE id <= (SELECT MAX(id) FROM events) - ?1;",
                 {std::to_string(std::max<int64_t>(0, options.databaseEventCap))});
  }
  if (ok) ok = sqlite3_exec(database.get(), "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) {
    log.Error("Analytics: {} writes to {} were lost: {}",
        batch.size(), options.databaseFile.string(), sqlite3_errmsg(database.get()));
    sqlite3_exec(database.get(), "ROLLBACK;", nullptr, nullptr, nullptr);
  }
  return ok;
}

void AnalyticsService::SetAnalyticsCollectionEnabled(bool enabled) { collectionEnabled = enabled; }

void AnalyticsService::SetUserId(const std::string& id) {
  userId = id;
  Queue("INSERT INTO user(id, user_id) VALUES(1, ?1) ON CONFLICT(id) DO UPDATE SET user_id = excluded.user_id;", {id});
}

void AnalyticsService::SetUserProperty(const std::string& name, const std::string& value) {
  userProperties[name] = value;
  Queue("INSERT INTO user_properties(name, value) VALUES(?1, ?2) ON CONFLICT(name) DO UPDATE SET value = excluded.value;",
        {name, value});
}

std::string AnalyticsService::EventLine(const AnalyticsEvent& event) {
  nlohmann::ordered_json line;
  line["name"] = event.name;
  line["params"] = ParamsJson(event);
  return line.dump();
}

void AnalyticsService::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
  // Tested before the collection switch, so the configured failure is thrown even while collection
  // is disabled.
  if (!options.failLogEvent.empty()) throw AnalyticsError(options.failLogEvent);
  if (!collectionEnabled) return;
  AnalyticsEvent event{name, parameters};
  const std::string line = EventLine(event);
  Queue("INSERT INTO events(name, params) VALUES(?1, ?2);", {name, ParamsJson(event).dump()});
  if (!options.eventsFile.empty()) {
    std::ofstream out(options.eventsFile, std::ios::app);
    out << line << '\n';
  }
  // A long run keeps only the newest events in memory: the oldest half goes
  // when the list is full, so each event is moved about once.
  const size_t cap = std::max<size_t>(1, options.memoryEventCap);
  // With a cap of 1024, the event that finds 2048 entries leaves 1025 after it is added.
  if (events.size() >= 2 * cap) events.erase(events.begin(), events.end() - ptrdiff_t(cap));
  events.push_back(std::move(event));
  ++eventCount;
}

}  // namespace platform
