#pragma once

#include "engine/log/Logger.h"

namespace testsupport {

// Logger options for tests: nothing on the console; read lines through a capture.
inline engine::LoggerOptions QuietLoggerOptions(engine::Severity minimum = engine::Severity::Info) {
  engine::LoggerOptions options;
  options.console = false;
  options.minimum = minimum;
  return options;
}

}  // namespace testsupport
