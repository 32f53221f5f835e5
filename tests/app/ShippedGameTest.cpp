// The game as the composition root puts it together for play and run: every
// slot production needs is connected, and the store is the player's file.
#include "app/run/GameRun.h"

#include "engine/core/World.h"
#include "engine/storage/KeyValueStore.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameEvents.h"
#include "game/data/GSystem.h"
#include "game/tables/QB_GameOptions.h"
#include "game/level/QB_LevelManager.h"
#include "game/services/ads/AdHelper.h"
#include "game/services/startup/GameInitialManager.h"
#include "game/ui/QB_GUIManager.h"
#include "game/units/QB_GroupMovingController.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// A set MF_CONTENT_DIR wins even when it is empty, because only null is tested; the fallback
// "content" is relative to the working directory.
fs::path ShippedContent() {
  const char* dir = std::getenv("MF_CONTENT_DIR");
  return dir != nullptr ? fs::path(dir) : fs::path("content");
}

// Leaves the data folder and the store choice at their defaults; the store test sets both on its
// own copy.
app::ShippedGameOptions QuietOptions() {
  app::ShippedGameOptions options;
  options.contentRoot = ShippedContent();
  options.log.console = false;
  return options;
}

// Steps until the loading screen is gone and the game is up.
void Load(app::ShippedGame& game) {
  // Set before the first step, so every frame of the loading run already has the portrait size.
  game.GetWorld().GetInput().SetScreenSize(1080, 1920);
  // IsLoaded is asked before each step, so the loop ends on the first loaded frame; the bound of
  // 600 turns a load that never ends into a failure instead of a hang.
  for (int frame = 0; frame < 600 && !game.IsLoaded(); ++frame) game.GetWorld().Step();
  // A fatal assertion returns only from this helper: the 30 extra frames are skipped, but the
  // calling test carries on.
  ASSERT_TRUE(game.IsLoaded()) << "the loading screen never finished";
  // A few frames more: the start-up waits, the first menu.
  for (int frame = 0; frame < 30; ++frame) game.GetWorld().Step();
}

// Every std::function in the hooks the record takes from the services. The
// size check makes a new hook fail to compile here until it is listed.
struct RecordSlot {
  const char* name;
  // A plain function pointer, so the entries must be lambdas without captures; that also lets the
  // table be constexpr.
  bool (*connected)(const game::GSystemHooks&);
};
// Each entry only converts the hook to bool, which is false for an empty std::function, so no hook
// is called by the check.
constexpr RecordSlot kRecordSlots[] = {
    {"startGame", [](const game::GSystemHooks& h) { return static_cast<bool>(h.startGame); }},
    {"isStartupInitialised", [](const game::GSystemHooks& h) { return static_cast<bool>(h.isStartupInitialised); }},
    {"isABTestInit", [](const game::GSystemHooks& h) { return static_cast<bool>(h.isABTestInit); }},
    {"isBannerReady", [](const game::GSystemHooks& h) { return static_cast<bool>(h.isBannerReady); }},
    {"showBannerBottom", [](const game::GSystemHooks& h) { return static_cast<bool>(h.showBannerBottom); }},
    {"trackAppNewSession", [](const game::GSystemHooks& h) { return static_cast<bool>(h.trackAppNewSession); }},
    {"getConnectionStatus", [](const game::GSystemHooks& h) { return static_cast<bool>(h.getConnectionStatus); }},
    {"setConnectionStatus", [](const game::GSystemHooks& h) { return static_cast<bool>(h.setConnectionStatus); }},
    {"isInternetReachable", [](const game::GSystemHooks& h) { return static_cast<bool>(h.isInternetReachable); }},
    {"cancelAllNotifications", [](const game::GSystemHooks& h) { return static_cast<bool>(h.cancelAllNotifications); }},
};
// Two hooks are meant to stay empty in the game: the system clock's day and
// the default store-review client are what empty gives.
constexpr size_t kDefaultedRecordSlots = 2;
// Ten listed hooks plus two defaulted ones must equal twelve std::function objects. This relies on
// the size not depending on the signature, and on the struct holding nothing but hooks: a member
// of another kind changes the size too.
static_assert(sizeof(game::GSystemHooks) ==
                  (std::size(kRecordSlots) + kDefaultedRecordSlots) * sizeof(std::function<void()>),
              "a hook was added to GSystemHooks: list it in kRecordSlots (or as defaulted) and connect it");

TEST(ShippedGameTest, EverySlotProductionNeedsIsConnected) {
  app::ShippedGame game(QuietOptions());
  Load(game);
  engine::World& world = game.GetWorld();

  // Every event the game core raises has a listener.
  const game::GameEvents& events = game::GameEvents::Of(world);
  // The event type is passed as an explicit template argument, so the lambda has no value to
  // inspect, only E. Counting after Load includes the listeners that subscribe during start-up.
  game::GameEventChannels::ForEachEventType([&events]<class E>() {
    EXPECT_GT(events.SubscriberCount<E>(), 0u) << "nobody listens to " << E::kName;
  });

  game::GSystem* system = game::GSystem::Instance(world);
  // Fatal, unlike the checks around it, because the loop below dereferences the pointer.
  ASSERT_NE(system, nullptr);
  for (const RecordSlot& slot : kRecordSlots) EXPECT_TRUE(slot.connected(system->Hooks())) << slot.name;

  struct Slot {
    const char* name;
    // These checks capture the world by reference, which a function pointer as in RecordSlot
    // cannot do; they must run while the game is alive.
    std::function<bool()> connected;
  };
  // Each check that reads a member tests the pointer first, so a missing object fails under its
  // row's name instead of crashing the test.
  const Slot slots[] = {
      {"level manager reads the remote level flags",
       [&] {
         auto* levels = game::QB_LevelManager::Instance(world);
         return levels != nullptr && static_cast<bool>(levels->readRemoteFlag);
       }},
      {"group mover finds the HUD coin button",
       [&] {
         auto* mover = world.FindObjectOfType<game::QB_GroupMovingController>(true);
         return mover != nullptr && static_cast<bool>(mover->coinButtonCornerX);
       }},
      {"GUI manager applies the graphics setting",
       [&] {
         auto* gui = DUroreduvi::GUI::QB_GUIManager::Instance(world);
         return gui != nullptr && static_cast<bool>(gui->applyGraphicsSetting);
       }},
      {"start-up manager brings the ads up",
       [&] {
         auto* start = Corvane::Utils::GameInitialManager::Instance(world);
         // Both hooks share one row, so either one being empty fails it.
         return start != nullptr && start->initializeAds && start->initAdsConfig;
       }},
      {"game options exist", [&] { return game::QB_GameOptions::Instance(world) != nullptr; }},
      {"sound catalogue exists",
       [&] {
         // The cast gives null both when there is no instance and when the instance is of another
         // type, so either case fails the row.
         return dynamic_cast<game::SoundManager*>(DUroreduvi::Sound::SoundManagerBase::Instance(world)) != nullptr;
       }},
      {"ad helper exists", [&] { return Corvane::Utils::AdHelper::Instance(world) != nullptr; }},
  };
  // Non-fatal, so one run names every slot that is not connected.
  for (const Slot& slot : slots) EXPECT_TRUE(slot.connected()) << slot.name;
}

TEST(ShippedGameTest, TheStoreIsThePlayersFileUnlessATestAsksForMemory) {
  testsupport::TempFolder temp("mf-shipped-store");
  struct Case {
    bool memoryStore;
    // Expected both of the store's own answer and of store.db being on disk.
    bool persistent;
    const char* what;
  };
  const Case cases[] = {{false, true, "a data folder keeps store.db"}, {true, false, "memory when asked"}};
  for (const Case& c : cases) {
    app::ShippedGameOptions options = QuietOptions();
    // Each case gets its own subfolder, "file" then "memory", so the store.db left by the first
    // case cannot be found by the second.
    options.dataFolder = temp.Create() / (c.memoryStore ? "memory" : "file");
    options.memoryStore = c.memoryStore;
    // Built inside the loop, so one game is destroyed before the next is constructed.
    app::ShippedGame game(options);
    EXPECT_EQ(game.GetWorld().GetStore().IsPersistent(), c.persistent) << c.what;
    // Looked up while the game is still alive and before any frame is stepped, so the file must
    // not depend on a save at exit.
    EXPECT_EQ(fs::exists(options.dataFolder / "store.db"), c.persistent) << c.what;
  }
}

}  // namespace
