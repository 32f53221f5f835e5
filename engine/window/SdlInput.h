#pragma once

#include "engine/input/Input.h"
#include "engine/math/MathTypes.h"

#include <SDL2/SDL_events.h>

#include <cstdint>

namespace engine {

// Turns SDL events into engine Input events. Mouse button 0 (the left button)
// and the first finger on the screen are the one primary pointer; while one of
// them holds it the other is ignored. Positions become drawable pixels with
// the origin at the bottom-left. Pure apart from its own pointer state, so
// tests feed it synthetic events without a window.
class SdlInput {
 public:
  // Paused: focus lost or minimised; Resumed: focus regained or restored.
  enum class Outcome : std::uint8_t { Ignored, Handled, Resized, Paused, Resumed, Quit };

  // Window size in SDL's coordinates and the drawable's size in pixels (they
  // differ on HiDPI screens).
  void SetSizes(glm::ivec2 windowSize, glm::ivec2 drawableSize);
  glm::ivec2 DrawableSize() const { return drawable; }

  Outcome Apply(const SDL_Event& event, Input& input);

  static KeyCode MapKey(SDL_Keycode key);

 private:
  glm::vec2 FromWindow(float x, float y) const;
  glm::vec2 FromTouch(float x, float y) const;
  void Release(Input& input);

  glm::ivec2 window{1, 1};
  glm::ivec2 drawable{1, 1};
  enum class Holder : std::uint8_t { None, Mouse, Finger };
  Holder holder = Holder::None;
  SDL_FingerID finger = 0;
  glm::vec2 last{0.0f};
};

}  // namespace engine
