#pragma once

#include "game/effects/QB_AnimationHandlerBase.h"

namespace game {

class QB_MeshAnimatorManager;

// A character drawn from baked vertex animation: an animation name goes to
// its mesh animator manager.
class QB_MeshAnimationHandler : public QB_AnimationHandlerBase {
 public:
  QB_MeshAnimatorManager* meshAnimator = nullptr;

  void PlayAnimation(std::string_view i_triggerName) override;
};

}  // namespace game
