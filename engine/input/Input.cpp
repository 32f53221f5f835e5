/*
 * Turns queued pointer, key and resize events into the state of one frame. The Inject calls and
 * SetScreenSize only append to a list; Sample applies it in order, so the getters keep giving the
 * same answers until the next Sample. The went-down and went-up flags last for one Sample, while
 * held flags, position and screen size carry over.
 */
#include "engine/input/Input.h"

namespace engine {

void Input::InjectPointerDown(glm::vec2 pixel) { pending.push_back({EventKind::PointerDown, pixel}); }
void Input::InjectPointerMove(glm::vec2 pixel) { pending.push_back({EventKind::PointerMove, pixel}); }
void Input::InjectPointerUp(glm::vec2 pixel) { pending.push_back({EventKind::PointerUp, pixel}); }
void Input::InjectKeyDown(KeyCode key) { pending.push_back({EventKind::KeyDown, {}, key}); }
void Input::InjectKeyUp(KeyCode key) { pending.push_back({EventKind::KeyUp, {}, key}); }

void Input::SetScreenSize(int width, int height) {
  Event event{EventKind::Resize};
  // A reported 0 x 720 is queued as 1 x 720, so neither dimension can become zero or negative
  // through here.
  event.width = width > 0 ? width : 1;
  event.height = height > 0 ? height : 1;
  pending.push_back(event);
}

void Input::Sample() {
  pointerWentDown = false;
  pointerWentUp = false;
  keyWentDown.fill(false);
  // The assignment replaces injected resizes too, so during playback the screen size changes only
  // through the feed.
  if (feed) pending = feed();
  for (const Event& event : pending) {
    if (observer) observer(event);
    switch (event.kind) {
      case EventKind::PointerDown:
        // A down while already held (a lost up event) still counts as a new press.
        pointerWentDown = true;
        pointerHeld = true;
        pointerPosition = event.position;
        break;
      case EventKind::PointerMove:
        pointerPosition = event.position;
        break;
      case EventKind::PointerUp:
        // An up with no press held reports no release. A down and up in one Sample set both flags
        // and leave the pointer not held.
        if (pointerHeld) pointerWentUp = true;
        pointerHeld = false;
        pointerPosition = event.position;
        break;
      case EventKind::KeyDown: {
        auto index = static_cast<size_t>(event.key);
        // Index 0 is KeyCode::None; the upper bound keeps an out-of-range code from indexing past
        // both arrays.
        if (index == 0 || index >= keyHeld.size()) break;
        if (!keyHeld[index]) keyWentDown[index] = true;  // key repeat is not a new press
        keyHeld[index] = true;
        break;
      }
      case EventKind::Resize:
        screenWidth = event.width;
        screenHeight = event.height;
        break;
      case EventKind::KeyUp: {
        auto index = static_cast<size_t>(event.key);
        if (index == 0 || index >= keyHeld.size()) break;
        // keyWentDown stays as it is, so a key tapped within one Sample still reads as pressed
        // this frame though no longer held.
        keyHeld[index] = false;
        break;
      }
    }
  }
  pending.clear();
}

bool Input::GetKeyDown(KeyCode key) const {
  auto index = static_cast<size_t>(key);
  return index < keyWentDown.size() && keyWentDown[index];
}

bool Input::GetKey(KeyCode key) const {
  auto index = static_cast<size_t>(key);
  return index < keyHeld.size() && keyHeld[index];
}

}  // namespace engine
