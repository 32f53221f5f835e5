/*
 * Passes animation names to the animator as triggers and reads back its current state; without an
 * animator, both calls are harmless no-ops.
 */
#include "game/effects/QB_AnimationHandler.h"

#include "engine/animation/Animator.h"

namespace game {

void QB_AnimationHandler::PlayAnimation(std::string_view i_triggerName) {
  if (animator != nullptr) animator->SetTrigger(i_triggerName);
}

std::string_view QB_AnimationHandler::PlayingAnimation() const {
  return animator != nullptr ? animator->CurrentState() : std::string_view{};
}

}  // namespace game
