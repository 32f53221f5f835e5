#include "engine/ui/UiDrawList.h"

namespace engine {

// Placeholder until the canvases land: nothing to draw.
void BuildUiDrawList(World& /*world*/, glm::vec2 /*screenSize*/, UiDrawList& out) { out.Clear(); }

}  // namespace engine
