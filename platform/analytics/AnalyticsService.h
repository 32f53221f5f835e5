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
};

// Desktop stand-in for the analytics service: events with typed parameters,
// user properties and a user id, kept in memory for tests to read and in an
// SQLite file and a JSON-lines file for runs to inspect. Nothing is recorded
// while collection is disabled, as the real service drops such events.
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

  const std::vector<AnalyticsEvent>& Events() const { return events; }
  const std::map<std::string, std::string>& UserProperties() const { return userProperties; }
  const std::string& UserId() const { return userId; }
  AnalyticsServiceOptions& Options() { return options; }

  // The JSON line written for an event.
  static std::string EventLine(const AnalyticsEvent& event);

 private:
  struct CloseDatabase {
    void operator()(sqlite3* database) const;
  };

  void OpenDatabase();
  void Execute(const char* sql, const std::vector<std::string>& arguments);

  AnalyticsServiceOptions options;
  engine::Logger& log;
  std::unique_ptr<sqlite3, CloseDatabase> database;
  bool collectionEnabled = false;
  std::string userId;
  std::map<std::string, std::string> userProperties;
  std::vector<AnalyticsEvent> events;
};

}  // namespace platform
