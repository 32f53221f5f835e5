#pragma once

#include "engine/core/Component.h"
#include "engine/routines/Routine.h"
#include "game/effects/ObjectType.h"

namespace game {

// Sends a pooled effect back to its pool on its own, each time it is spawned:
//   Particle     checks every 0.5 s (first check 0.5 s after activation) and
//                returns the object once its particle system, children
//                included, is no longer alive; an object without one is left alone;
//   Spine, None  return after `lifeTime` seconds of game time.
// The rule runs as a routine of this component, so despawning the object
// stops it and the next spawn starts it afresh.
class SelfReturnToPool : public engine::Component {
 public:
  SelfReturnToPool() = default;
  SelfReturnToPool(ObjectType type, float lifeTime, bool onlyDeactivate = false)
      : OnlyDeactivate(onlyDeactivate), type(type), lifeTime(lifeTime) {}

  static constexpr float kCheckInterval = 0.5f;

  bool OnlyDeactivate = false;  // deactivate in place instead of going back to the pool
  ObjectType type = ObjectType::Particle;
  float lifeTime = 0.0f;  // seconds, for Spine and None

 protected:
  void OnEnable() override;
  // Disabling without deactivating would leave the rule running; the next
  // OnEnable starts a fresh one.
  void OnDisable() override { StopAllRoutines(); }

 private:
  engine::Routine WaitForParticles();
  engine::Routine WaitForLifeTime();
  void ReturnObject();
};

}  // namespace game
