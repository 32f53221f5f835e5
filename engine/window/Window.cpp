/*
 * Opens an SDL window with an OpenGL context and connects it to the engine's frame loop. Open
 * builds everything in order, and the destructor undoes whatever part of it succeeded. Each frame
 * PumpEvents drains SDL's queue through the mapper, which injects input itself, and acts on the
 * outcomes that concern the World or the window. LoopHooks wraps that pump, SDL's clock and its
 * sleep for the loop driver.
 */
#include "engine/window/Window.h"

#include "engine/core/World.h"

#include "engine/input/Input.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace engine {

// An unknown desktop size gives 540x960. A usable 1920x1080 gives height 972 and width 546, as the
// division drops the fraction. On 300x1000 the first width, 506, is too wide, so width becomes 300
// and height 533.
glm::ivec2 Window::DefaultSize(glm::ivec2 usableDesktop) {
  if (usableDesktop.x <= 0 || usableDesktop.y <= 0) return {540, 960};
  int height = static_cast<int>(std::lround(usableDesktop.y * 0.9));
  height = std::clamp(height, 320, 1280);
  int width = height * 9 / 16;
  if (width > usableDesktop.x) {  // a very narrow or rotated screen
    width = std::max(180, usableDesktop.x);
    height = width * 16 / 9;
  }
  return {width, height};
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
  // Touches arrive as finger events; their mouse copies are ignored anyway,
  // and the mouse should not become a touch either.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  const std::string_view driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
  if (driver == "offscreen" || driver == "dummy" || driver.empty()) {
    // No Window exists yet whose destructor would undo the initialisation, so it is undone here.
    // From the next step on, returning null destroys self and cleans up.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (SDL_WasInit(0) == 0) SDL_Quit();
    error = "no display (DISPLAY and WAYLAND_DISPLAY are not usable)";
    return nullptr;
  }

  std::unique_ptr<Window> self(new Window());
  // SDL applies these attributes when it creates the window and context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the renderer draws into its own buffers

  glm::ivec2 size = options.size;
  if (size.x <= 0 || size.y <= 0) {
    SDL_Rect usable{0, 0, 0, 0};
    // A failed query leaves zeros, which makes DefaultSize use its fallback.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
    size = DefaultSize({usable.w, usable.h});
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  self->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                                  size.y, flags);
  if (self->window == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  self->context = SDL_GL_CreateContext(self->window);
  if (self->context == nullptr) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(self->window, self->context);
  // Must be set before glewInit, so that GLEW loads entry points even if a core profile does not
  // list their extensions. glewInit itself needs the context to be current.
  glewExperimental = GL_TRUE;
  const GLenum glew = glewInit();
  // GLEW probes with a call core profiles refuse; clear that error.
  while (glGetError() != GL_NO_ERROR) {
  }
  if (glew != GLEW_OK) {
    error = std::string("cannot load OpenGL: ") + reinterpret_cast<const char*>(glewGetErrorString(glew));
    return nullptr;
  }
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  // Asks the window for its real sizes, which may differ from the requested one, before the first
  // event is mapped.
  self->mapper.SetSizes(self->WindowSize(), self->DrawableSize());
  return self;
}

// Also runs for a window that Open gave up on halfway, hence the null checks. The context goes
// before the window it was created for.
Window::~Window() {
  if (context != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
  if (window != nullptr) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  // The last user shuts SDL down fully, which also lets go of its D-Bus connection.
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

glm::ivec2 Window::DrawableSize() const {
  int width = 0;
  int height = 0;
  SDL_GL_GetDrawableSize(window, &width, &height);
  return {width, height};
}

glm::ivec2 Window::WindowSize() const {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  return {width, height};
}

void Window::Present() { SDL_GL_SwapWindow(window); }

bool Window::PumpEvents(World& world) {
  Input& input = world.GetInput();
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (mapper.Apply(event, input)) {
      case SdlInput::Outcome::Paused:
        // The mapper has already released a held pointer by now, so the World's pause handlers run
        // after that release.
        world.RaiseApplicationPause(true);
        break;
      case SdlInput::Outcome::Resumed:
        world.RaiseApplicationPause(false);
        break;
      case SdlInput::Outcome::Quit:
        closeRequested = true;
        break;
      case SdlInput::Outcome::Resized: {
        // Replaces the drawable size the mapper estimated from the old ratio with the one SDL
        // reports, in both the mapper and Input.
        const glm::ivec2 drawable = DrawableSize();
        mapper.SetSizes(WindowSize(), drawable);
        input.SetScreenSize(drawable.x, drawable.y);
        break;
      }
      default:
        break;
    }
  }
  // The flag is not reset here, so after a close request, including one from RequestClose, each
  // later call returns false too.
  return !closeRequested;
}

WindowedLoopHooks Window::LoopHooks(World& world) {
  WindowedLoopHooks hooks;
  // The hook keeps this window and the World by reference, so both must outlive the hooks.
  hooks.pumpEvents = [this, &world] { return PumpEvents(world); };
  hooks.wallSeconds = [] {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
  };
  hooks.sleepSeconds = [](double seconds) {
    // Sleeps at most 100 ms per call and drops fractions of a millisecond: 0.0166 s sleeps 16 ms,
    // 0.5 s only 100 ms.
    if (seconds > 0.0) SDL_Delay(static_cast<Uint32>(std::min(seconds, 0.1) * 1000.0));
  };
  return hooks;
}

}  // namespace engine
