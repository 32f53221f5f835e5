#pragma once

#include "engine/net/WebRequestService.h"
#include "engine/storage/JsonLimits.h"
#include "platform/common/RecentList.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Logger;
class MainThreadDispatcher;
}  // namespace engine

namespace platform {

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { Invalid, Throttled, Error };
// How an asynchronous task of the service ended.
enum class TaskStatus { Completed, Cancelled, Faulted };
// A fetch outcome forced for tests; None lets the source decide.
enum class ForcedFetch { None, Success, Failure, Throttled, Pending, Cancelled, Faulted };

// "success", "failure", "throttled", "pending", "cancelled", "faulted" or "" (None).
std::optional<ForcedFetch> ForcedFetchFromName(std::string_view name);

struct ConfigInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
  double fetchTime = 0.0;         // clock seconds of the last successful fetch
  double throttledEndTime = 0.0;  // clock seconds the throttling lasts until
};

enum class ValueSource { Static, Default, Remote };

// One remote value as text; the typed reads fail (nullopt) when the text
// does not read as that type. An absent key reads as the empty static text.
struct ConfigValue {
  std::string data;
  ValueSource source = ValueSource::Static;

  std::optional<int64_t> LongValue() const;
  std::optional<double> DoubleValue() const;
  // "1", "true", "t", "yes", "y", "on" and "0", "false", "f", "no", "n", "off", ""
  // (any case); anything else fails.
  std::optional<bool> BooleanValue() const;
  const std::string& StringValue() const { return data; }
};

struct RemoteConfigOptions {
  // Where fetched values come from: a JSON object of key -> value, read from a
  // plain path, a file:// address or an http(s):// address; empty: a source
  // that holds no values (fetches succeed, defaults stand).
  std::string source;
  ForcedFetch forced = ForcedFetch::None;
  double throttleSeconds = 3600.0;
  // Polls a fetch or an activation waits before it ends (at least 1).
  int taskPolls = 1;
  // Fetched and activated values and the fetch time, kept between runs;
  // empty keeps them in memory only. The cache names the source it came
  // from: a cache of another source is not used as a fresh fetch.
  std::filesystem::path cacheFile;
  // Limits of an http(s) download (time-outs, body size).
  engine::WebRequestOptions download;
  // Limits of every JSON text read: the source's answer and the cache.
  static constexpr engine::JsonLimits kJsonLimits{1024u * 1024u, 16};
};

// Desktop stand-in for the remote-config service: defaults, fetch with cache
// expiry, activation, typed reads and the last fetch status. Tasks end on
// Poll (http sources when their download is delivered), never by sleeping.
class RemoteConfigService {
 public:
  using TaskCallback = std::function<void(TaskStatus)>;
  using Clock = std::function<double()>;

  // `clock` gives seconds (the fetch time and cache expiry are measured on
  // it); empty uses the system clock. The dispatcher delivers http answers.
  RemoteConfigService(RemoteConfigOptions options, engine::Logger& log, engine::MainThreadDispatcher& dispatcher,
                      Clock clock = {});
  ~RemoteConfigService();
  RemoteConfigService(const RemoteConfigService&) = delete;
  RemoteConfigService& operator=(const RemoteConfigService&) = delete;

  void SetDefaults(std::map<std::string, std::string> values);
  // A JSON object; values that are not text are kept as their JSON text.
  // False (defaults unchanged) when it is not an object.
  bool SetDefaultsFromJson(std::string_view json, std::string* error = nullptr);
  // Re-applies the current settings (recorded only: there are none to change).
  void ApplySettings();

  void FetchAsync(double cacheExpirationHours, TaskCallback onDone);
  void ActivateAsync(TaskCallback onDone);
  void Poll();

  ConfigInfo Info() const { return info; }
  ConfigValue GetValue(std::string_view key) const;
  // Every key with a value: active fetched values over defaults, in key order.
  std::map<std::string, std::string> AllValues() const;

  RemoteConfigOptions& Options() { return options; }
  // The newest calls and their outcomes (RecentList), oldest first ("fetch",
  // "source-read", ...).
  const std::vector<std::string>& Calls() const { return calls.Entries(); }
  int SourceReads() const { return sourceReads; }
  bool HasPendingTasks() const { return !tasks.empty() || httpPending; }

  // Values read from a JSON object's text; nullopt when it is not an object
  // or breaks RemoteConfigOptions::kJsonLimits.
  static std::optional<std::map<std::string, std::string>> ValuesFromJson(std::string_view json, std::string* error);

 private:
  struct Task {
    int pollsLeft = 1;
    std::function<void()> finish;
  };

  double Now() const;
  void Schedule(std::function<void()> finish);
  void FinishFetch(TaskStatus status, TaskCallback onDone);
  void ReadSource(double expirationHours, TaskCallback onDone);
  void ApplyFetched(std::map<std::string, std::string> values, TaskCallback onDone);
  void FailFetch(const std::string& why, TaskCallback onDone);
  void LoadCache();
  void SaveCache() const;

  RemoteConfigOptions options;
  engine::Logger& log;
  engine::MainThreadDispatcher& dispatcher;
  Clock clock;
  std::unique_ptr<engine::WebRequestService> web;
  std::map<std::string, std::string> defaults;
  std::map<std::string, std::string> fetched;
  std::optional<double> fetchedAt;
  std::map<std::string, std::string> active;
  ConfigInfo info;
  std::vector<Task> tasks;
  bool httpPending = false;
  RecentList<std::string> calls;
  int sourceReads = 0;
};

}  // namespace platform
