#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

#include <optional>

namespace engine {
class Button;
}

namespace game {
class QB_GateController;
class QB_Manager;
}  // namespace game

namespace app {

// Plays the game the way a careful person does, through injected pointer events only:
// taps to play on the menu, drags the crowd toward the better half of the next
// gate (and toward gun pick-ups when no gate is near), steering round the
// hazards ahead that leave a lane free, and on the end screen
// presses continue and claim; popups it declines or closes.
class AutoplayBot : public engine::Component {
 public:
  // Seconds the bot waits before pressing a screen's button, as a person reads it.
  float readSeconds = 0.6f;

 protected:
  void Update() override;

 private:
  // Answers a popup on top (notice, weapon offer, rating, bonus offer); true
  // while one is up.
  bool OnPopup();
  void OnMenu();
  void OnRun(game::QB_Manager& manager);
  void OnEndScreen();
  // The lateral target (the runner's local x) the crowd should head for.
  float ChooseTargetX(game::QB_Manager& manager, float currentX) const;
  // Presses and releases at the button's centre, one event per frame.
  bool PressButton(const engine::Button* button);
  // A point of the button that a tap would reach (not covered by another
  // widget), or none when the button is covered or shrunk to nothing.
  std::optional<glm::vec2> FreePointOn(const engine::Button& button);
  void ReleaseDrag();

  enum class Press { None, Down };
  Press press = Press::None;
  glm::vec2 pressAt{0.0f};
  bool dragging = false;
  glm::vec2 pointer{0.0f};
  double waitUntil = -1.0;
};

}  // namespace app
