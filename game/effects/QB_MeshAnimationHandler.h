#pragma once

#include "game/effects/QB_AnimationHandlerBase.h"

namespace game {

class AnimationInstancingController;
class QB_MeshAnimatorManager;

// A character drawn from baked vertex animation: an animation name goes to
// its mesh animator manager (baked meshes) or to its map player (baked
// animation maps, played on the GPU), whichever it has.
class QB_MeshAnimationHandler : public QB_AnimationHandlerBase {
 public:
  QB_MeshAnimatorManager* meshAnimator = nullptr;
  AnimationInstancingController* mapAnimator = nullptr;
  // A part baked apart in a colour of its own (may be absent): it plays
  // every name it has along with the body, and takes no tint.
  AnimationInstancingController* mapHelmet = nullptr;

  // On the map player a looping clip already playing carries on; a clip that
  // plays once starts again, and when done hands over to the one its item
  // names (or holds its end).
  void PlayAnimation(std::string_view i_triggerName) override;
  std::string_view PlayingAnimation() const override;
  // Moves the map player on (Update does this each frame).
  void Advance(float deltaTime);

 protected:
  void Update() override;
};

}  // namespace game
