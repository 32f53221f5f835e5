#pragma once

#include "engine/core/Component.h"
#include "engine/routines/Routine.h"

namespace game {

// Returns its object to the pool after a while. Does nothing by itself: a
// component starts AutoDestroyAfter on the same object, so the timer dies
// when the object is despawned and never fires into a later spawn.
class QB_AutoDestroy : public engine::Component {
 public:
  // Waits `time` seconds of game time, then returns the object to its pool
  // (a node no pool owns is destroyed, as the pool does).
  engine::Routine AutoDestroyAfter(float time);
};

}  // namespace game
