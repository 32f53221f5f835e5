/*
 * Counts each frame and, if asked, refreshes the viewport from the input's screen size before
 * building the draw list.
 */
#include "engine/render/NullRenderer.h"

#include "engine/core/World.h"

namespace engine {

void NullRenderer::Render() {
  ++frames;
  if (!buildDrawLists) return;
  viewport = {world.GetInput().ScreenWidth(), world.GetInput().ScreenHeight()};
  builder.Build(world, viewport, drawList);
}

}  // namespace engine
