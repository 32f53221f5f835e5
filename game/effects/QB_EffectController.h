#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "engine/routines/Routine.h"

#include <string_view>

namespace engine {
class Node;
class ParticleSystem;
class World;
}

namespace game {

class QB_AutoDestroy;

// Plays a pooled particle effect from the start and hands it back to its pool
// after a given time. Awake fills `effect` and `autoDestroy` from the object
// when the template left them empty, adding the QB_AutoDestroy if missing.
//
//   QB_EffectController::PlayFromPool(world, "EffectHit", position, engine::kIdentityRotation, 0.5f);
//   QB_EffectController::Of(*spawned).Play(1.0f);  // after placing it yourself
class QB_EffectController : public engine::Component {
 public:
  // Stops and clears the particles (children too), plays them again, and
  // returns the object to its pool `timeToDestroy` seconds of game time
  // later. Playing again restarts the timer. Needs an active object.
  void Play(float timeToDestroy);

  // The effect's controller; one is added when its template has none, so any
  // pooled effect can be played and still finds its way back.
  static QB_EffectController& Of(engine::Node& effect);

  // Takes one from `poolName` at the pose and plays it; nullptr (logged by the
  // pool) when the pool is unknown.
  static QB_EffectController* PlayFromPool(engine::World& world, std::string_view poolName,
                                           engine::Vector3 position, engine::Quaternion rotation,
                                           float timeToDestroy);

  engine::ParticleSystem* effect = nullptr;  // may be absent
  QB_AutoDestroy* autoDestroy = nullptr;

 protected:
  void Awake() override;

 private:
  engine::RoutineHandle timer;
};

}  // namespace game
