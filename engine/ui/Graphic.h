#pragma once

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBehaviour.h"

namespace engine {

class UiMeshBuilder;

// Something the UI draws inside its node's rectangle. `color` (alpha
// included) multiplies whatever the graphic draws; raycastTarget says
// whether it takes the pointer (an invisible image with it set is a tap area).
class Graphic : public UiBehaviour {
 public:
  glm::vec4 color{1.0f};
  bool raycastTarget = true;
  // Set by a widget to show its state (pressed, disabled); multiplies color.
  glm::vec4 tint{1.0f};

  glm::vec4 DrawColor() const { return color * tint; }
  RectTransform* GetRectTransform() const { return GetNode().GetComponent<RectTransform>(); }

  // Adds this graphic's triangles for the rectangle in `frame`.
  virtual void Populate(UiMeshBuilder& mesh, const UiFrame& frame) = 0;

 protected:
  // Subclasses overriding Awake call this too: a graphic needs a rectangle.
  void Awake() override;
};

}  // namespace engine
