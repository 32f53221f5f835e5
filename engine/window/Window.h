#pragma once

#include "engine/core/FrameDriver.h"
#include "engine/math/MathTypes.h"
#include "engine/render/gl/RenderSurface.h"
#include "engine/window/SdlInput.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

class Input;
class Logger;
class World;

struct WindowOptions {
  std::string title = "March Fire";
  // Zero picks a portrait 9:16 window that fits the desktop.
  glm::ivec2 size{0};
  bool resizable = true;
  // Hidden windows still give a GL context (screenshots).
  bool hidden = false;
  bool vsync = false;  // the fixed-step loop paces frames itself
};

// An SDL window with an OpenGL 3.3 core context, feeding engine Input.
class Window : public RenderSurface {
 public:
  // Null, with the reason in `error`, when there is no display to open a
  // window on or no usable GL context. The GL context is current afterwards.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Handles pending window events: pointer and keys go to the World's input,
  // focus and minimise become application pause and resume. False once the
  // window was asked to close.
  bool PumpEvents(World& world);
  bool CloseRequested() const { return closeRequested; }
  void RequestClose() { closeRequested = true; }

  glm::ivec2 DrawableSize() const override;
  glm::ivec2 WindowSize() const;
  void Present() override;

  // Hooks for FrameDriver::RunWindowed: events into the World, SDL's clock, SDL's sleep.
  WindowedLoopHooks LoopHooks(World& world);

  // A size that fits the desktop: 9:16, about nine tenths of its height.
  static glm::ivec2 DefaultSize(glm::ivec2 usableDesktop);

 private:
  Window() = default;

  SDL_Window* window = nullptr;
  void* context = nullptr;
  SdlInput mapper;
  bool closeRequested = false;
};

}  // namespace engine
