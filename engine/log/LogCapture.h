#pragma once

#include "engine/log/Logger.h"

#include <spdlog/sinks/base_sink.h>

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

// Critical and trace fold into Error and Debug.
Severity SeverityFromSpdlog(spdlog::level::level_enum level);

// A sink that remembers every line it receives, so tests can assert on what
// was logged. Writing is thread-safe; the queries lock too, but Entries()
// hands out the live list, so read it once the logging threads are done.
class LogCapture final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  const std::vector<LogEntry>& Entries() const;
  bool Contains(std::string_view substring) const;
  bool Contains(Severity severity, std::string_view substring) const;
  std::size_t Count(std::string_view substring) const;
  void Clear();

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override;
  void flush_() override {}

 private:
  // Separate from the sink's own mutex because base_sink's is not mutable
  // and the queries are const.
  mutable std::mutex entriesMutex;
  std::vector<LogEntry> entries;
};

}  // namespace engine
