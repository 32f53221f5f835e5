/*
 * Serves text settings by key from three sets of values: the defaults, the last fetched set and
 * the active set. A fetch replaces only the fetched set, an activation copies that set over the
 * active one, and reads look in the active set before the defaults, so a new value shows only
 * after both steps have ended. Work is queued as tasks that count down in Poll, so nothing queued
 * ends unless Poll keeps being called; http(s) downloads end when their answer is delivered
 * instead. The fetched set, the active set and the fetch time go to the cache file after a source
 * was read or an activation ran, and the constructor loads them back.
 */
#include "platform/remoteconfig/RemoteConfigService.h"

#include "engine/log/Logger.h"
#include "engine/net/WebRequestService.h"
#include "engine/storage/BoundedJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace platform {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char holding a non-ASCII byte can have.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Text of nothing but blanks has no first character to keep; without this return, substr would
  // be called with npos and throw.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  // For " 42\n", first is 1 and last is 2, so two characters are kept: "42".
  return std::string(text.substr(first, last - first + 1));
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

// Matches in any case. An unknown name gives nullopt rather than None, so a caller can tell a
// mistyped name from no forcing.
std::optional<ForcedFetch> ForcedFetchFromName(std::string_view name) {
  const std::string lower = Lower(name);
  if (lower.empty() || lower == "none") return ForcedFetch::None;
  if (lower == "success") return ForcedFetch::Success;
  if (lower == "failure") return ForcedFetch::Failure;
  if (lower == "throttled") return ForcedFetch::Throttled;
  if (lower == "pending") return ForcedFetch::Pending;
  if (lower == "cancelled") return ForcedFetch::Cancelled;
  if (lower == "faulted") return ForcedFetch::Faulted;
  return std::nullopt;
}

std::optional<int64_t> ConfigValue::LongValue() const {
  const std::string text = Trimmed(data);
  int64_t value = 0;
  const char* begin = text.data();
  // std::from_chars takes a minus sign but no plus sign, so a leading plus is stepped over: "+42"
  // reads as 42.
  if (!text.empty() && text.front() == '+') ++begin;
  const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
  // The whole text must be used up: "12.5" stops at the dot and fails. A number too large for
  // int64_t fails through the error code instead of being cut off.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> ConfigValue::DoubleValue() const {
  const std::string text = Trimmed(data);
  double value = 0.0;
  // std::from_chars ignores the locale, so the decimal separator is a dot on every machine.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<bool> ConfigValue::BooleanValue() const {
  const std::string text = Lower(Trimmed(data));
  for (const char* yes : {"1", "true", "t", "yes", "y", "on"}) {
    if (text == yes) return true;
  }
  // The empty text is in this list, so an absent key or a value of only blanks reads as false, not
  // as a failed read.
  for (const char* no : {"0", "false", "f", "no", "n", "off", ""}) {
    if (text == no) return false;
  }
  return std::nullopt;
}

RemoteConfigService::RemoteConfigService(RemoteConfigOptions serviceOptions, engine::Logger& logger,
                                         engine::MainThreadDispatcher& mainThread, Clock serviceClock)
    : options(std::move(serviceOptions)), log(logger), dispatcher(mainThread), clock(std::move(serviceClock)) {
  // The clamp comes before any task can be queued. The cache is loaded last, since it needs the
  // options and the log and fills the value sets.
  if (options.taskPolls < 1) options.taskPolls = 1;
  LoadCache();
}

RemoteConfigService::~RemoteConfigService() = default;

double RemoteConfigService::Now() const {
  if (clock) return clock();
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::optional<std::map<std::string, std::string>> RemoteConfigService::ValuesFromJson(std::string_view json,
                                                                                      std::string* error) {
  std::string why;
  const auto parsed = engine::ParseBoundedJson(json, &why, RemoteConfigOptions::kJsonLimits);
  if (parsed.is_discarded() || !parsed.is_object()) {
    if (error) *error = parsed.is_discarded() ? why : "not a JSON object";
    return std::nullopt;
  }
  std::map<std::string, std::string> values;
  for (const auto& [key, value] : parsed.items()) {
    // Text is stored without its JSON quotes; other values keep their JSON form, so 5 becomes "5",
    // true becomes "true" and null becomes "null".
    values[key] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  return values;
}

// Replaces the whole set: a default missing from the new values is gone, not merged in from the
// old ones.
void RemoteConfigService::SetDefaults(std::map<std::string, std::string> values) {
  defaults = std::move(values);
  calls.Add("set-defaults");
}

bool RemoteConfigService::SetDefaultsFromJson(std::string_view json, std::string* error) {
  auto values = ValuesFromJson(json, error);
  if (!values) return false;
  SetDefaults(std::move(*values));
  return true;
}

void RemoteConfigService::ApplySettings() { calls.Add("apply-settings"); }

void RemoteConfigService::Schedule(std::function<void()> finish) {
  // The poll count is copied here, so changing the option later affects only tasks queued
  // afterwards.
  tasks.push_back(Task{options.taskPolls, std::move(finish)});
}

void RemoteConfigService::Poll() {
  // Finishing a task may start another; that one waits for a later poll.
  std::vector<Task> due;
  // Due tasks are moved out of the list before any of them runs, because a finishing callback may
  // queue a new task and the growing vector would invalidate this iterator. With taskPolls at 2,
  // the first poll counts to 1 and the second to 0, which runs the task.
  for (auto it = tasks.begin(); it != tasks.end();) {
    if (--it->pollsLeft <= 0) {
      due.push_back(std::move(*it));
      it = tasks.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& task : due) task.finish();
}

void RemoteConfigService::FinishFetch(TaskStatus status, TaskCallback onDone) {
  if (onDone) onDone(status);
}

// Checks in a fixed order: a forced outcome, then running throttling, then a fetched set that is
// still fresh, and only then the source. A callback must also look at Info(), because a throttled
// fetch or a forced failure ends as Completed with the failure recorded there.
void RemoteConfigService::FetchAsync(double cacheExpirationHours, TaskCallback onDone) {
  calls.Add("fetch");
  const double now = Now();
  // The queued tasks copy this lambda, since they run after this call has returned.
  auto setFailure = [this](FetchFailureReason reason) {
    info.lastFetchStatus = LastFetchStatus::Failure;
    info.lastFetchFailureReason = reason;
  };
  switch (options.forced) {
    case ForcedFetch::Success:
      Schedule([this, now, onDone] {
        // Only the status and times change; the fetched values stay as they were, so a following
        // activation copies the earlier set.
        info.lastFetchStatus = LastFetchStatus::Success;
        info.fetchTime = now;
        fetchedAt = now;
        FinishFetch(TaskStatus::Completed, onDone);
      });
      return;
    case ForcedFetch::Failure:
      Schedule([=, this] { setFailure(FetchFailureReason::Error); FinishFetch(TaskStatus::Completed, onDone); });
      return;
    case ForcedFetch::Throttled:
      Schedule([=, this] {
        setFailure(FetchFailureReason::Throttled);
        // Outlasts the forcing: with a fetch at second 1000 and 3600 seconds of throttling,
        // unforced fetches are refused until second 4600. The end time is not written to the cache
        // file, so a restart clears it.
        info.throttledEndTime = now + options.throttleSeconds;
        FinishFetch(TaskStatus::Completed, onDone);
      });
      return;
    case ForcedFetch::Pending:
      Schedule([=, this] {
        info.lastFetchStatus = LastFetchStatus::Pending;
        FinishFetch(TaskStatus::Completed, onDone);
      });
      return;
    case ForcedFetch::Cancelled:
      Schedule([=, this] { setFailure(FetchFailureReason::Error); FinishFetch(TaskStatus::Cancelled, onDone); });
      return;
    case ForcedFetch::Faulted:
      Schedule([=, this] { setFailure(FetchFailureReason::Error); FinishFetch(TaskStatus::Faulted, onDone); });
      return;
    case ForcedFetch::None:
      break;
  }
  if (now < info.throttledEndTime) {
    Schedule([=, this] { setFailure(FetchFailureReason::Throttled); FinishFetch(TaskStatus::Completed, onDone); });
    return;
  }
  // An expiry of 12 hours keeps the set fresh for 43200 seconds. The fetch time may come from the
  // cache file, so a fetch soon after a restart can also be answered here without reading the
  // source.
  if (fetchedAt && now - *fetchedAt < cacheExpirationHours * 3600.0) {
    calls.Add("fetch-cached");
    Schedule([this, onDone] {
      info.lastFetchStatus = LastFetchStatus::Success;
      FinishFetch(TaskStatus::Completed, onDone);
    });
    return;
  }
  ReadSource(cacheExpirationHours, std::move(onDone));
}

void RemoteConfigService::ReadSource(double /*expirationHours*/, TaskCallback onDone) {
  const std::string& source = options.source;
  if (StartsWith(source, "http://") || StartsWith(source, "https://")) {
    ++sourceReads;
    calls.Add("source-read");
    // Created at the first download and then reused, so it keeps the download options of that
    // moment.
    if (!web) web = std::make_unique<engine::WebRequestService>(dispatcher, log, options.download);
    // No task stands for a download, so this flag is what makes HasPendingTasks report it.
    httpPending = true;
    web->Get(source, [this, onDone](engine::WebRequest& request) {
      httpPending = false;
      if (request.HasError()) {
        FailFetch("download failed: " + request.Error() + " (" + std::to_string(request.ResponseCode()) + ")", onDone);
        return;
      }
      std::string error;
      auto values = ValuesFromJson(request.Text(), &error);
      if (!values) {
        FailFetch(error, onDone);
        return;
      }
      ApplyFetched(std::move(*values), onDone);
    });
    return;
  }
  Schedule([this, onDone] {
    // Files are read when the task runs, not when the fetch was asked for, so the source set at
    // that time counts.
    const std::string& path = options.source;
    if (path.empty()) {
      // An empty source is a successful fetch of no values; activating it clears the remote values
      // and leaves the defaults.
      ApplyFetched({}, onDone);
      return;
    }
    // Counted before the address is checked, so failed attempts count as reads too.
    ++sourceReads;
    calls.Add("source-read");
    std::string file = path;
    if (StartsWith(path, "file://")) {
      file = engine::FilePathFromUrl(path);
      if (file.empty()) {
        FailFetch("unusable address " + path, onDone);
        return;
      }
    } else if (path.find("://") != std::string::npos) {
      FailFetch("unsupported address " + path, onDone);
      return;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      FailFetch("cannot read " + file, onDone);
      return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    auto values = ValuesFromJson(text.str(), &error);
    if (!values) {
      FailFetch(file + " is " + error, onDone);
      return;
    }
    ApplyFetched(std::move(*values), onDone);
  });
}

// Everything is stored before the callback runs, as it may read Info() or start the activation.
// SaveCache needs the new set and its time in place first.
void RemoteConfigService::ApplyFetched(std::map<std::string, std::string> values, TaskCallback onDone) {
  const double now = Now();
  fetched = std::move(values);
  fetchedAt = now;
  info.lastFetchStatus = LastFetchStatus::Success;
  info.fetchTime = now;
  SaveCache();
  FinishFetch(TaskStatus::Completed, onDone);
}

// Leaves the fetched set and its time alone, so earlier values stay usable and their expiry still
// runs from the last success.
void RemoteConfigService::FailFetch(const std::string& why, TaskCallback onDone) {
  log.Warning("Remote config source: {}", why);
  calls.Add("fetch-failed");
  info.lastFetchStatus = LastFetchStatus::Failure;
  info.lastFetchFailureReason = FetchFailureReason::Error;
  FinishFetch(TaskStatus::Faulted, onDone);
}

void RemoteConfigService::ActivateAsync(TaskCallback onDone) {
  calls.Add("activate");
  Schedule([this, onDone] {
    // Copied, not moved, because the fetched set is saved again and may be activated again. Keys
    // missing from the new set leave the active one and fall back to their defaults.
    if (fetchedAt) active = fetched;
    SaveCache();
    if (onDone) onDone(TaskStatus::Completed);
  });
}

ConfigValue RemoteConfigService::GetValue(std::string_view key) const {
  const std::string name(key);
  if (const auto found = active.find(name); found != active.end()) return ConfigValue{found->second, ValueSource::Remote};
  if (const auto found = defaults.find(name); found != defaults.end()) {
    return ConfigValue{found->second, ValueSource::Default};
  }
  return ConfigValue{};
}

std::map<std::string, std::string> RemoteConfigService::AllValues() const {
  std::map<std::string, std::string> all = defaults;
  for (const auto& [key, value] : active) all[key] = value;
  return all;
}

// Each early return leaves the service as if nothing had been fetched, so reads give defaults
// until a fetch and an activation.
void RemoteConfigService::LoadCache() {
  if (options.cacheFile.empty()) return;
  std::ifstream in(options.cacheFile, std::ios::binary);
  if (!in) return;
  std::ostringstream text;
  text << in.rdbuf();
  // The cache holds the values and the active set: twice the answer's limit.
  constexpr engine::JsonLimits kCacheLimits{2 * RemoteConfigOptions::kJsonLimits.maxBytes + 4096,
                                            RemoteConfigOptions::kJsonLimits.maxDepth + 1};
  const auto parsed = engine::ParseBoundedJson(text.str(), nullptr, kCacheLimits);
  if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("fetchTime") || !parsed["fetchTime"].is_number() ||
      !parsed.contains("values")) {
    log.Warning("Remote config cache {} is unreadable; ignoring it", options.cacheFile.string());
    return;
  }
  const std::string cachedSource =
      parsed.contains("source") && parsed["source"].is_string() ? parsed["source"].get<std::string>() : std::string();
  if (cachedSource != options.source) {
    // Fetched from somewhere else: the next fetch reads the new source at
    // once instead of serving the old values until the cache expires.
    log.Info("Remote config source is now '{}', the cache holds '{}'; its values wait for a fetch from the new source",
        options.source, cachedSource);
    return;
  }
  // Written out and parsed again so that cached values pass the same limits and text conversion as
  // a fetched answer.
  auto values = ValuesFromJson(parsed["values"].dump(), nullptr);
  if (!values) return;
  fetched = std::move(*values);
  fetchedAt = parsed["fetchTime"].get<double>();
  info.fetchTime = *fetchedAt;
  // Activated values stay active from one run to the next, as on a device.
  if (parsed.contains("active")) {
    // An unusable active set is skipped, while the fetched set loaded above is kept.
    if (auto activeValues = ValuesFromJson(parsed["active"].dump(), nullptr)) active = std::move(*activeValues);
  }
}

void RemoteConfigService::SaveCache() const {
  if (options.cacheFile.empty()) return;
  nlohmann::ordered_json out;
  out["source"] = options.source;
  // Without a fetch, 0.0 is written, which a later load takes as a fetch at second 0.
  out["fetchTime"] = fetchedAt.value_or(0.0);
  out["values"] = fetched;
  out["active"] = active;
  std::error_code ignored;
  // A failure here needs no report of its own, as opening the file below then fails and warns.
  if (options.cacheFile.has_parent_path()) std::filesystem::create_directories(options.cacheFile.parent_path(), ignored);
  // Written beside and renamed, so a killed run never leaves half a cache.
  const auto temporary = options.cacheFile.string() + ".tmp";
  {
    // The inner block closes the stream, and so flushes it, before the file is renamed.
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << out.dump();
    if (!file) {
      log.Warning("Remote config cache could not be written to {}", temporary);
      return;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, options.cacheFile, error);
  if (error) log.Warning("Remote config cache could not be kept: {}", error.message());
}

}  // namespace platform
