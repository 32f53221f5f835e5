// SDL events become the engine's primary pointer and keys; synthetic events, no window.
#include "engine/input/Input.h"
#include "engine/window/SdlInput.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_touch.h>

namespace {

using engine::Input;
using engine::KeyCode;
using engine::SdlInput;

// Builds SDL events by hand, feeds them through a mapper into an Input and checks what game code
// would then read. The free functions fill in the event fields, and Feed applies one event and
// returns its outcome. Pointer and key state is read after Input::Sample(), which stands for one
// frame: a press or release edge belongs to a single sample, while the held state lasts. Mapper
// and input keep their state between feeds, so the order of events within a test matters.
SDL_Event MouseButton(Uint32 type, float x, float y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event event{};
  event.type = type;
  event.button.button = button;
  event.button.which = which;
  event.button.x = static_cast<Sint32>(x);
  event.button.y = static_cast<Sint32>(y);
  return event;
}

SDL_Event MouseMotion(float x, float y, Uint32 which = 0) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.which = which;
  event.motion.x = static_cast<Sint32>(x);
  event.motion.y = static_cast<Sint32>(y);
  return event;
}

// Finger coordinates are fractions of the window, 0 to 1 with y growing downwards, unlike the
// whole window units of mouse events.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event event{};
  event.type = type;
  event.tfinger.fingerId = id;
  event.tfinger.x = x;
  event.tfinger.y = y;
  return event;
}

// A nonzero repeat marks a key-down that comes from holding the key, not from a new press.
SDL_Event Key(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.sym = key;
  event.key.repeat = repeat;
  return event;
}

// data1 and data2 matter for size changes, where they carry the new width and height in window
// units.
SDL_Event WindowEvent(Uint8 what, int data1 = 0, int data2 = 0) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  event.window.data1 = data1;
  event.window.data2 = data2;
  return event;
}

class SdlInputTest : public ::testing::Test {
 protected:
  // Window and drawable sizes are equal here, so one window unit is one pixel unless a test sets
  // other sizes.
  SdlInputTest() { mapper.SetSizes({540, 960}, {540, 960}); }

  SdlInput::Outcome Feed(const SDL_Event& event) { return mapper.Apply(event, input); }

  SdlInput mapper;
  Input input;
};

TEST_F(SdlInputTest, TheLeftButtonIsThePointerInPixelsFromTheBottomLeft) {
  Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20));
  input.Sample();
  EXPECT_TRUE(input.GetPointerDown());
  EXPECT_TRUE(input.GetPointer());
  // The position is the centre of the pixel with y flipped: x = 10 + 0.5, y = 960 - 20.5 = 939.5.
  EXPECT_EQ(input.PointerPosition(), glm::vec2(10.5f, 939.5f));

  Feed(MouseMotion(100, 900));
  input.Sample();
  // The second sample ends the press edge, but the button still counts as held.
  EXPECT_FALSE(input.GetPointerDown());
  EXPECT_TRUE(input.GetPointer());
  EXPECT_EQ(input.PointerPosition(), glm::vec2(100.5f, 59.5f));

  Feed(MouseButton(SDL_MOUSEBUTTONUP, 539, 959));
  input.Sample();
  EXPECT_TRUE(input.GetPointerUp());
  EXPECT_FALSE(input.GetPointer());
  EXPECT_EQ(input.PointerPosition(), glm::vec2(539.5f, 0.5f));
}

TEST_F(SdlInputTest, HighDensityScreensReportDrawablePixels) {
  mapper.SetSizes({540, 960}, {1080, 1920});
  Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20));
  input.Sample();
  // The half-unit offset comes before the scaling by 2: 10.5 * 2 = 21 and 939.5 * 2 = 1879.
  EXPECT_EQ(input.PointerPosition(), glm::vec2(21.0f, 1879.0f));
}

TEST_F(SdlInputTest, OtherButtonsAndTheMouseCopiesOfTouchesAreIgnored) {
  EXPECT_EQ(Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT)), SdlInput::Outcome::Ignored);
  // SDL also reports touches as mouse events with this id; accepting them would handle one touch
  // twice.
  EXPECT_EQ(Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)),
            SdlInput::Outcome::Ignored);
  EXPECT_EQ(Feed(MouseMotion(50, 50, SDL_TOUCH_MOUSEID)), SdlInput::Outcome::Ignored);
  input.Sample();
  EXPECT_FALSE(input.GetPointer());
  // Ignored events must not move the pointer either, so it is still at its initial position.
  EXPECT_EQ(input.PointerPosition(), glm::vec2(0.0f));
}

TEST_F(SdlInputTest, TheFirstFingerIsThePointerAndOtherFingersAreIgnored) {
  Feed(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f));
  input.Sample();
  EXPECT_TRUE(input.GetPointerDown());
  // Fractions scale by the drawable size without a half-pixel offset: 0.25 * 540 = 135 and (1 -
  // 0.75) * 960 = 240.
  EXPECT_EQ(input.PointerPosition(), glm::vec2(135.0f, 240.0f));

  // Finger 7 still holds the pointer, so the whole down, move and up sequence of finger 8 has no
  // effect.
  EXPECT_EQ(Feed(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.1f)), SdlInput::Outcome::Ignored);
  EXPECT_EQ(Feed(Finger(SDL_FINGERMOTION, 8, 0.8f, 0.1f)), SdlInput::Outcome::Ignored);
  EXPECT_EQ(Feed(Finger(SDL_FINGERUP, 8, 0.8f, 0.1f)), SdlInput::Outcome::Ignored);
  EXPECT_EQ(Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5)), SdlInput::Outcome::Ignored) << "one pointer at a time";
  Feed(Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f));
  input.Sample();
  EXPECT_TRUE(input.GetPointer());
  EXPECT_EQ(input.PointerPosition(), glm::vec2(270.0f, 480.0f));

  Feed(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
  input.Sample();
  EXPECT_TRUE(input.GetPointerUp());
  // With the first finger gone, the next touch leads.
  Feed(Finger(SDL_FINGERDOWN, 9, 1.0f, 0.0f));
  input.Sample();
  EXPECT_TRUE(input.GetPointerDown());
  // The touch at the top right corner maps to the full drawable size, one past the last pixel
  // index on both axes.
  EXPECT_EQ(input.PointerPosition(), glm::vec2(540.0f, 960.0f));
}

TEST_F(SdlInputTest, LosingFocusReleasesAHeldPointer) {
  Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));
  input.Sample();
  // No button-up has been fed at this point; the loss of focus itself produces the release seen in
  // the next sample.
  EXPECT_EQ(Feed(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)), SdlInput::Outcome::Paused);
  input.Sample();
  EXPECT_TRUE(input.GetPointerUp());
  EXPECT_FALSE(input.GetPointer());
  // The real button-up can still arrive later and must not cause a second release.
  EXPECT_EQ(Feed(MouseButton(SDL_MOUSEBUTTONUP, 100, 100)), SdlInput::Outcome::Ignored) << "already released";
}

TEST_F(SdlInputTest, FocusAndMinimiseBecomePauseAndResume) {
  struct Case {
    Uint8 windowEvent;
    SdlInput::Outcome expected;
    const char* what;
  };
  const Case cases[] = {
      {SDL_WINDOWEVENT_FOCUS_LOST, SdlInput::Outcome::Paused, "focus lost"},
      {SDL_WINDOWEVENT_MINIMIZED, SdlInput::Outcome::Paused, "minimised"},
      {SDL_WINDOWEVENT_FOCUS_GAINED, SdlInput::Outcome::Resumed, "focus gained"},
      {SDL_WINDOWEVENT_RESTORED, SdlInput::Outcome::Resumed, "restored"},
      {SDL_WINDOWEVENT_CLOSE, SdlInput::Outcome::Quit, "closed"},
      {SDL_WINDOWEVENT_MOVED, SdlInput::Outcome::Ignored, "moved"},
  };
  // The rows share one mapper, so two pauses or two resumes in a row each still report their
  // outcome.
  for (const Case& c : cases) {
    EXPECT_EQ(Feed(WindowEvent(c.windowEvent)), c.expected) << c.what;
    input.Sample();
    EXPECT_FALSE(input.GetPointer()) << c.what;
  }
}

TEST_F(SdlInputTest, KeysMapToEngineKeyCodes) {
  struct Case {
    SDL_Keycode sdl;
    KeyCode key;
  };
  // Several SDL keys may share one engine key, such as the keypad digits and the top-row digits,
  // or Escape and the back key. Keys without a counterpart give None.
  const Case cases[] = {
      {SDLK_a, KeyCode::A},           {SDLK_z, KeyCode::Z},         {SDLK_0, KeyCode::Num0},
      {SDLK_9, KeyCode::Num9},        {SDLK_KP_5, KeyCode::Num5},   {SDLK_KP_0, KeyCode::Num0},
      {SDLK_F1, KeyCode::F1},         {SDLK_F12, KeyCode::F12},     {SDLK_SPACE, KeyCode::Space},
      {SDLK_RETURN, KeyCode::Return}, {SDLK_KP_ENTER, KeyCode::Return}, {SDLK_ESCAPE, KeyCode::Escape},
      {SDLK_AC_BACK, KeyCode::Escape}, {SDLK_BACKSPACE, KeyCode::Backspace}, {SDLK_TAB, KeyCode::Tab},
      {SDLK_LEFT, KeyCode::Left},     {SDLK_RIGHT, KeyCode::Right}, {SDLK_UP, KeyCode::Up},
      {SDLK_DOWN, KeyCode::Down},     {SDLK_LSHIFT, KeyCode::None}, {SDLK_F13, KeyCode::None},
  };
  for (const Case& c : cases) {
    // Names the key in a failure message, where the key codes alone would be hard to read.
    SCOPED_TRACE(SDL_GetKeyName(c.sdl));
    EXPECT_EQ(SdlInput::MapKey(c.sdl), c.key);
  }
}

TEST_F(SdlInputTest, KeyPressesReachInputOnceAndRepeatsDoNot) {
  Feed(Key(SDL_KEYDOWN, SDLK_a));
  input.Sample();
  EXPECT_TRUE(input.GetKeyDown(KeyCode::A));
  EXPECT_EQ(Feed(Key(SDL_KEYDOWN, SDLK_a, 1)), SdlInput::Outcome::Ignored);
  input.Sample();
  // The ignored repeat leaves the key held but gives no new press edge.
  EXPECT_FALSE(input.GetKeyDown(KeyCode::A));
  EXPECT_TRUE(input.GetKey(KeyCode::A));
  Feed(Key(SDL_KEYUP, SDLK_a));
  input.Sample();
  EXPECT_FALSE(input.GetKey(KeyCode::A));
  // Left shift maps to None, so its press is reported as ignored.
  EXPECT_EQ(Feed(Key(SDL_KEYDOWN, SDLK_LSHIFT)), SdlInput::Outcome::Ignored);
}

TEST_F(SdlInputTest, ResizingChangesTheScreenSizeAndClosingQuits) {
  mapper.SetSizes({540, 960}, {1080, 1920});
  // The event gives window units, and the drawable scale of 2 set above still applies: 450x800
  // becomes 900x1600 pixels.
  EXPECT_EQ(Feed(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 450, 800)), SdlInput::Outcome::Resized);
  input.Sample();
  EXPECT_EQ(input.ScreenWidth(), 900);
  EXPECT_EQ(input.ScreenHeight(), 1600);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_EQ(Feed(quit), SdlInput::Outcome::Quit);
  EXPECT_EQ(Feed(WindowEvent(SDL_WINDOWEVENT_CLOSE)), SdlInput::Outcome::Quit);
}

}  // namespace
