/*
 * Finds or creates the World's manager, builds both trackers in Awake, and saves the
 * first-time-user record on pause and quit.
 */
#include "game/services/tracking/GameTrackingManager.h"

#include <fmt/format.h>

namespace game {

GameTrackingManager& GameTrackingManager::Instance(engine::World& world) {
  if (auto* existing = engine::SceneSingleton<GameTrackingManager>::Instance(world)) return *existing;
  return world.CreateNode(fmt::format("[{0}]", "GameTrackingManager")).AddComponent<GameTrackingManager>();
}

void GameTrackingManager::Awake() {
  SceneSingleton::Awake();
  if (IsDuplicate()) return;
  productTracking = std::make_unique<ProductTracking>(GetWorld());
  ftueTracking = std::make_unique<FTUETracking>(GetWorld());
}

void GameTrackingManager::Start() {
  // A Log call before Start has already loaded the record; loading again would lose the names it
  // added.
  if (!IsDuplicate() && !ftueTracking->IsLoaded()) ftueTracking->LoadData();
}

void GameTrackingManager::OnApplicationPause(bool paused) {
  // A duplicate returns from Awake without trackers, hence the null check.
  if (paused && ftueTracking) ftueTracking->SaveData();
}

void GameTrackingManager::OnApplicationQuit() {
  if (ftueTracking) ftueTracking->SaveData();
}

}  // namespace game
