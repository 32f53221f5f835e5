#include "game/data/UserData.h"

#include "engine/log/Logger.h"
#include "engine/storage/JsonRecord.h"
#include "engine/storage/KeyValueStore.h"
#include "support/QuietLogger.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <thread>

namespace {

using game::UserData;

// Record `index` of run `run`: its parts must agree with each other, so a
// record pieced together from two saves is caught.
UserData RecordNumber(int run, int index) {
  UserData record;
  record.currentGunID = "run-" + std::to_string(run);
  record.Coins = index;
  record.RealLevelMap = index * 7;
  for (int i = 1; i <= index; ++i) record.unlockedItem.push_back("item-" + std::to_string(i) + std::string(40, 'x'));
  return record;
}

bool IsWhole(const UserData& record, int& run, int& index) {
  if (record.currentGunID.rfind("run-", 0) != 0) return false;
  run = std::stoi(record.currentGunID.substr(4));
  index = record.Coins;
  return record.ToJSonString() == RecordNumber(run, index).ToJSonString();
}

// The child saves records 1, 2, 3, ... in a loop, telling the parent the
// number of each save before it starts it. It never returns.
[[noreturn]] void SaveForever(const std::filesystem::path& file, int run, int announce) {
  engine::Logger logger(testsupport::QuietLoggerOptions(engine::Severity::Warning));
  auto store = engine::KeyValueStore::OpenFile(file, logger);
  for (int index = 1; index < 100000; ++index) {
    const int32_t number = index;
    if (::write(announce, &number, sizeof number) != sizeof number) ::_exit(3);
    if (!RecordNumber(run, index).SaveData(*store, logger)) ::_exit(2);
  }
  ::_exit(0);
}

TEST(KillDuringSaveTest, AKilledSaveLeavesTheOldOrTheNewRecordNeverHalfOfOne) {
  testsupport::TempFolder folder("mf-kill-save");
  const auto file = folder.Create() / "store.db";
  std::mt19937 random(20240611);
  int previousRun = 0;
  int previousIndex = 0;

  for (int run = 1; run <= 40; ++run) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeEnds[0]);
      SaveForever(file, run, pipeEnds[1]);
    }
    ::close(pipeEnds[1]);

    // Let it get a varied number of saves in, then kill it somewhere inside
    // the next one: right after it announced it, or a little later.
    const int target = 1 + static_cast<int>(random() % 12);
    int32_t announced = 0;
    while (announced < target) {
      ASSERT_EQ(::read(pipeEnds[0], &announced, sizeof announced), static_cast<ssize_t>(sizeof announced));
    }
    const int spinMicros = static_cast<int>(random() % 1500);
    if (spinMicros > 0) std::this_thread::sleep_for(std::chrono::microseconds(spinMicros));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "run " << run << " ended before it was killed";
    // Drain what it announced after our read, to know the last save it began.
    int32_t more = 0;
    while (::read(pipeEnds[0], &more, sizeof more) == static_cast<ssize_t>(sizeof more)) announced = more;
    ::close(pipeEnds[0]);

    engine::Logger logger(testsupport::QuietLoggerOptions(engine::Severity::Warning));
    auto store = engine::KeyValueStore::OpenFile(file, logger);
    ASSERT_FALSE(store->IsFallback());
    if (!store->HasKey(UserData::kStoreKey)) {
      // Only possible while the very first save of all was being killed.
      EXPECT_EQ(previousRun, 0) << "run " << run << " lost a committed record";
      EXPECT_LE(announced, 1);
      continue;
    }
    UserData reopened;
    std::string error;
    ASSERT_TRUE(engine::RecordFromText(store->GetString(UserData::kStoreKey), reopened, &error))
        << "run " << run << ": " << error;
    int gotRun = 0;
    int gotIndex = 0;
    ASSERT_TRUE(IsWhole(reopened, gotRun, gotIndex)) << "run " << run << " left a record no save wrote";

    // Save n was announced only after save n-1 returned, so n-1 is committed;
    // n itself may or may not be.
    if (announced >= 2) {
      EXPECT_EQ(gotRun, run);
      EXPECT_TRUE(gotIndex == announced - 1 || gotIndex == announced)
          << "run " << run << ": got " << gotIndex << ", last begun " << announced;
    } else {
      const bool isNew = gotRun == run && gotIndex == 1;
      const bool isOld = gotRun == previousRun && gotIndex == previousIndex;
      EXPECT_TRUE(isNew || isOld) << "run " << run;
    }
    previousRun = gotRun;
    previousIndex = gotIndex;
  }
}

}  // namespace
