/*
 * Resets a DrawList to the defaults its header declares, and empties the arrays with clear(),
 * which keeps their capacity for the next frame.
 */
#include "engine/render/DrawList.h"

namespace engine {

void DrawList::Clear() {
  viewport = glm::ivec2(0);
  hasCamera = false;
  view = glm::mat4(1.0f);
  projection = glm::mat4(1.0f);
  cameraPosition = glm::vec3(0.0f);
  clearColor = glm::vec4(0.1f, 0.1f, 0.12f, 1.0f);
  fogStart = 0.0f;
  fogEnd = 0.0f;
  light = LightSettings::From(nullptr);
  instances.clear();
  opaqueBatches.clear();
  unsortedBatches.clear();
  transparentBatches.clear();
  shadows.clear();
  quadVertices.clear();
  quadBatches.clear();
  uiVertices.clear();
  uiBatches.clear();
  stats = {};
}

}  // namespace engine
