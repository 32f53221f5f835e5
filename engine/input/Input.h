#pragma once

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// Keys the game uses as desktop shortcuts. Backends map their own codes here.
enum class KeyCode : uint16_t {
  None = 0,
  Space, Return, Escape, Backspace, Tab,
  Left, Right, Up, Down,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};

// One input event as the queue holds it.
struct InputEvent {
  enum class Kind : uint8_t { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Resize };
  Kind kind = Kind::PointerMove;
  glm::vec2 position{0.0f};
  KeyCode key = KeyCode::None;
  int width = 0;
  int height = 0;
};

// The primary pointer (mouse button 0 or the first finger) and the keyboard.
// Every source of input — the window backend, tests, the autoplay bot — injects
// events here; the World samples them once at the start of each frame, so all
// code of one frame sees the same state. Positions are pixels with the origin
// at the bottom-left of the screen, y up.
class Input {
 public:
  // Injection: queued until the next Sample().
  void InjectPointerDown(glm::vec2 pixel);
  void InjectPointerMove(glm::vec2 pixel);
  void InjectPointerUp(glm::vec2 pixel);
  void InjectKeyDown(KeyCode key);
  void InjectKeyUp(KeyCode key);
  void SetScreenSize(int width, int height);  // applied at the next Sample, like events

  // Applies queued events in order. Called by the World at the start of a frame.
  void Sample();

  // Recording: told every event Sample applies, in order.
  void SetObserver(std::function<void(const InputEvent&)> observer) { this->observer = std::move(observer); }
  // Playback: while set, Sample drops the injected events and applies what
  // the feed returns for the frame instead, so nothing live (a window, a bot)
  // can reach a replayed game.
  void SetFeed(std::function<std::vector<InputEvent>()> feed) { this->feed = std::move(feed); }

  // State of the current frame.
  bool GetPointerDown() const { return pointerWentDown; }  // went down this frame
  bool GetPointer() const { return pointerHeld; }          // held now
  bool GetPointerUp() const { return pointerWentUp; }      // released this frame
  glm::vec2 PointerPosition() const { return pointerPosition; }
  bool GetKeyDown(KeyCode key) const;  // went down this frame
  bool GetKey(KeyCode key) const;      // held now
  int ScreenWidth() const { return screenWidth; }
  int ScreenHeight() const { return screenHeight; }

 private:
  using EventKind = InputEvent::Kind;
  using Event = InputEvent;

  std::vector<Event> pending;
  std::function<void(const InputEvent&)> observer;
  std::function<std::vector<InputEvent>()> feed;
  bool pointerWentDown = false;
  bool pointerHeld = false;
  bool pointerWentUp = false;
  glm::vec2 pointerPosition{0.0f};
  std::array<bool, static_cast<size_t>(KeyCode::Count)> keyHeld{};
  std::array<bool, static_cast<size_t>(KeyCode::Count)> keyWentDown{};
  int screenWidth = 720;
  int screenHeight = 1280;
};

}  // namespace engine
