#pragma once

#include "engine/core/SceneSingleton.h"
#include "engine/routines/Routine.h"
#include "game/data/UserData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class StoreReview;
}

namespace game {

// What GSystem needs from the rest of the game and its services. Each hook is
// optional: an empty wait hook counts as ready (that service is not in this
// build), an empty action hook does nothing.
struct GSystemHooks {
  // QB_Manager.StartGame: entered on the first frame.
  std::function<void()> startGame;
  // Start-up waits, checked once per frame in this order.
  std::function<bool()> isStartupInitialised;  // the start-up manager's isInitial
  std::function<bool()> isABTestInit;          // the A/B test manager's init
  std::function<bool()> isBannerReady;         // the ad helper's IsBannerReady
  std::function<void()> showBannerBottom;      // the ad helper shows the banner at the bottom
  // The product tracker's new-session event (reads the record's counters).
  std::function<void(const UserData&)> trackAppNewSession;
  // Shared analytics connection value ("online" / "offline"); both or neither.
  std::function<std::string()> getConnectionStatus;
  std::function<void(const std::string&)> setConnectionStatus;
  std::function<bool()> isInternetReachable;  // any reachability; empty counts as online
  // Coming back from the background cancels scheduled local notifications.
  std::function<void()> cancelAllNotifications;
  // Day of the month (1-31) of the local date; empty reads the system clock.
  std::function<int()> dayOfMonth;
  // Builds the store-review client; empty builds the default stand-in.
  std::function<std::unique_ptr<platform::StoreReview>()> createReviewManager;
};

// Owns the live player record: load, save points, coins, session counting,
// the rating request and the start-up wait that shows the banner.
class GSystem : public engine::SceneSingleton<GSystem> {
 public:
  GSystem();
  ~GSystem() override;

  // Null until the first load.
  std::unique_ptr<UserData> userData;
  // The store-review client; made during the start-up wait (or on first use).
  std::unique_ptr<platform::StoreReview> reviewManager;

  void SetHooks(GSystemHooks value) { hooks = std::move(value); }
  GSystemHooks& Hooks() { return hooks; }

  // Replaces userData with what the store holds (defaults when nothing).
  void LoadUserData();
  // Nothing before the first load.
  void SaveUserData();
  // UserData::AddCoin, then a save.
  void AddCoin(int32_t coins);
  // Sets LevelAttempt, then saves.
  void SetAttemptData(int32_t level, int32_t attempt);

  // Asks the review service for its rating dialog after `delay` game seconds.
  // Start it on this component: StartRoutine(ShowRating(0.5f, onDone)).
  // onDone may be empty; it is called whatever the service answers.
  engine::Routine ShowRating(float delay, std::function<void()> onDone);

  // Counts this launch as a session and sends the new-session event. Runs
  // once at the end of the start-up wait; the counters are saved at the next
  // save point.
  void Tracking();

  // The app going to the background saves; coming back cancels notifications.
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  // True once the start-up wait has counted the session and shown the banner.
  bool IsStartupDone() const { return startupDone; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  engine::Routine StartupWait();
  static bool Ready(const std::function<bool()>& hook) { return !hook || hook(); }
  void EnsureReviewManager();
  int TodayDayOfMonth() const;

  GSystemHooks hooks;
  bool startupDone = false;
};

}  // namespace game
