#pragma once

#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// Drags a content rectangle inside a viewport, on the axes allowed, never
// past its edges: content smaller than the viewport rests at the top (and
// left). What the content draws is clipped to the viewport, and parts of it
// outside the viewport do not take the pointer. After a drag the content
// coasts and slows down (inertia) unless that is turned off. Runs on
// unscaled time, so lists still scroll while the game is paused.
class ScrollView : public PointerHandler {
 public:
  UiRef<RectTransform> content;
  bool horizontal = false;
  bool vertical = true;
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  // Told the normalized position whenever the content moves.
  UiEvent<glm::vec2> onValueChanged;

  // The rectangle the content shows through (null: the scroll view's own);
  // it gets a RectMask so the content is clipped to it.
  void SetViewport(RectTransform* viewport);
  RectTransform* GetViewport() const;

  // 0..1 per axis: x 0 shows the left end, y 1 shows the top.
  glm::vec2 GetNormalizedPosition() const;
  void SetNormalizedPosition(glm::vec2 normalized);
  glm::vec2 GetVelocity() const { return velocity; }
  void StopMovement() { velocity = glm::vec2(0.0f); }
  bool IsDragging() const { return dragging; }

  bool HandlesPress() const override { return false; }
  bool HandlesDrag() const override { return true; }
  void OnPotentialDrag(const PointerEventData& event) override;
  void OnBeginDrag(const PointerEventData& event) override;
  void OnDrag(const PointerEventData& event) override;
  void OnEndDrag(const PointerEventData& event) override;

 protected:
  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  struct Bounds {
    Rect view;     // the viewport's rect, in its own space
    Rect content;  // the content's box, in the viewport's space
    bool valid = false;
  };
  Bounds ComputeBounds() const;
  // The content moved by a vector given in the viewport's space.
  void MoveContent(glm::vec2 viewportDelta);
  // How far the content must move (viewport space) to sit within the clamp.
  glm::vec2 ClampOffset(const Bounds& bounds) const;
  glm::vec2 NormalizedFrom(const Bounds& bounds) const;
  void NotifyIfMoved();

  UiRef<RectTransform> viewport;
  bool dragging = false;
  glm::vec2 dragStartContent{0.0f};  // content's anchoredPosition when the drag began
  glm::vec2 previousContent{0.0f};
  glm::vec2 velocity{0.0f};          // content parent's units per second
  glm::vec2 lastNormalized{-1.0f};
};

}  // namespace engine
