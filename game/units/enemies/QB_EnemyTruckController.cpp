/*
 * Takes a rider from damage to death: once its hit points run out, the body turns kinematic, the
 * collider goes off and the "Dead" animation plays. The reset then follows kDeadSeconds later, or
 * at once without an animator.
 */
#include "game/units/enemies/QB_EnemyTruckController.h"

#include "engine/core/Node.h"
#include "engine/physics/Rigidbody.h"
#include "game/units/QB_EnemyController.h"
#include "game/effects/QB_AnimationHandlerBase.h"

namespace game {

void QB_EnemyTruckController::TakeDamage(float damge) {
  // A rider already at zero ignores later hits, so its death isn't started twice.
  if (hp <= 0.0f) return;
  hp -= damge;
  CheckDead();
}

void QB_EnemyTruckController::CheckDead() {
  if (hp > 0.0f) return;
  if (rigidBody != nullptr) rigidBody->SetKinematic(true);
  QB_EnemyTruckController* self = this;
  ActionDead([self] { self->ManualReset(); });
}

void QB_EnemyTruckController::ActionDead(std::function<void()> onComplete) {
  EnableCollider(false);
  if (mAnimator == nullptr) {
    if (onComplete) onComplete();
    return;
  }
  mAnimator->PlayAnimation("Dead");
  mAnimator->ChangeColor(QB_EnemyController::kDeadColor);
  if (onComplete && GetNode().IsActiveInHierarchy()) StartRoutine(CompleteLater(std::move(onComplete)));
}

engine::Routine QB_EnemyTruckController::CompleteLater(std::function<void()> onComplete) {
  co_await engine::WaitSeconds{kDeadSeconds};
  if (onComplete) onComplete();
}

}  // namespace game
