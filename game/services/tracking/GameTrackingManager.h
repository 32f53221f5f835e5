#pragma once

#include "engine/core/SceneSingleton.h"
#include "game/services/tracking/FTUETracking.h"
#include "game/services/tracking/ProductTracking.h"

#include <memory>

namespace game {

// Owner of the product and first-time-user trackers, made on first use on
// its own node "[GameTrackingManager]".
class GameTrackingManager : public engine::SceneSingleton<GameTrackingManager> {
 public:
  // The World's manager, created if there is none yet.
  static GameTrackingManager& Instance(engine::World& world);

  std::unique_ptr<ProductTracking> productTracking;
  std::unique_ptr<FTUETracking> ftueTracking;

  // The first-time-user record reaches the store here.
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 protected:
  void Awake() override;
  void Start() override;
};

}  // namespace game
