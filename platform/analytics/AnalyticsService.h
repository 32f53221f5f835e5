#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace engine {
class Logger;
}

namespace platform {

// The three parameter kinds the analytics service knows.
using AnalyticsValue = std::variant<std::string, int64_t, double>;

struct AnalyticsParameter {
  std::string name;
  AnalyticsValue value;
};

struct AnalyticsEvent {
  std::string name;
  std::vector<AnalyticsParameter> parameters;
};

// What the service throws when it refuses a call (see failLogEvent).
class AnalyticsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct AnalyticsServiceOptions {
  // SQLite database of every event, user property and the user id; empty keeps
  // nothing on disk.
  std::filesystem::path databaseFile;
  // Events as JSON lines ({"name":…,"params":{…}}), in sending order; the
  // file is started afresh when the service opens. Empty writes none.
  std::filesystem::path eventsFile;
  // Non-empty: LogEvent throws AnalyticsError with this text (nothing is kept).
  std::string failLogEvent;
  // analytics.db keeps the newest this many events; older rows are deleted
  // at each flush, oldest first.
  int64_t databaseEventCap = 10000;
  // Pending writes past this many are flushed without waiting for a save point.
  size_t pendingLimit = 256;
  // Events() keeps at least the newest this many (at most twice as many).
  size_t memoryEventCap = 1024;
};

// Desktop stand-in for the analytics service: events with typed parameters,
// user properties and a user id, kept in memory for tests to read and in an
// SQLite file and a JSON-lines file for runs to inspect. Nothing is recorded
// while collection is disabled, as the real service drops such events.
//
// Database writes wait in memory and reach analytics.db in one transaction
// (one sync) at Flush: the game calls it at its save points (pause, quit,
// the end of a level); a batch past `pendingLimit` and the destructor flush
// too. A process killed between flushes loses at most that batch, as the real
// service loses what it had not uploaded.
class AnalyticsService {
 public:
  AnalyticsService(AnalyticsServiceOptions options, engine::Logger& log);
  ~AnalyticsService();
  AnalyticsService(const AnalyticsService&) = delete;
  AnalyticsService& operator=(const AnalyticsService&) = delete;

  void SetAnalyticsCollectionEnabled(bool enabled);
  bool IsCollectionEnabled() const { return collectionEnabled; }
  void SetUserId(const std::string& id);
  void SetUserProperty(const std::string& name, const std::string& value);
  void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters = {});
  // Commits every pending write to analytics.db in one transaction and trims
  // it to the cap. False when the database is unusable or the commit failed
  // (the writes are then dropped, with an error logged). True with nothing pending.
  bool Flush();
  size_t PendingWrites() const { return pending.size(); }

  // The newest events (see memoryEventCap), oldest first.
  const std::vector<AnalyticsEvent>& Events() const { return events; }
  // Every event recorded since the service opened.
  uint64_t EventCount() const { return eventCount; }
  const std::map<std::string, std::string>& UserProperties() const { return userProperties; }
  const std::string& UserId() const { return userId; }
  AnalyticsServiceOptions& Options() { return options; }

  // The JSON line written for an event.
  static std::string EventLine(const AnalyticsEvent& event);

 private:
  struct CloseDatabase {
    void operator()(sqlite3* database) const;
  };

  // One statement waiting for the next flush.
  struct PendingWrite {
    const char* sql = nullptr;
    std::vector<std::string> arguments;
  };

  void OpenDatabase();
  void Queue(const char* sql, std::vector<std::string> arguments);
  bool Execute(const char* sql, const std::vector<std::string>& arguments);

  AnalyticsServiceOptions options;
  engine::Logger& log;
  std::unique_ptr<sqlite3, CloseDatabase> database;
  bool collectionEnabled = false;
  std::string userId;
  std::map<std::string, std::string> userProperties;
  std::vector<AnalyticsEvent> events;
  uint64_t eventCount = 0;
  std::vector<PendingWrite> pending;
};

}  // namespace platform
