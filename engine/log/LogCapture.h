#pragma once

#include "engine/log/Logger.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct LogEntry {
  Severity severity = Severity::Info;
  std::string text;  // the message alone: no time, name or level prefix
};

// Every line the logger sends it, kept so tests can assert on what was
// logged (fed by a sink inside Logger.cpp, so this header stays free of
// spdlog). Writing is thread-safe; the queries lock too, but Entries()
// hands out the live list, so read it once the logging threads are done.
class LogCapture {
 public:
  const std::vector<LogEntry>& Entries() const;
  bool Contains(std::string_view substring) const;
  bool Contains(Severity severity, std::string_view substring) const;
  std::size_t Count(std::string_view substring) const;
  void Clear();

 private:
  friend class CaptureSink;  // Logger.cpp
  void Add(Severity severity, std::string_view text);

  mutable std::mutex entriesMutex;
  std::vector<LogEntry> entries;
};

}  // namespace engine
