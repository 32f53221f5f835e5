/*
 * Holds the user id, properties and events in memory and mirrors them to an SQLite database and a
 * JSON-lines file, each optional. The setters and the event call change the database through one
 * shared statement runner, which does nothing when no database is open. A database that fails to
 * open or to prepare is therefore logged and left out, while the in-memory record carries on.
 */
#include "platform/analytics/AnalyticsService.h"

#include "engine/log/Logger.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <fstream>
#include <system_error>

namespace platform {

namespace {

nlohmann::ordered_json ValueToJson(const AnalyticsValue& value) {
  // The visit keeps the held type: an int64_t 3 is written as 3, a double 3.0 as 3.0.
  return std::visit([](const auto& held) { return nlohmann::ordered_json(held); }, value);
}

nlohmann::ordered_json ParamsJson(const AnalyticsEvent& event) {
  // Starting from an explicit object makes an event without parameters give {} instead of null.
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  // A repeated name overwrites the earlier value, so a=1 then a=2 leaves {"a":2}.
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
    // Truncates once at start-up; LogEvent later reopens the file in append mode.
    std::ofstream fresh(options.eventsFile, std::ios::trunc);
    if (!fresh) log.Error("Analytics: cannot write the events file " + options.eventsFile.string());
  }
}

AnalyticsService::~AnalyticsService() = default;

void AnalyticsService::OpenDatabase() {
  std::error_code ignored;
  if (options.databaseFile.has_parent_path()) std::filesystem::create_directories(options.databaseFile.parent_path(), ignored);
  sqlite3* raw = nullptr;
  if (sqlite3_open(options.databaseFile.string().c_str(), &raw) != SQLITE_OK) {
    log.Error("Analytics: cannot open " + options.databaseFile.string() + ": " + (raw ? sqlite3_errmsg(raw) : "out of memory"));
    // SQLite can hand back a handle even when the open fails, and it still has to be closed;
    // closing null is harmless.
    sqlite3_close(raw);
    return;
  }
  database.reset(raw);
  // IF NOT EXISTS keeps rows from earlier runs, and the CHECK limits the user table to one row.
  const char* schema =
      "PRAGMA journal_mode=WAL;"
      "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, params TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS user_properties(name TEXT PRIMARY KEY, value TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS user(id INTEGER PRIMARY KEY CHECK (id = 1), user_id TEXT NOT NULL);";
  char* error = nullptr;
  if (sqlite3_exec(database.get(), schema, nullptr, nullptr, &error) != SQLITE_OK) {
    log.Error(std::string("Analytics: cannot prepare the database: ") + (error ? error : "?"));
    sqlite3_free(error);
    // Closes the handle, which turns every later Execute into a no-op.
    database.reset();
  }
}

void AnalyticsService::Execute(const char* sql, const std::vector<std::string>& arguments) {
  if (!database) return;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(database.get(), sql, -1, &statement, nullptr) != SQLITE_OK) {
    log.Error(std::string("Analytics: ") + sqlite3_errmsg(database.get()));
    return;
  }
  for (size_t i = 0; i < arguments.size(); ++i) {
    // SQL parameters count from 1, so arguments[0] fills ?1. SQLITE_TRANSIENT makes SQLite take
    // its own copy of the text.
    sqlite3_bind_text(statement, static_cast<int>(i + 1), arguments[i].c_str(), static_cast<int>(arguments[i].size()),
                      SQLITE_TRANSIENT);
  }
  // Only statements that return no rows fit here: a SELECT that finds a row would step to
  // SQLITE_ROW and be logged as an error.
  if (sqlite3_step(statement) != SQLITE_DONE) log.Error(std::string("Analytics: ") + sqlite3_errmsg(database.get()));
  sqlite3_finalize(statement);
}

void AnalyticsService::SetAnalyticsCollectionEnabled(bool enabled) { collectionEnabled = enabled; }

void AnalyticsService::SetUserId(const std::string& id) {
  userId = id;
  Execute("INSERT INTO user(id, user_id) VALUES(1, ?1) ON CONFLICT(id) DO UPDATE SET user_id = excluded.user_id;", {id});
}

void AnalyticsService::SetUserProperty(const std::string& name, const std::string& value) {
  userProperties[name] = value;
  Execute("INSERT INTO user_properties(name, value) VALUES(?1, ?2) ON CONFLICT(name) DO UPDATE SET value = excluded.value;",
          {name, value});
}

std::string AnalyticsService::EventLine(const AnalyticsEvent& event) {
  nlohmann::ordered_json line;
  line["name"] = event.name;
  line["params"] = ParamsJson(event);
  return line.dump();
}

void AnalyticsService::LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
  // Checked before the collection switch, so the configured failure is thrown even while
  // collection is disabled.
  if (!options.failLogEvent.empty()) throw AnalyticsError(options.failLogEvent);
  if (!collectionEnabled) return;
  AnalyticsEvent event{name, parameters};
  const std::string line = EventLine(event);
  Execute("INSERT INTO events(name, params) VALUES(?1, ?2);", {name, ParamsJson(event).dump()});
  if (!options.eventsFile.empty()) {
    std::ofstream out(options.eventsFile, std::ios::app);
    out << line << '\n';
  }
  // Moved last, because the steps above still read the event.
  events.push_back(std::move(event));
}

}  // namespace platform
