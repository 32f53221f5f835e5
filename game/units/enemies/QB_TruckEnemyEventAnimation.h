#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "engine/routines/Routine.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Node;
class Renderer;
}  // namespace engine

namespace game {

// The hook on the truck's drift: when the drift state is left, the truck
// among the hook's parents lets its riders off. The engine has no animator
// state machine yet, so the drift is a timed state: OnStateEnter starts it and
// OnStateExit runs `driftSeconds` of game time later.
class QB_TruckEnemyEventAnimation : public engine::Component {
 public:
  float driftSeconds = 0.5f;

  void OnStateEnter();
  // Calls the truck's OnDrift.
  void OnStateExit();
  // Leaves the state without its exit (the truck died or went back to its pool).
  void Cancel() { StopAllRoutines(); }

 private:
  engine::Routine ExitLater();
};

// Stands in for the truck's animation controller: the triggers "Run", "Drift"
// and "Dead" pose the truck's model (a skid sideways, a blackened tilt) and
// the drift runs its exit hook.
class TruckAnimator : public engine::Component {
 public:
  engine::Node* model = nullptr;                      // turned and tipped
  QB_TruckEnemyEventAnimation* driftState = nullptr;  // the drift's exit hook
  std::vector<engine::Renderer*> painted;             // blackened on "Dead"

  void SetTrigger(std::string_view trigger);
  std::string_view Current() const { return current; }

 private:
  std::string current;
  std::vector<engine::Vector4> colors;  // the painted parts' own colours
};

}  // namespace game
