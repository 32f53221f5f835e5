/*
 * Wraps one spdlog logger whose single sink fans each line out to the console, an optional file
 * and any captures. A message must pass the logger's level first and then the level of each sink,
 * so muting the console leaves the file and captures running. Severities are translated on the way
 * in and back again for captures and Minimum.
 */
#include "engine/log/Logger.h"

#include "engine/log/LogCapture.h"

#include <spdlog/common.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <exception>

namespace engine {

namespace {

// Critical and trace fold into Error and Debug.
Severity SeverityFromSpdlog(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::trace:
    case spdlog::level::debug:
      return Severity::Debug;
    case spdlog::level::info:
      return Severity::Info;
    case spdlog::level::warn:
      return Severity::Warning;
    default:
      return Severity::Error;
  }
}

}  // namespace

// Hands every line to a LogCapture. The capture keeps its own mutex because
// base_sink's is not mutable and the capture's queries are const.
class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  LogCapture capture;

 protected:
  // base_sink calls this with its mutex held. The payload is the message before any pattern is
  // applied, and the view need only last for the call because Add copies it.
  void sink_it_(const spdlog::details::log_msg& message) override {
    capture.Add(SeverityFromSpdlog(message.level), std::string_view(message.payload.data(), message.payload.size()));
  }
  // Entries go straight into the capture's list, so nothing is waiting to be written.
  void flush_() override {}
};

namespace {

spdlog::level::level_enum ToSpdlog(Severity severity) {
  switch (severity) {
    case Severity::Debug:
      return spdlog::level::debug;
    case Severity::Info:
      return spdlog::level::info;
    case Severity::Warning:
      return spdlog::level::warn;
    case Severity::Error:
      return spdlog::level::err;
  }
  // Reached only by a value that none of the cases names.
  return spdlog::level::info;
}

// A sink's own level decides whether it prints; "off" mutes without removing it.
spdlog::level::level_enum ConsoleLevel(bool enabled, spdlog::level::level_enum minimum) {
  return enabled ? minimum : spdlog::level::off;
}

}  // namespace

Logger::Logger(LoggerOptions options)
    : name(std::move(options.name)),
      mux(std::make_shared<spdlog::sinks::dist_sink_mt>()),
      console(std::make_shared<spdlog::sinks::stderr_color_sink_mt>()) {
  console->set_pattern("[%H:%M:%S.%e] [%n] %^%l%$: %v");
  // Kept apart from the sink's level, which becomes off while muted, so SetConsole can bring it
  // back.
  consoleMinimum = options.consoleMinimum;
  console->set_level(ConsoleLevel(options.console, ToSpdlog(consoleMinimum)));
  mux->add_sink(console);

  // Built directly rather than through spdlog's factories, which would
  // register it globally under its name.
  logger = std::make_unique<spdlog::logger>(name, mux);
  logger->set_level(ToSpdlog(options.minimum));
  // Warnings and errors are flushed at once; lesser lines may sit in the file buffer until a later
  // flush.
  logger->flush_on(spdlog::level::warn);

  if (!options.filePath.empty()) {
    try {
      // Opens for appending and throws if it cannot, so a failed file never joins the mux.
      auto file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(options.filePath);
      file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
      mux->add_sink(std::move(file));
    } catch (const std::exception& e) {
      // The console sink is already attached, so the failure can be reported there and logging
      // goes on without the file.
      Error("Could not open log file {}: {}", options.filePath, e.what());
    }
  }
}

Logger::~Logger() { Flush(); }

void Logger::Log(Severity severity, std::string_view message) {
  logger->log(ToSpdlog(severity), spdlog::string_view_t(message.data(), message.size()));
}

// Asks only the logger's level, so it can be true while the console is muted.
bool Logger::ShouldLog(Severity severity) const { return logger->should_log(ToSpdlog(severity)); }

Severity Logger::Minimum() const { return SeverityFromSpdlog(logger->level()); }

// Applies ahead of every sink: at Warning, an Info line reaches no console, file or capture.
void Logger::SetMinimum(Severity minimum) { logger->set_level(ToSpdlog(minimum)); }

// The capture lives inside its sink, which the mux keeps alive after the local pointer is moved
// away, so the reference stays valid while the mux holds the sink. It receives only lines logged
// from now on.
LogCapture& Logger::AddCapture() {
  auto sink = std::make_shared<CaptureSink>();
  LogCapture& result = sink->capture;
  mux->add_sink(std::move(sink));
  return result;
}

// With a console minimum of Warning, false sets the sink to off and true sets it back to warn.
void Logger::SetConsole(bool enabled) { console->set_level(ConsoleLevel(enabled, ToSpdlog(consoleMinimum))); }

void Logger::Flush() { logger->flush(); }

}  // namespace engine
