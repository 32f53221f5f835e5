/*
 * Scrolls a content rectangle under a viewport by changing the content's anchoredPosition, driven
 * by drags, inertia or a requested normalized position. ComputeBounds measures both rectangles in
 * the viewport's space, ClampOffset and NormalizedFrom work on that result, and MoveContent
 * converts a viewport-space vector into the units anchoredPosition uses. A drag stores its
 * starting position first, rebuilds the content position from it on each move, and LateUpdate
 * samples the velocity that the content coasts on after release. NotifyIfMoved compares with the
 * last recorded position, so it can follow every step without repeating a report.
 */
#include "engine/ui/ScrollView.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/RectMask.h"

#include <cmath>

namespace engine {

namespace {

// The space the content's anchoredPosition is measured in; a content node without a parent is laid
// out against the whole screen.
UiFrame ParentFrameOf(const RectTransform& rect, glm::vec2 screen) {
  const Node* parent = rect.GetNode().GetParent();
  return parent != nullptr ? FrameOfNode(*parent, screen) : ScreenFrame(screen);
}

void EnsureMask(Node& node) {
  if (node.GetComponent<RectMask>() == nullptr) node.AddComponent<RectMask>();
}

}  // namespace

void ScrollView::Awake() {
  EnsureRectTransform(GetNode());
  if (!viewport) EnsureMask(GetNode());
}

void ScrollView::SetViewport(RectTransform* value) {
  viewport = value;
  EnsureMask(value != nullptr ? value->GetNode() : GetNode());
}

RectTransform* ScrollView::GetViewport() const {
  if (RectTransform* set = viewport.Get()) return set;
  return GetNode().GetComponent<RectTransform>();
}

// The result stays invalid without a viewport or content, or when the viewport is squashed flat
// and ToLocal has no inverse. Callers check valid before using the rects.
ScrollView::Bounds ScrollView::ComputeBounds() const {
  Bounds bounds;
  RectTransform* view = GetViewport();
  RectTransform* moved = content.Get();
  if (view == nullptr || moved == nullptr) return bounds;
  const glm::vec2 screen = UiScreenSize(GetWorld());
  const UiFrame viewFrame = view->GetFrame(screen);
  if (!viewFrame.IsInvertible()) return bounds;
  const UiFrame contentFrame = moved->GetFrame(screen);
  const auto corners = contentFrame.ScreenCorners();
  // Starts at a real corner, because a box started at zero would always include the origin. All
  // four corners are then needed, since the content may be turned relative to the viewport.
  Rect box{viewFrame.ToLocal(corners[0]), viewFrame.ToLocal(corners[0])};
  for (const glm::vec2& corner : corners) {
    const glm::vec2 local = viewFrame.ToLocal(corner);
    box.min = glm::min(box.min, local);
    box.max = glm::max(box.max, local);
  }
  bounds.view = viewFrame.rect;
  bounds.content = box;
  bounds.valid = true;
  return bounds;
}

glm::vec2 ScrollView::ClampOffset(const Bounds& bounds) const {
  glm::vec2 offset(0.0f);
  const bool axes[2] = {horizontal, vertical};
  for (int axis = 0; axis < 2; ++axis) {
    if (!axes[axis]) continue;
    const float viewMin = bounds.view.min[axis];
    const float viewMax = bounds.view.max[axis];
    const float contentMin = bounds.content.min[axis];
    const float contentMax = bounds.content.max[axis];
    if (contentMax - contentMin <= viewMax - viewMin) {
      // Too small to scroll: rest at the left or the top.
      offset[axis] = axis == 0 ? viewMin - contentMin : viewMax - contentMax;
    } else if (contentMin > viewMin) {
      // The content is larger than the view here, so a gap can exist at one edge only and a single
      // correction closes it.
      offset[axis] = viewMin - contentMin;
    } else if (contentMax < viewMax) {
      offset[axis] = viewMax - contentMax;
    }
  }
  return offset;
}

void ScrollView::MoveContent(glm::vec2 viewportDelta) {
  RectTransform* view = GetViewport();
  RectTransform* moved = content.Get();
  if (view == nullptr || moved == nullptr) return;
  const glm::vec2 screen = UiScreenSize(GetWorld());
  const UiFrame viewFrame = view->GetFrame(screen);
  // The zero third component drops the translation, so this maps a direction and not a point.
  const glm::vec2 screenDelta = glm::vec2(viewFrame.localToScreen * glm::vec3(viewportDelta, 0.0f));
  // Going through screen pixels accounts for different scales: if the content's parent is drawn
  // twice as large as the viewport's space, a delta of 10 becomes 5 units of anchoredPosition.
  moved->anchoredPosition += ParentFrameOf(*moved, screen).VectorToLocal(screenDelta);
}

// With a view of 0..100 and content at -200..100 on y, the spare length is 200 and the result is
// (0 + 200) / 200 = 1, the top. Without spare length it gives 0 for x and 1 for y, matching where
// ClampOffset rests small content.
glm::vec2 ScrollView::NormalizedFrom(const Bounds& bounds) const {
  glm::vec2 out(0.0f);
  const float spareX = bounds.content.Width() - bounds.view.Width();
  const float spareY = bounds.content.Height() - bounds.view.Height();
  out.x = spareX > 0.0f ? std::clamp((bounds.view.min.x - bounds.content.min.x) / spareX, 0.0f, 1.0f) : 0.0f;
  out.y = spareY > 0.0f ? std::clamp((bounds.view.min.y - bounds.content.min.y) / spareY, 0.0f, 1.0f) : 1.0f;
  return out;
}

glm::vec2 ScrollView::GetNormalizedPosition() const {
  const Bounds bounds = ComputeBounds();
  return bounds.valid ? NormalizedFrom(bounds) : glm::vec2(0.0f, 1.0f);
}

void ScrollView::SetNormalizedPosition(glm::vec2 normalized) {
  const Bounds bounds = ComputeBounds();
  if (!bounds.valid) return;
  glm::vec2 delta(0.0f);
  const bool axes[2] = {horizontal, vertical};
  for (int axis = 0; axis < 2; ++axis) {
    const float spare = bounds.content.Size()[axis] - bounds.view.Size()[axis];
    if (!axes[axis] || spare <= 0.0f) continue;
    // NormalizedFrom solved for the content's lower edge: with a spare length of 200 and a view
    // starting at 0, a position of 0.25 puts that edge at -50.
    const float wantedMin = bounds.view.min[axis] - std::clamp(normalized[axis], 0.0f, 1.0f) * spare;
    delta[axis] = wantedMin - bounds.content.min[axis];
  }
  MoveContent(delta);
  StopMovement();
  NotifyIfMoved();
}

void ScrollView::OnPotentialDrag(const PointerEventData& /*event*/) { StopMovement(); }

void ScrollView::OnBeginDrag(const PointerEventData& /*event*/) {
  RectTransform* moved = content.Get();
  if (moved == nullptr) return;
  dragging = true;
  dragStartContent = moved->anchoredPosition;
  // Reset together with the start position, so the first velocity sample contains only movement
  // made by this drag.
  previousContent = moved->anchoredPosition;
  StopMovement();
}

void ScrollView::OnDrag(const PointerEventData& event) {
  RectTransform* moved = content.Get();
  RectTransform* view = GetViewport();
  if (!dragging || moved == nullptr || view == nullptr) return;
  const glm::vec2 screen = UiScreenSize(GetWorld());
  const UiFrame viewFrame = view->GetFrame(screen);
  // The whole movement since the press, in the viewport's space, on the allowed axes.
  glm::vec2 pointerDelta = viewFrame.VectorToLocal(event.position - event.pressPosition);
  if (!horizontal) pointerDelta.x = 0.0f;
  if (!vertical) pointerDelta.y = 0.0f;
  // Restarting from the stored position keeps clamped distance from being lost: after a pull 80
  // units past the edge, the content stays put until the pointer has come back those 80 units.
  moved->anchoredPosition = dragStartContent;
  MoveContent(pointerDelta);
  const Bounds bounds = ComputeBounds();
  if (bounds.valid) MoveContent(ClampOffset(bounds));
  NotifyIfMoved();
}

void ScrollView::OnEndDrag(const PointerEventData& /*event*/) { dragging = false; }

void ScrollView::OnDisable() {
  dragging = false;
  StopMovement();
}

void ScrollView::LateUpdate() {
  RectTransform* moved = content.Get();
  if (moved == nullptr) return;
  const float dt = GetWorld().GetTime().unscaledDeltaTime;
  if (dragging) {
    if (dt > 0.0f && inertia) {
      const glm::vec2 frameVelocity = (moved->anchoredPosition - previousContent) / dt;
      // Blends towards this frame's speed to even out jitter: a frame of 0.02 s has a weight of
      // 0.2, and frames of 0.1 s or more replace the old velocity entirely.
      velocity = glm::mix(velocity, frameVelocity, std::min(1.0f, dt * 10.0f));
    }
  } else if (inertia && dt > 0.0f && glm::length(velocity) > 0.0f) {
    moved->anchoredPosition += velocity * dt;
    // The power makes slowing independent of the frame rate: at a rate of 0.25, two frames of half
    // a second each keep 0.5, leaving 0.25 after one second.
    velocity *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
    // Exponential decay would only creep towards zero, so the last unit per second is cut off.
    if (glm::length(velocity) < 1.0f) StopMovement();
  } else if (!inertia) {
    StopMovement();
  }
  if (!dragging) {
    // Keep the content inside even when its size or the screen changed.
    const Bounds bounds = ComputeBounds();
    if (bounds.valid) {
      const glm::vec2 offset = ClampOffset(bounds);
      // An axis that had to be pushed back loses its speed, while the other axis goes on coasting.
      if (offset.x != 0.0f) velocity.x = 0.0f;
      if (offset.y != 0.0f) velocity.y = 0.0f;
      MoveContent(offset);
    }
  }
  previousContent = moved->anchoredPosition;
  NotifyIfMoved();
}

void ScrollView::NotifyIfMoved() {
  const Bounds bounds = ComputeBounds();
  if (!bounds.valid) return;
  const glm::vec2 now = NormalizedFrom(bounds);
  if (now == lastNormalized) return;
  // The clamped result is never negative, so the initial -1 marks that nothing has been recorded
  // yet. The first position is stored without telling listeners.
  const bool first = lastNormalized.x < 0.0f;
  // Stored before the listeners run, so one that moves the content again is compared with the
  // position it was just told.
  lastNormalized = now;
  if (first) return;
  onValueChanged.InvokeGuarded(
      [this](const char* what) {
        GetWorld().GetLog().Error("UI value-changed listener of '{}' failed: {}", GetNode().GetName(), what);
      },
      now);
}

}  // namespace engine

