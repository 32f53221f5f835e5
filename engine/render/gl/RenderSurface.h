#pragma once

#include "engine/math/MathTypes.h"

namespace engine {

// Where the GL renderer shows its frames: a window's back buffer. The window
// makes the GL context current before the renderer is created.
class RenderSurface {
 public:
  virtual ~RenderSurface() = default;
  // Size of the back buffer in pixels (larger than the window on HiDPI screens).
  virtual glm::ivec2 DrawableSize() const = 0;
  virtual void Present() = 0;
};

}  // namespace engine
