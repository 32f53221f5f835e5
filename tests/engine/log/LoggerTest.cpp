/*
 * Checks the logger from call to output: lines are filtered by minimum severity, formatted, then
 * passed to the attached captures, the console and an optional file. Most tests build their own
 * quiet logger, attach a capture and compare what it recorded, so no state passes between them.
 * The console and bad-file tests redirect stderr instead, and the file test reads the log back
 * from disk. Captures are held by reference and belong to the logger's lifetime, so they are read
 * while it is still alive.
 */
#include "engine/log/LogCapture.h"
#include "engine/log/Logger.h"

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include "support/QuietLogger.h"
#include "support/TempFolder.h"

namespace engine {
namespace {

// With no argument the minimum is Info, so a test that needs debug lines must ask for
// Severity::Debug.
LoggerOptions Quiet(Severity minimum = Severity::Info) { return testsupport::QuietLoggerOptions(minimum); }

TEST(LoggerTest, EachSeverityIsCapturedWithTheBareMessage) {
  Logger log(Quiet(Severity::Debug));
  LogCapture& capture = log.AddCapture();

  log.Debug("debug line");
  log.Info("info line");
  log.Warning("warning line");
  log.Error("error line");

  const std::vector<LogEntry> expected = {
      {Severity::Debug, "debug line"},
      {Severity::Info, "info line"},
      {Severity::Warning, "warning line"},
      {Severity::Error, "error line"},
  };
  // This has to be an ASSERT: a wrong size ends the test here, before the loop indexes past the
  // shorter list.
  ASSERT_EQ(capture.Entries().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(capture.Entries()[i].severity, expected[i].severity) << i;
    EXPECT_EQ(capture.Entries()[i].text, expected[i].text) << i;
  }
}

TEST(LoggerTest, TemplatesFormatAndPlainMessagesKeepTheirBraces) {
  Logger log(Quiet());
  LogCapture& capture = log.AddCapture();

  log.Info("{} soldiers at {:.1f} m", 12, 3.5);
  log.Warning("gate {} missing", std::string("G2"));
  // Passed without arguments, this text must not be treated as a format string. If it were, {:d}
  // would have no value to print and the line could not come out unchanged.
  const std::string braces = "literal {} and {:d} stay";
  log.Error(braces);
  log.Info(std::string_view("{}"));

  ASSERT_EQ(capture.Entries().size(), 4u);
  EXPECT_EQ(capture.Entries()[0].text, "12 soldiers at 3.5 m");
  EXPECT_EQ(capture.Entries()[1].text, "gate G2 missing");
  EXPECT_EQ(capture.Entries()[2].text, braces);
  EXPECT_EQ(capture.Entries()[3].text, "{}");
}

TEST(LoggerTest, LinesBelowTheMinimumAreDropped) {
  struct Case {
    Severity minimum;
    std::vector<Severity> kept;
  };
  const std::vector<Case> cases = {
      {Severity::Debug, {Severity::Debug, Severity::Info, Severity::Warning, Severity::Error}},
      {Severity::Info, {Severity::Info, Severity::Warning, Severity::Error}},
      {Severity::Warning, {Severity::Warning, Severity::Error}},
      {Severity::Error, {Severity::Error}},
  };
  for (const Case& c : cases) {
    Logger log(Quiet(c.minimum));
    LogCapture& capture = log.AddCapture();
    // Calls with arguments and calls without are mixed on purpose of coverage: the severity filter
    // has to hold for both. With minimum Warning, for example, the first two lines vanish and the
    // last two stay.
    log.Debug("line {}", 0);
    log.Info("line {}", 1);
    log.Warning("line");
    log.Error("line");
    std::vector<Severity> seen;
    for (const LogEntry& entry : capture.Entries()) {
      seen.push_back(entry.severity);
    }
    EXPECT_EQ(seen, c.kept) << "minimum " << static_cast<int>(c.minimum);
  }
}

TEST(LoggerTest, DebugIsOffByDefaultAndMinimumCanChange) {
  Logger log(Quiet());
  LogCapture& capture = log.AddCapture();
  EXPECT_EQ(log.Minimum(), Severity::Info);
  EXPECT_FALSE(log.ShouldLog(Severity::Debug));
  log.Debug("hidden");
  // The change applies to later lines only; "hidden" was dropped when it was logged and does not
  // reappear.
  log.SetMinimum(Severity::Debug);
  log.Debug("shown");
  EXPECT_FALSE(capture.Contains("hidden"));
  EXPECT_TRUE(capture.Contains(Severity::Debug, "shown"));
}

TEST(LoggerTest, CaptureQueries) {
  Logger log(Quiet());
  LogCapture& capture = log.AddCapture();
  log.Info("coins saved");
  log.Warning("coins missing");
  log.Error("store failed");

  EXPECT_TRUE(capture.Contains("coins"));
  EXPECT_FALSE(capture.Contains("gems"));
  EXPECT_TRUE(capture.Contains(Severity::Warning, "coins"));
  // Severity and text must match on the same entry. An error line exists and "coins" lines exist,
  // but no error line mentions coins, so the answer is false.
  EXPECT_FALSE(capture.Contains(Severity::Error, "coins"));
  EXPECT_TRUE(capture.Contains(Severity::Error, "store"));
  EXPECT_EQ(capture.Count("coins"), 2u);
  EXPECT_EQ(capture.Count("store"), 1u);
  EXPECT_EQ(capture.Count(""), 3u);

  capture.Clear();
  EXPECT_TRUE(capture.Entries().empty());
  log.Info("after clear");
  EXPECT_EQ(capture.Count(""), 1u);
}

TEST(LoggerTest, EveryCaptureSeesLinesFromWhenItWasAdded) {
  Logger log(Quiet());
  LogCapture& first = log.AddCapture();
  log.Info("one");
  // A new capture starts empty and is not given earlier lines, so it misses "one" and holds a
  // single entry at the end.
  LogCapture& second = log.AddCapture();
  log.Info("two");
  EXPECT_EQ(first.Count(""), 2u);
  EXPECT_EQ(second.Count(""), 1u);
  EXPECT_TRUE(second.Contains("two"));
}

TEST(LoggerTest, LoggersWithTheSameNameStaySeparateAndUnregistered) {
  Logger a(Quiet());
  Logger b(Quiet());
  LogCapture& captureA = a.AddCapture();
  LogCapture& captureB = b.AddCapture();

  a.Info("only in a");
  b.Info("only in b");

  EXPECT_EQ(a.Name(), b.Name());
  EXPECT_TRUE(captureA.Contains("only in a"));
  EXPECT_FALSE(captureA.Contains("only in b"));
  EXPECT_TRUE(captureB.Contains("only in b"));
  EXPECT_FALSE(captureB.Contains("only in a"));
  // spdlog's global registry accepts a name only once and throws on a second registration. Staying
  // out of it is what lets two loggers share a name, and the registry lookup therefore finds
  // nothing.
  EXPECT_EQ(spdlog::get(a.Name()), nullptr);
}

TEST(LoggerTest, ConcurrentLinesAreAllCaptured) {
  Logger log(Quiet());
  LogCapture& capture = log.AddCapture();
  constexpr int kThreads = 4;
  constexpr int kLines = 250;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is copied because the loop changes t while threads run. The logger is
    // shared by reference, so the threads must be joined before it goes out of scope.
    threads.emplace_back([&log, t] {
      for (int i = 0; i < kLines; ++i) {
        log.Info("thread {} line {}", t, i);
      }
    });
  }
  // Adding a capture while others log must be safe too.
  LogCapture& late = log.AddCapture();
  for (std::thread& thread : threads) {
    thread.join();
  }
  // Each message contains "line" once, so 4 threads times 250 lines gives 1000 matches; a lost or
  // doubled entry changes the count.
  EXPECT_EQ(capture.Count("line"), static_cast<std::size_t>(kThreads * kLines));
  EXPECT_EQ(capture.Count("thread 3 line 249"), 1u);
  // How many threaded lines the late capture saw depends on timing, so only a line logged after
  // the joins can be checked.
  log.Info("after join");
  EXPECT_TRUE(late.Contains("after join"));
}

TEST(LoggerTest, ConsoleWritesToStderrUntilSilenced) {
  Logger log;  // console on by default
  testing::internal::CaptureStderr();
  log.Warning("loud line");
  log.SetConsole(false);
  log.Warning("quiet line");
  log.SetConsole(true);
  log.Warning("loud again");
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_NE(written.find("loud line"), std::string::npos) << written;
  EXPECT_EQ(written.find("quiet line"), std::string::npos) << written;
  EXPECT_NE(written.find("loud again"), std::string::npos) << written;
}

class LoggerFileTest : public testing::Test {
 protected:
  testsupport::TempFolder temp{"mf-log"};
  // This refers into temp, and members are initialised in declaration order, so temp has to stay
  // declared above it.
  const std::filesystem::path& folder = temp.Path();
};

TEST_F(LoggerFileTest, FileSinkGetsEveryLine) {
  // The test does not create the "logs" subfolder itself, so opening the file has to cope with a
  // missing parent.
  const std::filesystem::path file = folder / "logs" / "game.log";
  {
    LoggerOptions options = Quiet();
    options.filePath = file.string();
    // The logger lives only in this inner scope. It is destroyed before the file is read, so the
    // check does not depend on when lines are flushed.
    Logger log(options);
    log.Info("first line");
    log.Error("second {}", 2);
  }
  std::ifstream in(file);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("first line"), std::string::npos) << text;
  EXPECT_NE(text.find("second 2"), std::string::npos) << text;
}

TEST_F(LoggerFileTest, UnopenableFileIsReportedAndTheLoggerKeepsWorking) {
  std::filesystem::create_directories(folder);
  LoggerOptions options;
  options.filePath = folder.string();  // a folder cannot be opened as a file
  // Redirection starts before construction because the open failure is reported from the
  // constructor. The default options are used here since the report is expected on the console.
  testing::internal::CaptureStderr();
  Logger log(options);
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_NE(written.find("Could not open log file " + folder.string()), std::string::npos) << written;

  log.SetConsole(false);
  LogCapture& capture = log.AddCapture();
  log.Info("still logging");
  EXPECT_TRUE(capture.Contains("still logging"));
}

}  // namespace
}  // namespace engine
