#pragma once

namespace engine {

// The World's drawing slot (frame step 7). Headless runs leave it empty.
class SceneRenderer {
 public:
  virtual ~SceneRenderer() = default;
  virtual void Render() = 0;
};

}  // namespace engine
