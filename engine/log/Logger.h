#pragma once

// The light fmt header: format strings are checked at compile time here, and
// the formatting itself happens in the fmt library.
#include <fmt/core.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace spdlog {
class logger;
namespace sinks {
class sink;
template <typename Mutex>
class dist_sink;
}  // namespace sinks
}  // namespace spdlog

namespace engine {

enum class Severity { Debug, Info, Warning, Error };

struct LoggerOptions {
  std::string name = "march-fire";
  bool console = true;   // coloured lines on stderr
  std::string filePath;  // optional log file, appended to; empty means none
  Severity minimum = Severity::Info;  // what reaches any sink (file, captures)
  // What the console shows of that: a player's terminal wants only trouble,
  // a developer's --verbose everything.
  Severity consoleMinimum = Severity::Debug;
};

class LogCapture;

// The engine's log. Each World owns one; it is never put in spdlog's global
// registry, so two Worlds in one process keep separate logs.
// Logging is thread-safe; so are AddCapture and SetConsole.
class Logger {
 public:
  explicit Logger(LoggerOptions options = {});
  ~Logger();

  // Stores and subsystems keep references to the Logger, so it stays put.
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  // Plain messages are written as given; braces in them are not placeholders.
  void Log(Severity severity, std::string_view message);
  void Debug(std::string_view message) { Log(Severity::Debug, message); }
  void Info(std::string_view message) { Log(Severity::Info, message); }
  void Warning(std::string_view message) { Log(Severity::Warning, message); }
  void Error(std::string_view message) { Log(Severity::Error, message); }

  template <class... Args>
  void Log(Severity severity, fmt::format_string<Args...> format, Args&&... args) {
    // Skip the formatting work for lines nobody will see.
    if (ShouldLog(severity)) {
      Log(severity, std::string_view(fmt::format(format, std::forward<Args>(args)...)));
    }
  }
  template <class... Args>
  void Debug(fmt::format_string<Args...> format, Args&&... args) {
    Log(Severity::Debug, format, std::forward<Args>(args)...);
  }
  template <class... Args>
  void Info(fmt::format_string<Args...> format, Args&&... args) {
    Log(Severity::Info, format, std::forward<Args>(args)...);
  }
  template <class... Args>
  void Warning(fmt::format_string<Args...> format, Args&&... args) {
    Log(Severity::Warning, format, std::forward<Args>(args)...);
  }
  template <class... Args>
  void Error(fmt::format_string<Args...> format, Args&&... args) {
    Log(Severity::Error, format, std::forward<Args>(args)...);
  }

  bool ShouldLog(Severity severity) const;
  Severity Minimum() const;
  void SetMinimum(Severity minimum);

  // Attaches a sink that keeps every line from now on, for tests to read.
  // The capture lives as long as the Logger.
  LogCapture& AddCapture();
  void SetConsole(bool enabled);
  void Flush();

  const std::string& Name() const { return name; }

 private:
  std::string name;
  std::unique_ptr<spdlog::logger> logger;
  // shared_ptr because spdlog's API takes its sinks that way. Every sink
  // hangs off this mux, which locks while it adds a sink, so captures can be
  // added while other threads log; it also keeps the captures alive.
  std::shared_ptr<spdlog::sinks::dist_sink<std::mutex>> mux;
  std::shared_ptr<spdlog::sinks::sink> console;  // kept to mute it in place
  Severity consoleMinimum = Severity::Debug;
};

}  // namespace engine
