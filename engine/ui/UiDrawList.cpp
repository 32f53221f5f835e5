/*
 * Flattens every active canvas into one triangle list. Each canvas is walked parents first, and
 * its graphics write themselves through a single mesh builder that carries the alpha and clip
 * inherited at that node.
 */
#include "engine/ui/UiDrawList.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiMeshBuilder.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTraversal.h"

namespace engine {

void BuildUiDrawList(World& world, glm::vec2 screenSize, UiDrawList& out) {
  out.Clear();
  UiSystem* ui = UiSystem::Find(world);
  // Written as a negated greater-than so that a NaN size is refused along with zero and negative
  // ones. The list is already cleared, so returning here leaves it empty.
  if (ui == nullptr || !(screenSize.x > 0.0f) || !(screenSize.y > 0.0f)) return;
  UiMeshBuilder mesh(out);
  for (Canvas* canvas : ui->CanvasesInDrawOrder()) {
    WalkCanvas(*canvas, screenSize, [&](Node& node, const UiFrame& frame, const UiWalkState& state) {
      // Nothing below a fully transparent group or an empty clip can show.
      if (state.alpha <= 0.0f) return false;
      if (state.clip && state.clip->IsEmpty()) return false;
      mesh.SetAlpha(state.alpha);
      mesh.SetClip(state.clip);
      ForEachComponent<Graphic>(node, [&](Graphic& graphic) {
        if (!graphic.IsActiveAndEnabled()) return;
        if (state.clip && !state.clip->Overlaps(frame.ScreenBounds())) return;  // scrolled out of view
        graphic.Populate(mesh, frame);
      });
      return true;
    });
  }
}

}  // namespace engine
