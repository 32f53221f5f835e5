#pragma once

#include "game/effects/QB_AnimationHandlerBase.h"

namespace engine {
class Animator;
}

namespace game {

// A character played by the engine's animation player: an animation name is
// a trigger of the character's rig ("Run", "Dead", "Jump", ...).
class QB_AnimationHandler : public QB_AnimationHandlerBase {
 public:
  engine::Animator* animator = nullptr;

  void PlayAnimation(std::string_view i_triggerName) override;
  std::string_view PlayingAnimation() const override;
};

}  // namespace game
