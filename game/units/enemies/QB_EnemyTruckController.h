#pragma once

#include "engine/routines/Routine.h"
#include "game/units/QB_CharacterController.h"

namespace game {

class QB_AnimationHandlerBase;

// A rider on a truck's bed: it only rides along and dies. It has no collider
// of its own, so neither soldiers nor bullets ever take it for an enemy; the
// truck destroys its riders when it lets them off or goes back to its pool.
class QB_EnemyTruckController : public QB_CharacterController {
 public:
  static constexpr float kDeadSeconds = 3.0f;

  QB_AnimationHandlerBase* mAnimator = nullptr;  // none: no "Dead" to play

  void TakeDamage(float damge) override;
  void CheckDead() override;
  void ActionDead(std::function<void()> onComplete) override;

 private:
  engine::Routine CompleteLater(std::function<void()> onComplete);
};

}  // namespace game
