#include "engine/log/Logger.h"
#include "engine/storage/KeyValueStore.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include "support/QuietLogger.h"
#include "support/TempFolder.h"

namespace engine {
namespace {

// The saved blob is this line repeated, so a torn write shows up as a mix of
// iteration numbers or a short length.
std::string Blob(int32_t iteration) {
  const std::string line = "iteration " + std::to_string(iteration) + ";";
  std::string blob;
  while (blob.size() < 64 * 1024) {
    blob += line;
  }
  return blob;
}

LoggerOptions Quiet() { return testsupport::QuietLoggerOptions(); }

// Child side: saves iteration after iteration, reporting each finished save
// with one byte on the pipe, until it is killed.
[[noreturn]] void SaveUntilKilled(const std::filesystem::path& file, int32_t first, int reportFd) {
  Logger log(Quiet());
  auto store = KeyValueStore::OpenFile(file, log);
  if (!store->IsPersistent()) {
    _exit(2);
  }
  for (int32_t iteration = first;; ++iteration) {
    store->SetString("blob", Blob(iteration));
    store->SetInt("iteration", iteration);
    if (!store->Save()) {
      _exit(3);
    }
    const char saved = 's';
    if (write(reportFd, &saved, 1) != 1) {
      _exit(4);
    }
  }
}

TEST(KeyValueStoreCrashTest, KilledWhileSavingKeepsTheLastSaveWhole) {
  const testsupport::TempFolder temp("mf-kv-crash");
  const std::filesystem::path& folder = temp.Path();
  const std::filesystem::path file = folder / "prefs.db";
  std::mt19937 random(std::random_device{}());
  Logger log(Quiet());

  int32_t recovered = 0;
  for (int round = 0; round < 10; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      SaveUntilKilled(file, recovered + 1, fds[1]);
    }
    close(fds[1]);

    // Let a few saves land, then kill after a random pause of up to a few
    // saves' length, so the kill falls at a different point of a save
    // each round.
    const int savesBeforeKill = 2 + static_cast<int>(random() % 4);
    int reported = 0;
    char byte = 0;
    while (reported < savesBeforeKill && read(fds[0], &byte, 1) == 1) {
      ++reported;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 15000));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(fds[0]);
    ASSERT_EQ(reported, savesBeforeKill) << "the saving process stopped early, status " << status;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    auto store = KeyValueStore::OpenFile(file, log);
    ASSERT_TRUE(store->IsPersistent());
    ASSERT_TRUE(store->HasKey("iteration")) << "round " << round;
    const int32_t iteration = store->GetInt("iteration", -1);
    // Every reported save was committed before it was reported.
    EXPECT_GE(iteration, recovered + reported) << "round " << round;
    const std::string blob = store->GetString("blob");
    EXPECT_TRUE(blob == Blob(iteration))
        << "round " << round << ": iteration " << iteration << " but a blob of " << blob.size()
        << " bytes starting '" << blob.substr(0, 24) << "'";
    recovered = iteration;
  }
}

}  // namespace
}  // namespace engine
