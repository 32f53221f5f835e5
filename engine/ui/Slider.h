#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

enum class SliderDirection : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between minValue and maxValue, shown by a fill and a handle.
// Pressing the track jumps the value to the pointer, dragging follows it.
// The fill's anchors span the value along the direction (or, when the fill
// carries a Filled Image, its fillAmount does); the handle's anchors sit at
// the value. The track is the handle's parent rectangle, else the fill's,
// else the slider's own.
class Slider : public Selectable {
 public:
  UiRef<RectTransform> fillRect;
  UiRef<RectTransform> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  // Told the new value whenever it changes (not by SetValueWithoutNotify).
  UiEvent<float> onValueChanged;

  float GetValue() const;
  void SetValue(float newValue);
  void SetValueWithoutNotify(float newValue);
  float GetNormalizedValue() const;
  void SetNormalizedValue(float normalized);

  bool HandlesDrag() const override { return true; }
  void OnPointerDown(const PointerEventData& event) override;
  void OnDrag(const PointerEventData& event) override;

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  float Clamp(float v) const;
  void Set(float newValue, bool notify);
  void UpdateVisuals();
  void FollowPointer(glm::vec2 pixel);

  float value = 0.0f;
};

}  // namespace engine
