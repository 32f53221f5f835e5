/*
 * Stores log lines in memory and answers substring searches over them. Lines come in through
 * sink_it_, which base_sink calls while holding its own mutex; entriesMutex guards the list
 * against queries, which never take that first mutex.
 */
#include "engine/log/LogCapture.h"

#include <algorithm>

namespace engine {

Severity SeverityFromSpdlog(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::trace:
    case spdlog::level::debug:
      return Severity::Debug;
    case spdlog::level::info:
      return Severity::Info;
    case spdlog::level::warn:
      return Severity::Warning;
    // Takes err and critical, and also off.
    default:
      return Severity::Error;
  }
}

const std::vector<LogEntry>& LogCapture::Entries() const {
  std::lock_guard lock(entriesMutex);
  return entries;
}

// Count takes the lock, so locking here too would deadlock on the non-recursive mutex. An empty
// substring matches every entry.
bool LogCapture::Contains(std::string_view substring) const { return Count(substring) > 0; }

bool LogCapture::Contains(Severity severity, std::string_view substring) const {
  std::lock_guard lock(entriesMutex);
  return std::any_of(entries.begin(), entries.end(), [&](const LogEntry& entry) {
    return entry.severity == severity && entry.text.find(substring) != std::string::npos;
  });
}

std::size_t LogCapture::Count(std::string_view substring) const {
  std::lock_guard lock(entriesMutex);
  return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), [&](const LogEntry& entry) {
    return entry.text.find(substring) != std::string::npos;
  }));
}

void LogCapture::Clear() {
  std::lock_guard lock(entriesMutex);
  entries.clear();
}

void LogCapture::sink_it_(const spdlog::details::log_msg& message) {
  // The payload is only a view into the logging call's buffer, so the text is copied, before the
  // lock to keep that short.
  LogEntry entry{SeverityFromSpdlog(message.level),
                 std::string(message.payload.data(), message.payload.size())};
  std::lock_guard lock(entriesMutex);
  entries.push_back(std::move(entry));
}

}  // namespace engine
