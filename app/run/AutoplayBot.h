#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

namespace engine {
class Button;
}

namespace game {
class QB_GateController;
class QB_Manager;
}  // namespace game

namespace app {

// Plays the game the way a person does, through injected pointer events only:
// taps to play on the menu, drags the crowd toward the better half of the next
// gate (and toward gun pick-ups when no gate is near), and on the end screen
// presses continue and claim.
class AutoplayBot : public engine::Component {
 public:
  // Seconds the bot waits before pressing a screen's button, as a person reads it.
  float readSeconds = 0.6f;

 protected:
  void Update() override;

 private:
  void OnMenu();
  void OnRun(game::QB_Manager& manager);
  void OnEndScreen();
  // The lateral target (the runner's local x) the crowd should head for.
  float ChooseTargetX(game::QB_Manager& manager, float currentX) const;
  // Presses and releases at the button's centre, one event per frame.
  bool PressButton(const engine::Button* button);
  void ReleaseDrag();

  enum class Press { None, Down };
  Press press = Press::None;
  glm::vec2 pressAt{0.0f};
  bool dragging = false;
  glm::vec2 pointer{0.0f};
  double waitUntil = -1.0;
};

}  // namespace app
