#pragma once

#include "engine/math/MathTypes.h"
#include "game/effects/QB_AnimationHandlerBase.h"

namespace engine {
class Node;
}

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
  // Moves the map player and the gun's kick on (Update does this each frame).
  void Advance(float deltaTime);

  // The node the character's gun hangs from, which every "Shoot" kicks back
  // and up by kRecoilKick for an instant, the way the soldier rig's shooting
  // clip moves its hand: the baked body has no gun to move (the gun is a
  // model of its own). Its current place is the rest it springs back to.
  void SetRecoil(engine::Node& gunHand);
  static constexpr engine::Vector3 kRecoilKick{0.0f, 0.03f, -0.12f};
  static constexpr float kRecoilPeakSeconds = 0.04f;  // at full kick
  static constexpr float kRecoilSeconds = 0.18f;      // back at rest

 protected:
  void Update() override;

 private:
  void PlaceGun(float seconds);

  engine::Node* recoilHand = nullptr;
  engine::Vector3 recoilRest{0.0f};
  float recoilTime = kRecoilSeconds;  // since the last shot; at rest from kRecoilSeconds on
};

}  // namespace game
