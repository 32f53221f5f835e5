#pragma once

#include "engine/core/SceneRenderer.h"
#include "engine/render/DrawList.h"
#include "engine/render/DrawListBuilder.h"

#include <cstdint>

namespace engine {

class World;

// The drawing slot of a run without a display. It draws nothing; with
// `buildDrawLists` it still walks the scene each frame as the GL renderer
// would, so soak runs and tests can read what would have been drawn.
class NullRenderer : public SceneRenderer {
 public:
  explicit NullRenderer(World& world, glm::ivec2 viewport = {720, 1280}, bool buildDrawLists = false)
      : world(world), viewport(viewport), buildDrawLists(buildDrawLists) {}

  void Render() override;

  std::int64_t FramesRendered() const { return frames; }
  // The last frame's draw list (empty unless buildDrawLists).
  const DrawList& LastDrawList() const { return drawList; }
  DrawListBuilder& Builder() { return builder; }

 private:
  World& world;
  glm::ivec2 viewport;
  bool buildDrawLists;
  std::int64_t frames = 0;
  DrawListBuilder builder;
  DrawList drawList;
};

}  // namespace engine
