#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

#include <string_view>
#include <vector>

namespace engine {
class Animator;
class Renderer;
}  // namespace engine

namespace game {

// The hook on the truck's drift: the drift state's "RidersOff" event, at the
// end of its clip, makes the truck among the hook's parents let its riders off.
class QB_TruckEnemyEventAnimation : public engine::Component {
 public:
  static constexpr std::string_view kDriftState = "Drift";
  static constexpr std::string_view kDriftEndEvent = "RidersOff";

  // Listens to `animator` for the drift's end.
  void Watch(engine::Animator& animator);
  // Calls the truck's OnDrift.
  void OnStateExit();
};

// The truck's animation controller: the triggers "Run", "Drift" and "Dead"
// play the truck rig (content/animations/truck.anim) on the engine's
// animation player; "Dead" also blackens the paint and "Run" restores it.
class TruckAnimator : public engine::Component {
 public:
  engine::Animator* animator = nullptr;
  std::vector<engine::Renderer*> painted;  // blackened on "Dead"

  void SetTrigger(std::string_view trigger);
  // The truck rig's current state ("Run", "Drift", "Dead", ...).
  std::string_view Current() const;

 private:
  std::vector<engine::Vector4> colors;  // the painted parts' own colours
};

}  // namespace game
