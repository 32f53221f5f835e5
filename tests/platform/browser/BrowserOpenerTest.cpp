/*
 * Checks which addresses a browser opener accepts, how it starts xdg-open and how it collects
 * ended child processes. Most of it runs against a recording launcher, whose answers are steered
 * through a record that the fixture keeps; the last two tests start real processes through the
 * POSIX launcher. An accepted address becomes a spawn, the returned pid counts as a running child,
 * and ReapFinished later asks the launcher about it.
 */
#include "platform/browser/BrowserOpener.h"

#include "engine/log/LogCapture.h"
#include "engine/log/Logger.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Writes down every start instead of starting anything.
struct LauncherRecord {
  std::vector<std::pair<std::string, std::string>> spawns;
  std::vector<long> reapAsked;
  bool failSpawn = false;
  // One answer for every pid: while false, each child counts as still running; once true, the next
  // reap finds them all ended.
  bool childrenDone = false;
};

class RecordingLauncher : public platform::ProcessLauncher {
 public:
  explicit RecordingLauncher(LauncherRecord& record) : record(record) {}
  // The attempt is recorded before the failure check, so a failed start also appears in spawns.
  // Pids follow from the count, so the first start gets 1001 and the second 1002, which keeps them
  // positive and distinct.
  long Spawn(const std::string& program, const std::string& argument, std::string& error) override {
    record.spawns.emplace_back(program, argument);
    if (record.failSpawn) {
      error = "No such file or directory";
      return -1;
    }
    return 1000 + static_cast<long>(record.spawns.size());
  }
  bool TryReap(long pid) override {
    record.reapAsked.push_back(pid);
    return record.childrenDone;
  }

 private:
  // A reference, because the opener takes ownership of the launcher; the test can still read and
  // change the record through the fixture.
  LauncherRecord& record;
};

class BrowserOpenerTest : public ::testing::Test {
 protected:
  // The capture belongs to the logger, so log must be declared before capture: members are
  // initialised in declaration order, whatever this list says.
  BrowserOpenerTest() : log(QuietOptions()), capture(log.AddCapture()) {}

  // Static because it runs while the first member is being initialised, before the rest of the
  // fixture exists.
  static engine::LoggerOptions QuietOptions() {
    engine::LoggerOptions options;
    options.console = false;
    return options;
  }

  std::unique_ptr<platform::BrowserOpener> MakeOpener(bool display) {
    // The display flag is captured by value, since the opener calls the function after this
    // parameter is gone.
    return std::make_unique<platform::BrowserOpener>(log, std::make_unique<RecordingLauncher>(record),
                                                     [display] { return display; });
  }

  engine::Logger log;
  engine::LogCapture& capture;
  LauncherRecord record;
};

TEST_F(BrowserOpenerTest, AWebAddressGoesToXdgOpenAsItsOneArgument) {
  auto opener = MakeOpener(true);
  // The characters after the query would run commands or split the line in a shell; the address
  // has to arrive at the program unchanged.
  const std::string address = "https://pages.example.com/privacy?lang=en&x=1;$(reboot)`id`";
  EXPECT_TRUE(opener->Open(address));
  ASSERT_EQ(record.spawns.size(), 1u);
  EXPECT_EQ(record.spawns[0].first, "xdg-open");
  EXPECT_EQ(record.spawns[0].second, address);
  EXPECT_EQ(opener->RunningChildren(), 1u);
}

TEST_F(BrowserOpenerTest, OnlyHttpAndHttpsAddressesAreOpened) {
  struct Case {
    const char* address;
    bool opened;
  };
  const Case cases[] = {
      {"http://example.com", true},
      {"https://example.com/terms", true},
      {"HTTPS://Example.com/Terms", true},
      {"file:///etc/passwd", false},
      {"/home/player/notes.txt", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {"https://", false},
      {"https:///etc/passwd", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--help", false},
      {"", false},
      {"-https://example.com", false},
  };
  for (const Case& c : cases) {
    // Assigning resets the record in place, so references to it stay valid. Together with the
    // cleared capture this keeps one row's spawns and warnings from counting for the next.
    record = {};
    capture.Clear();
    auto opener = MakeOpener(true);
    EXPECT_EQ(opener->Open(c.address), c.opened) << c.address;
    EXPECT_EQ(record.spawns.size(), c.opened ? 1u : 0u) << c.address;
    EXPECT_EQ(capture.Contains(engine::Severity::Warning, "refused to open"), !c.opened) << c.address;
  }
}

TEST_F(BrowserOpenerTest, WithoutADisplayTheAddressIsLoggedAndNothingStarts) {
  auto opener = MakeOpener(false);
  // Opening still counts as a success here, as the log line takes the place of the browser.
  EXPECT_TRUE(opener->Open("https://example.com/privacy"));
  EXPECT_TRUE(record.spawns.empty());
  EXPECT_TRUE(capture.Contains("no display; the page is https://example.com/privacy"));
}

TEST_F(BrowserOpenerTest, AFailedStartIsReportedAsAFailure) {
  record.failSpawn = true;
  auto opener = MakeOpener(true);
  EXPECT_FALSE(opener->Open("https://example.com"));
  // A negative pid from the launcher must not be kept as a child, or later reaping would ask about
  // a process that never existed.
  EXPECT_EQ(opener->RunningChildren(), 0u);
  EXPECT_TRUE(capture.Contains(engine::Severity::Warning, "could not start xdg-open"));
}

TEST_F(BrowserOpenerTest, EndedOpenersAreReapedWithoutWaitingForRunningOnes) {
  auto opener = MakeOpener(true);
  ASSERT_TRUE(opener->Open("https://example.com/1"));
  ASSERT_TRUE(opener->Open("https://example.com/2"));
  opener->ReapFinished();
  EXPECT_EQ(opener->RunningChildren(), 2u);  // still running: kept, not waited for
  record.childrenDone = true;
  opener->ReapFinished();
  EXPECT_EQ(opener->RunningChildren(), 0u);
}

// The real launcher, on programs that are not a browser.
TEST(PosixProcessLauncherTest, StartsAProgramWithoutAShellAndReapsIt) {
  const testsupport::TempFolder temp("mf-launcher");
  const std::filesystem::path folder = temp.Create();
  platform::PosixProcessLauncher launcher;
  std::string error;
  // Through a shell this would make "a" and then run "b"; spawned, mkdir gets
  // the one argument as it is and makes a folder named "a;b".
  const long pid = launcher.Spawn("mkdir", (folder / "a;b").string(), error);
  ASSERT_GT(pid, 0) << error;
  bool reaped = false;
  // TryReap doesn't block, so the test asks up to 5000 times with a pause of at least a
  // millisecond, giving mkdir about five seconds or more before it fails.
  for (int i = 0; i < 5000 && !reaped; ++i) {
    reaped = launcher.TryReap(pid);
    if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(reaped);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "a;b"));
  EXPECT_FALSE(std::filesystem::exists(folder / "a"));
}

TEST(PosixProcessLauncherTest, AMissingProgramIsAFailedStart) {
  platform::PosixProcessLauncher launcher;
  std::string error;
  EXPECT_LT(launcher.Spawn("march-fire-no-such-program", "https://example.com", error), 0);
  EXPECT_FALSE(error.empty());
}

}  // namespace
