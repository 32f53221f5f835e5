/*
 * Translates SDL events into calls on the engine's Input and reports back through an Outcome what
 * the window's owner should react to. Pointer events pass one gate first: the device must be
 * allowed to use the single shared pointer, and only then is its position converted, stored in
 * last and injected. The holder, finger and last fields carry over between events, so events must
 * arrive in their original order. Both conversions depend on the sizes given to SetSizes.
 */
#include "engine/window/SdlInput.h"

#include <SDL2/SDL_touch.h>

#include <algorithm>

namespace engine {

// Sizes are at least 1 in each direction, so a window reported as zero wide cannot cause a
// division by zero in FromWindow or in the resize ratio.
void SdlInput::SetSizes(glm::ivec2 windowSize, glm::ivec2 drawableSize) {
  window = glm::max(windowSize, glm::ivec2(1));
  drawable = glm::max(drawableSize, glm::ivec2(1));
}

glm::vec2 SdlInput::FromWindow(float x, float y) const {
  // Pixel centres; flipped so y grows upward.
  const glm::vec2 scale = glm::vec2(drawable) / glm::vec2(window);
  // With a 540x960 window on a 1080x1920 drawable the scale is 2, so a click at (0, 0), the
  // top-left, becomes (1, 1919).
  return {(x + 0.5f) * scale.x, static_cast<float>(drawable.y) - (y + 0.5f) * scale.y};
}

// SDL gives touches as fractions of the window, so the window size plays no part. On a 1080x1920
// drawable (0.25, 0.25) becomes (270, 1440); fractions outside 0 to 1 land on the edge.
glm::vec2 SdlInput::FromTouch(float x, float y) const {
  return {std::clamp(x, 0.0f, 1.0f) * static_cast<float>(drawable.x),
          (1.0f - std::clamp(y, 0.0f, 1.0f)) * static_cast<float>(drawable.y)};
}

// The pointer goes up at last, so a caller with a newer position must store it first. Without a
// holder nothing is injected.
void SdlInput::Release(Input& input) {
  if (holder == Holder::None) return;
  holder = Holder::None;
  input.InjectPointerUp(last);
}

SdlInput::Outcome SdlInput::Apply(const SDL_Event& event, Input& input) {
  switch (event.type) {
    case SDL_QUIT:
      return Outcome::Quit;

    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          return Outcome::Quit;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          // Keep the HiDPI ratio; the window corrects the drawable size if it knows better.
          const glm::vec2 ratio = glm::vec2(drawable) / glm::vec2(window);
          const glm::ivec2 newWindow(event.window.data1, event.window.data2);
          // The ratio has to be taken before SetSizes overwrites the old sizes. A 540x960 window
          // on 1080x1920 gives 2, so resizing to 600x800 assumes a 1200x1600 drawable.
          SetSizes(newWindow, glm::ivec2(glm::round(glm::vec2(newWindow) * ratio)));
          input.SetScreenSize(drawable.x, drawable.y);
          return Outcome::Resized;
        }
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          // The release may happen outside the window; never leave the crowd dragging.
          if (holder != Holder::None) Release(input);
          return Outcome::Paused;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          return Outcome::Resumed;
        default:
          return Outcome::Ignored;
      }

    case SDL_MOUSEBUTTONDOWN:
      // SDL copies touches as mouse events too; the finger events carry them.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return Outcome::Ignored;
      if (holder == Holder::Finger) return Outcome::Ignored;
      holder = Holder::Mouse;
      last = FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
      input.InjectPointerDown(last);
      return Outcome::Handled;

    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return Outcome::Ignored;
      // If losing focus already released the pointer, the holder is None and this late button-up
      // must not inject a second one.
      if (holder != Holder::Mouse) return Outcome::Ignored;
      last = FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
      Release(input);
      return Outcome::Handled;

    case SDL_MOUSEMOTION:
      // Motion with no button held still passes, so Input also follows a hovering mouse.
      if (event.motion.which == SDL_TOUCH_MOUSEID || holder == Holder::Finger) return Outcome::Ignored;
      last = FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
      input.InjectPointerMove(last);
      return Outcome::Handled;

    case SDL_FINGERDOWN:
      if (holder != Holder::None) return Outcome::Ignored;  // a second finger, or the mouse holds it
      holder = Holder::Finger;
      // Later motion and up events are matched against this id, so other fingers cannot move or
      // release the pointer.
      finger = event.tfinger.fingerId;
      last = FromTouch(event.tfinger.x, event.tfinger.y);
      input.InjectPointerDown(last);
      return Outcome::Handled;

    case SDL_FINGERMOTION:
      if (holder != Holder::Finger || event.tfinger.fingerId != finger) return Outcome::Ignored;
      last = FromTouch(event.tfinger.x, event.tfinger.y);
      input.InjectPointerMove(last);
      return Outcome::Handled;

    case SDL_FINGERUP:
      if (holder != Holder::Finger || event.tfinger.fingerId != finger) return Outcome::Ignored;
      last = FromTouch(event.tfinger.x, event.tfinger.y);
      Release(input);
      return Outcome::Handled;

    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const KeyCode key = MapKey(event.key.keysym.sym);
      if (key == KeyCode::None) return Outcome::Ignored;
      if (event.type == SDL_KEYDOWN) {
        if (event.key.repeat != 0) return Outcome::Ignored;  // held keys repeat; a press is a press
        input.InjectKeyDown(key);
      } else {
        input.InjectKeyUp(key);
      }
      return Outcome::Handled;
    }

    default:
      return Outcome::Ignored;
  }
}

KeyCode SdlInput::MapKey(SDL_Keycode key) {
  // The range mappings need KeyCode to number its letters, digits and function keys consecutively,
  // as SDL does: SDLK_c becomes A + 2.
  if (key >= SDLK_a && key <= SDLK_z) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
  }
  if (key >= SDLK_0 && key <= SDLK_9) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Num0) + (key - SDLK_0));
  }
  // SDL places keypad 0 after keypad 9, so it cannot share this offset and has its own case below.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Num1) + (key - SDLK_KP_1));
  }
  if (key >= SDLK_F1 && key <= SDLK_F12) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
  }
  switch (key) {
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE:
    // Android's back button arrives as this key and acts as Escape.
    case SDLK_AC_BACK: return KeyCode::Escape;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_LEFT: return KeyCode::Left;
    case SDLK_RIGHT: return KeyCode::Right;
    case SDLK_UP: return KeyCode::Up;
    case SDLK_DOWN: return KeyCode::Down;
    case SDLK_KP_0: return KeyCode::Num0;
    default: return KeyCode::None;
  }
}

}  // namespace engine
