#pragma once

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

#include <optional>

namespace engine {

// What a node inherits from the groups and masks above it.
struct UiWalkState {
  float alpha = 1.0f;
  bool blocksRaycasts = true;
  std::optional<Rect> clip;  // screen pixels; applies to the node's own graphics too
};

// Calls f(T&) for every live component of type T on the node, without the
// allocation GetComponents makes (the walks run every frame).
template <class T, class F>
void ForEachComponent(const Node& node, F&& f) {
  for (size_t i = 0; i < node.GetComponentCount(); ++i) {
    Component* component = node.GetComponentAt(i);
    if (component == nullptr || component->IsDestroyed()) continue;
    if (auto* typed = dynamic_cast<T*>(component)) f(*typed);
  }
}

namespace ui_detail {

template <class Visit>
void WalkNode(Node& node, const UiFrame& parentFrame, UiWalkState state, glm::vec2 screenSize, bool isRoot,
              Visit& visit) {
  if (!node.IsActiveInHierarchy()) return;
  UiFrame frame = parentFrame;
  if (isRoot) {
    frame = node.GetComponent<Canvas>()->ComputeFrame(screenSize);
  } else {
    if (node.GetComponent<Canvas>() != nullptr) return;  // its own root, walked on its own
    if (const auto* rect = node.GetComponent<RectTransform>()) frame = rect->ComputeFrame(parentFrame);
  }
  ForEachComponent<CanvasGroup>(node, [&](const CanvasGroup& group) {
    if (!group.IsEnabled()) return;
    state.alpha *= group.alpha;
    state.blocksRaycasts = state.blocksRaycasts && group.blocksRaycasts;
  });
  if (!visit(node, frame, state)) return;
  bool masked = false;
  ForEachComponent<RectMask>(node, [&](const RectMask& mask) { masked = masked || mask.IsEnabled(); });
  if (masked) {
    const Rect bounds = frame.ScreenBounds();
    state.clip = state.clip ? state.clip->Intersect(bounds) : bounds;
  }
  for (size_t i = 0; i < node.GetChildCount(); ++i) {
    WalkNode(*node.GetChild(i), frame, state, screenSize, false, visit);
  }
}

}  // namespace ui_detail

// Walks a canvas's tree in draw order (parents before children, siblings in
// order), skipping inactive nodes and nested canvases. visit(node, frame,
// state) returns false to skip the node's children.
template <class Visit>
void WalkCanvas(Canvas& canvas, glm::vec2 screenSize, Visit&& visit) {
  ui_detail::WalkNode(canvas.GetNode(), UiFrame{}, UiWalkState{}, screenSize, true, visit);
}

}  // namespace engine
