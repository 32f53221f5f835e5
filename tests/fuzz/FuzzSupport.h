#pragma once

#include "engine/log/Logger.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzsupport {

// One quiet log for the whole run: nothing on the console, nothing kept.
inline engine::Logger& QuietLog() {
  static engine::Logger log([] {
    engine::LoggerOptions options;
    options.console = false;
    options.minimum = engine::Severity::Error;
    return options;
  }());
  return log;
}

inline std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

}  // namespace fuzzsupport
