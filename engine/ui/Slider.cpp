/*
 * Turns pointer positions and assigned numbers into a limited value and shows it through anchors
 * or a fill amount. Pointer input is converted to a fraction of the track and joins the public
 * setters in Set, which clamps, updates the visuals and then notifies. The range fields can be
 * changed directly, so reads clamp again and LateUpdate refreshes the visuals.
 */
#include "engine/ui/Slider.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

int AxisOf(SliderDirection direction) {
  return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
}

bool IsReversed(SliderDirection direction) {
  return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
}

}  // namespace

float Slider::Clamp(float v) const {
  // Sorted because std::clamp needs low <= high, and minValue may be the larger one.
  const float low = std::min(minValue, maxValue);
  const float high = std::max(minValue, maxValue);
  // NaN and both infinities fall back to the low end.
  float out = std::isfinite(v) ? std::clamp(v, low, high) : low;
  if (wholeNumbers) out = std::round(out);
  return out;
}

float Slider::GetValue() const { return Clamp(value); }

void Slider::SetValue(float newValue) { Set(newValue, true); }

void Slider::SetValueWithoutNotify(float newValue) { Set(newValue, false); }

float Slider::GetNormalizedValue() const {
  if (maxValue == minValue) return 0.0f;
  // Also holds for a range that runs downwards: from 10 to 0, a value of 7 gives (7 - 10) / (0 -
  // 10) = 0.3.
  return std::clamp((GetValue() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float normalized) {
  SetValue(minValue + (maxValue - minValue) * std::clamp(normalized, 0.0f, 1.0f));
}

void Slider::Set(float newValue, bool notify) {
  const float before = GetValue();
  value = Clamp(newValue);
  UpdateVisuals();
  // Compares clamped values, so a request beyond a limit the slider already sits at reports
  // nothing.
  if (notify && value != before) {
    onValueChanged.InvokeGuarded([this](const char* what) { ReportListenerError("value-changed", what); }, value);
  }
}

void Slider::Awake() {
  Selectable::Awake();
  value = Clamp(value);
  UpdateVisuals();
}

void Slider::LateUpdate() {
  Selectable::LateUpdate();
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  const float t = GetNormalizedValue();
  const int axis = AxisOf(direction);
  const bool reversed = IsReversed(direction);
  if (RectTransform* fill = fillRect.Get()) {
    Image* image = fill->GetNode().GetComponent<Image>();
    if (image != nullptr && image->type == ImageType::Filled) {
      image->fillAmount = t;
    } else {
      glm::vec2 min(0.0f);
      glm::vec2 max(1.0f);
      if (reversed) {
        // With t = 0.3 and TopToBottom, the anchors span 0.7..1 on y, so the fill covers the top
        // 30 percent.
        min[axis] = 1.0f - t;
      } else {
        max[axis] = t;
      }
      fill->SetAnchors(min, max);
    }
  }
  if (RectTransform* handle = handleRect.Get()) {
    const float at = reversed ? 1.0f - t : t;
    // Only the sliding axis is written; the handle keeps its own anchors across the track.
    handle->anchorMin[axis] = at;
    handle->anchorMax[axis] = at;
  }
}

void Slider::OnPointerDown(const PointerEventData& event) {
  Selectable::OnPointerDown(event);
  if (IsInteractable()) FollowPointer(event.position);
}

void Slider::OnDrag(const PointerEventData& event) {
  if (IsInteractable()) FollowPointer(event.position);
}

void Slider::FollowPointer(glm::vec2 pixel) {
  const Node* track = &GetNode();
  if (RectTransform* handle = handleRect.Get(); handle != nullptr && handle->GetNode().GetParent() != nullptr) {
    track = handle->GetNode().GetParent();
  } else if (RectTransform* fill = fillRect.Get(); fill != nullptr && fill->GetNode().GetParent() != nullptr) {
    track = fill->GetNode().GetParent();
  }
  const UiFrame frame = FrameOfNode(*track, UiScreenSize(GetWorld()));
  if (!frame.IsInvertible()) return;
  const int axis = AxisOf(direction);
  const float length = frame.rect.Size()[axis];
  // Written as a negation so that a NaN length is rejected along with zero and negative ones.
  if (!(length > 0.0f)) return;
  // Measured from the rect's lower edge because local coordinates start at the pivot: on a track
  // of -100..100, a pointer at 50 gives 150 / 200 = 0.75, or 0.25 once reversed.
  float t = std::clamp((frame.ToLocal(pixel)[axis] - frame.rect.min[axis]) / length, 0.0f, 1.0f);
  if (IsReversed(direction)) t = 1.0f - t;
  SetNormalizedValue(t);
}

}  // namespace engine
