#pragma once

#include "engine/ui/UiBehaviour.h"

#include <glm/vec2.hpp>

namespace engine {

// What the dispatcher tells a handler. Positions are screen pixels, bottom-left origin.
struct PointerEventData {
  glm::vec2 position{0.0f};       // where the pointer is now
  glm::vec2 pressPosition{0.0f};  // where it went down
  glm::vec2 delta{0.0f};          // movement since the previous event of this press
};

// A UI component that takes pointer events. The dispatcher finds the
// topmost raycast target under the pointer, then walks up from its node to
// the canvas: the first active handler that takes presses gets down, up and
// click; the first that takes drags gets the drag once the pointer has moved
// past the drag threshold. A drag taken by another handler cancels the press
// (no click), so scrolling a list never taps the cell it started on.
class PointerHandler : public UiBehaviour {
 public:
  virtual bool HandlesPress() const { return true; }
  virtual bool HandlesDrag() const { return false; }

  // The pointer went down over it and a drag may follow (sent to the drag handler).
  virtual void OnPotentialDrag(const PointerEventData& /*event*/) {}
  virtual void OnPointerDown(const PointerEventData& /*event*/) {}
  // The press ended: released, cancelled by a drag elsewhere, or the handler went away.
  virtual void OnPointerUp(const PointerEventData& /*event*/) {}
  // Released over the handler that took the press.
  virtual void OnPointerClick(const PointerEventData& /*event*/) {}
  virtual void OnBeginDrag(const PointerEventData& /*event*/) {}
  virtual void OnDrag(const PointerEventData& /*event*/) {}
  virtual void OnEndDrag(const PointerEventData& /*event*/) {}
};

}  // namespace engine
