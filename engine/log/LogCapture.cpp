/*
 * Keeps logged messages in arrival order and searches them by substring, case-sensitively. Add and
 * the queries take the same mutex.
 */
#include "engine/log/LogCapture.h"

#include <algorithm>

namespace engine {

const std::vector<LogEntry>& LogCapture::Entries() const {
  std::lock_guard lock(entriesMutex);
  return entries;
}

// Takes no lock here: Count locks entriesMutex, and a std::mutex must not be locked twice by one
// thread.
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

void LogCapture::Add(Severity severity, std::string_view text) {
  // The text is copied before locking, which keeps the string's allocation outside the time other
  // threads wait.
  LogEntry entry{severity, std::string(text)};
  std::lock_guard lock(entriesMutex);
  entries.push_back(std::move(entry));
}

}  // namespace engine
