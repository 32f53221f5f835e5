/*
 * Keeps the live player record and ties it to the app's life cycle. At start-up a routine starts
 * the game, waits for the services behind the hooks, counts the session and then shows the banner.
 * Changes to coins and attempts are written to the store at once, while session counters wait for
 * a later save such as a pause or quit. A separate routine asks for a store rating, and the
 * per-frame update refreshes the connection status.
 */
#include "game/data/GSystem.h"

#include "engine/core/World.h"
#include "engine/log/Logger.h"
#include "engine/storage/KeyValueStore.h"
#include "platform/storereview/StoreReview.h"

#include <ctime>
#include <utility>

namespace game {

GSystem::GSystem() = default;
GSystem::~GSystem() = default;

void GSystem::Awake() { SceneSingleton::Awake(); }

void GSystem::Start() {
  // A duplicate must not run the start-up wait, or the launch would be counted as two sessions.
  if (IsDuplicate()) return;
  StartRoutine(StartupWait());
}

void GSystem::LoadUserData() {
  if (!userData) userData = std::make_unique<UserData>();
  // LoadData is called on an existing record and returns a new one, hence the default record made
  // first. The old object is destroyed here, so pointers or references into it must not be kept
  // across a load.
  userData = std::make_unique<UserData>(userData->LoadData(GetWorld().GetStore(), GetWorld().GetLog()));
}

void GSystem::SaveUserData() {
  if (userData) userData->SaveData(GetWorld().GetStore(), GetWorld().GetLog());
}

void GSystem::AddCoin(int32_t coins) {
  if (!userData) return;
  userData->AddCoin(coins);
  SaveUserData();
}

void GSystem::SetAttemptData(int32_t level, int32_t attempt) {
  if (!userData) return;
  userData->LevelAttempt.Level = level;
  userData->LevelAttempt.Attempt = attempt;
  SaveUserData();
}

void GSystem::Tracking() {
  if (!userData) LoadUserData();
  // Taken after the load above, since loading replaces the record this refers to.
  SavedData::SessionData& session = userData->sessionData;
  session.AppOpenCount += 1;
  const int today = TodayDayOfMonth();
  // With 2 opens stored for day 14, another on day 14 makes 3, while one on day 15 starts again at
  // 1.
  if (today == session.LastAppOpenDay) {
    session.AppOpenInDayCount += 1;
  } else {
    session.AppOpenInDayCount = 1;
    session.LastAppOpenDay = today;
  }
  if (hooks.trackAppNewSession) hooks.trackAppNewSession(*userData);
}

int GSystem::TodayDayOfMonth() const {
  if (hooks.dayOfMonth) return hooks.dayOfMonth();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_mday;
}

void GSystem::EnsureReviewManager() {
  if (reviewManager) return;
  // An empty hook and a hook that returns null both end in the default client.
  reviewManager = hooks.createReviewManager ? hooks.createReviewManager() : nullptr;
  if (!reviewManager) reviewManager = std::make_unique<platform::StoreReview>();
}

engine::Routine GSystem::StartupWait() {
  if (hooks.startGame) hooks.startGame();
  EnsureReviewManager();
  // A wait already satisfied does not cost a frame.
  if (!Ready(hooks.isStartupInitialised)) co_await engine::WaitUntil{[this] { return Ready(hooks.isStartupInitialised); }};
  if (!Ready(hooks.isABTestInit)) co_await engine::WaitUntil{[this] { return Ready(hooks.isABTestInit); }};
  if (!Ready(hooks.isBannerReady)) co_await engine::WaitUntil{[this] { return Ready(hooks.isBannerReady); }};
  Tracking();
  if (hooks.showBannerBottom) hooks.showBannerBottom();
  startupDone = true;
}

void GSystem::Update() {
  if (!hooks.getConnectionStatus || !hooks.setConnectionStatus) return;
  // Refreshes every 300 frames, about 5 seconds at 60 frames per second, or straight away while no
  // status has been set.
  if (GetWorld().GetTime().frameCount % 300 == 0 || hooks.getConnectionStatus().empty()) {
    const bool online = !hooks.isInternetReachable || hooks.isInternetReachable();
    hooks.setConnectionStatus(online ? "online" : "offline");
  }
}

namespace {
// Filled by the review service's callbacks, which may come after the routine
// that asked has been stopped; hence shared between the two.
struct ReviewAnswer {
  bool answered = false;
  platform::ReviewOutcome outcome;
};
}  // namespace

engine::Routine GSystem::ShowRating(float delay, std::function<void()> onDone) {
  engine::Logger& log = GetWorld().GetLog();
  log.Info("Show rating");
  co_await engine::WaitSeconds{delay};
  EnsureReviewManager();

  const auto request = std::make_shared<ReviewAnswer>();
  reviewManager->RequestReviewFlow([request](const platform::ReviewOutcome& outcome) {
    request->outcome = outcome;
    // Set after the outcome, so a waiter that sees the flag finds the outcome filled in.
    request->answered = true;
  });
  // A raw pointer is enough for the wait, because the routine holds its own share of the answer
  // while suspended.
  ReviewAnswer* requestAnswer = request.get();
  if (!request->answered) co_await engine::WaitUntil{[requestAnswer] { return requestAnswer->answered; }};

  // The launch below dereferences info, so a request that succeeds without it is treated as a
  // failure.
  if (!request->outcome.ok || !request->outcome.info) {
    log.Warning("Request show rating error {}", request->outcome.error);
  } else {
    const auto launch = std::make_shared<ReviewAnswer>();
    reviewManager->LaunchReviewFlow(*request->outcome.info, [launch](const platform::ReviewOutcome& outcome) {
      launch->outcome = outcome;
      launch->answered = true;
    });
    ReviewAnswer* launchAnswer = launch.get();
    if (!launch->answered) co_await engine::WaitUntil{[launchAnswer] { return launchAnswer->answered; }};
    if (!launch->outcome.ok) {
      log.Warning("Show rating error {}", launch->outcome.error);
    } else {
      log.Info("Show rating done");
    }
  }
  // Reached after a failed request, a failed launch and a success alike, so the caller can carry
  // on in each case.
  if (onDone) onDone();
}

void GSystem::OnApplicationPause(bool paused) {
  if (paused) {
    SaveUserData();
  } else if (hooks.cancelAllNotifications) {
    hooks.cancelAllNotifications();
  }
}

void GSystem::OnApplicationQuit() { SaveUserData(); }

}  // namespace game
