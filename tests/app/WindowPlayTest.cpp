// The game in its real window, played from outside the process the way a
// player does: an X server of the test's own (Xvfb), synthetic pointer events
// through xdotool, and the game's log as the only view inside. Tap to play,
// drag to steer, the level ends, Claim, and the next level's menu shows the
// new balance.
//
// Every wait is on a log line, with time-outs that only guard against a hang:
// a loaded machine draws this window at a few frames a second.
#include "support/BinaryRun.h"
#include "support/LevelContent.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testsupport::LevelContent;
using testsupport::Row;

bool OnPath(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A child started through the shell with `exec`, so its pid is the program's.
class Child {
 public:
  explicit Child(const std::string& command) {
    pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Child() { Stop(SIGKILL); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Sends the signal and waits up to `patience` for the exit; the exit code, or nothing.
  std::optional<int> Stop(int signal, std::chrono::seconds patience = std::chrono::seconds(60)) {
    if (pid <= 0) return exitCode;
    kill(pid, signal);
    const auto deadline = Clock::now() + patience;
    int status = 0;
    while (Clock::now() < deadline) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        if (WIFEXITED(status)) exitCode = WEXITSTATUS(status);
        return exitCode;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    pid = -1;
    return std::nullopt;
  }

 private:
  pid_t pid = -1;
  std::optional<int> exitCode;
};

// Polls until `ready` holds; false when the guard ran out first.
bool WaitFor(const std::function<bool()>& ready, std::chrono::seconds guard) {
  const auto deadline = Clock::now() + guard;
  while (Clock::now() < deadline) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return ready();
}

// Where the game's window is on the X screen, and how its screens, laid out
// for 1080 x 1920, are scaled into it (the canvas blends the width and
// height ratios half and half, in log space).
struct WindowGeometry {
  std::string id;
  int width = 0;
  int height = 0;

  double Scale() const {
    return std::exp2((std::log2(width / 1080.0) + std::log2(height / 1920.0)) / 2.0);
  }
  // A point of a centre-anchored layout (y up) in window pixels (y down).
  std::pair<int, int> FromCentre(double x, double y) const {
    return {static_cast<int>(std::lround(width / 2.0 + x * Scale())),
            static_cast<int>(std::lround(height / 2.0 - y * Scale()))};
  }
  // A point given from the top-right corner, in layout units.
  std::pair<int, int> FromTopRight(double left, double down) const {
    return {static_cast<int>(std::lround(width - left * Scale())), static_cast<int>(std::lround(down * Scale()))};
  }
};

class WindowPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"}) {
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh installs it)";
    }
    root = temp.Create();
    // Xvfb picks a free display and writes its number to the descriptor.
    const fs::path displayFile = root / "display";
    server.emplace("Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>" + displayFile.string() +
                   " 2>/dev/null");
    ASSERT_TRUE(WaitFor([&] { return ReadAll(displayFile).find('\n') != std::string::npos; }, std::chrono::seconds(60)))
        << "Xvfb gave no display";
    std::string number = ReadAll(displayFile);
    number.erase(number.find_last_not_of(" \n") + 1);
    display = ":" + number;
  }

  std::string Xdotool(const std::string& arguments) {
    return testsupport::RunCommandLine("DISPLAY=" + display + " xdotool " + arguments + " 2>&1").out;
  }

  void Click(std::pair<int, int> at) {
    Xdotool("mousemove --window " + window.id + " " + std::to_string(at.first) + " " + std::to_string(at.second) +
            " click 1");
  }

  bool LogHas(const std::string& text) { return ReadAll(logFile).find(text) != std::string::npos; }
  size_t LogCount(const std::string& text) {
    const std::string log = ReadAll(logFile);
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
    return count;
  }
  // Waits for the line, and says what the log ended with if it never came.
  void ExpectLine(const std::string& text, std::chrono::seconds guard) {
    const bool seen = WaitFor([&] { return LogHas(text); }, guard);
    if (!seen) {
      const std::string log = ReadAll(logFile);
      FAIL() << "no \"" << text << "\" within " << guard.count() << " s; the log ends with:\n"
             << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    }
  }

  testsupport::TempFolder temp{"mf-window-play"};
  fs::path root;
  std::optional<Child> server;
  std::string display;
  fs::path logFile;
  WindowGeometry window;
};

TEST_F(WindowPlayTest, TapDragFinishClaimAndTheNextMenuShowsTheBalance) {
  // One gate whose halves differ a lot, far enough down the road for the drag
  // to land first; no enemies, so the end fight is won at once.
  LevelContent content({Row(1, "Normal", 30, {"Start", "", "", "", "", "", "", "", "Gate:0.5;Add-Blue-9;Add-Blue-1",
                                                "", "", "End"}),
                        Row(2, "Normal", 30, {"Start", "", "", "", "End"})});
  const std::string data = content.DataFolder("player");
  logFile = root / "game.out";
  // --verbose: the log lines on stderr, which is not buffered, so each one is
  // in the file as it happens. The X server and GL driver leave a few hundred
  // bytes behind at exit where the leak checker cannot name them (as in the
  // screenshot test); every other sanitizer check stays on.
  Child game("env DISPLAY=" + display + " ASAN_OPTIONS=detect_leaks=0 " + MF_BINARY + " --verbose --content " + content.Content() +
             " --data-dir " + data + " play >" + logFile.string() + " 2>&1");

  ASSERT_NO_FATAL_FAILURE(ExpectLine("Main menu: level 1, balance 0 coins", std::chrono::seconds(240)));
  const std::string found = Xdotool("search --onlyvisible --name '^March Fire$'");
  window.id = found.substr(0, found.find('\n'));
  ASSERT_FALSE(window.id.empty()) << found;
  const std::string geometry = Xdotool("getwindowgeometry --shell " + window.id);
  std::smatch match;
  ASSERT_TRUE(std::regex_search(geometry, match, std::regex("WIDTH=(\\d+)\\s+HEIGHT=(\\d+)"))) << geometry;
  window.width = std::stoi(match[1]);
  window.height = std::stoi(match[2]);

  // Tap to play: the whole screen under the menu's widgets is the tap area.
  const std::pair<int, int> middle = window.FromCentre(0.0, 0.0);
  ASSERT_TRUE(WaitFor(
      [&] {
        if (LogHas("GUI: show UIGameplay")) return true;
        Click(middle);
        return WaitFor([&] { return LogHas("GUI: show UIGameplay"); }, std::chrono::seconds(20));
      },
      std::chrono::seconds(240)))
      << ReadAll(logFile).substr(0, 4000);

  // Drag to steer: press, slide a third of the window to the left, and keep
  // the finger there until the finish, so however few frames the game draws
  // it sees the press and the slide.
  const std::pair<int, int> start = window.FromCentre(0.0, -400.0);
  std::string drag = "mousemove --window " + window.id + " " + std::to_string(start.first) + " " +
                     std::to_string(start.second) + " mousedown 1 sleep 1";
  for (int step = 1; step <= 20; ++step) {
    drag += " mousemove --window " + window.id + " " + std::to_string(start.first - window.width * step / 60) + " " +
            std::to_string(start.second) + " sleep 0.2";
  }
  Xdotool(drag);
  ASSERT_NO_FATAL_FAILURE(ExpectLine("GUI: show UIEndGame", std::chrono::seconds(300)));
  Xdotool("mouseup 1");

  // The end screen: an interstitial may come first (its close button is in
  // the top-right corner), then Continue, then the normal claim.
  const std::pair<int, int> closeAd = window.FromTopRight(110.0, 130.0);
  const std::pair<int, int> continueButton = window.FromCentre(0.0, -420.0);
  const std::pair<int, int> claimButton = window.FromCentre(0.0, 5.0);
  const bool claimed = WaitFor(
      [&] {
        if (LogHas("End screen: claimed")) return true;
        if (LogCount("interstitial opened") > LogCount("interstitial closed")) {
          Click(closeAd);
        } else if (!LogHas("End screen: continue")) {
          Click(continueButton);
        } else {
          Click(claimButton);
        }
        // One tap at a time: give the game time to answer before the next.
        WaitFor([&] { return LogHas("End screen: claimed"); }, std::chrono::seconds(5));
        return LogHas("End screen: claimed");
      },
      std::chrono::seconds(300));
  ASSERT_TRUE(claimed) << ReadAll(logFile).substr(0, 4000);

  const std::string log = ReadAll(logFile);
  ASSERT_TRUE(std::regex_search(log, match, std::regex("End screen: claimed (\\d+) coins, balance (\\d+) coins")));
  const std::string paid = match[1];
  EXPECT_EQ(match[2], paid) << "a first level's reward is the whole balance";
  ASSERT_NO_FATAL_FAILURE(ExpectLine("Main menu: level 2, balance " + paid + " coins", std::chrono::seconds(120)));

  // The drag steered the crowd through the +9 half of the gate.
  ASSERT_NO_FATAL_FAILURE(ExpectLine("Level 1 (Normal): won", std::chrono::seconds(60)));
  const std::string all = ReadAll(logFile);
  EXPECT_TRUE(std::regex_search(all, match, std::regex("Level 1 \\(Normal\\): won, \\+(\\d+) coins, crowd (\\d+) -> (\\d+)")));
  EXPECT_EQ(match[1], paid);
  EXPECT_EQ(std::stoi(match[3]), std::stoi(match[2]) + 9) << match[0];

  // Closing it like a player would: the game saves and exits cleanly.
  EXPECT_EQ(game.Stop(SIGTERM), std::optional<int>(0));
}

}  // namespace
