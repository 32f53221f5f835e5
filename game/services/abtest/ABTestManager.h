#pragma once

#include "game/services/abtest/ABTestManagerBase.h"

namespace game {

// The game's A/B test manager.
class ABTestManager : public DUroreduvi::ABTest::ABTestManagerBase {
 public:
  static ABTestManager* instance(engine::World& world) {
    return dynamic_cast<ABTestManager*>(ABTestManagerBase::Instance(world));
  }
};

}  // namespace game
