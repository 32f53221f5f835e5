/*
 * Checks that a slider turns pointer positions into values and shows those values through its fill
 * and handle. Each test starts from the same tree: a 500x40 background carrying the slider, with
 * stretched areas that hold the fill and the handle. Pointer calls or SetValue change the value,
 * the slider moves the two rectangles, and a listener stores each reported value in a list shared
 * with the tests.
 */
#include "engine/ui/Slider.h"
#include "engine/ui/UiFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::RectTransform;
using engine::Slider;

// A 500x40 slider centred on the screen: track 290..790 in x.
class SliderTest : public uitest::UiFixture {
 protected:
  void SetUp() override {
    engine::Canvas& canvas = MakeCanvas();
    engine::Image& background = MakeImage(canvas.GetNode(), "slider", {0.0f, 0.0f}, {500.0f, 40.0f});
    slider = &background.GetNode().AddComponent<Slider>();
    RectTransform& fillArea = MakeRect(background.GetNode(), "fill area", {0.0f, 0.0f}, {0.0f, 0.0f});
    fillArea.Stretch();
    // Zero size makes the fill's box exactly the span between its anchors, so the slider can size
    // it by writing anchors alone: at 0.3 it covers 290 to 440.
    fill = MakeImage(fillArea.GetNode(), "fill", {0.0f, 0.0f}, {0.0f, 0.0f}).GetRectTransform();
    RectTransform& handleArea = MakeRect(background.GetNode(), "handle area", {0.0f, 0.0f}, {0.0f, 0.0f});
    handleArea.Stretch();
    handle = MakeImage(handleArea.GetNode(), "handle", {0.0f, 0.0f}, {40.0f, 60.0f}).GetRectTransform();
    slider->fillRect = fill;
    slider->handleRect = handle;
    slider->onValueChanged.AddListener([this](float v) { changes.push_back(v); });
  }
  glm::vec2 AtTrack(float t) { return {290.0f + 500.0f * t, 960.0f}; }

  Slider* slider = nullptr;
  RectTransform* fill = nullptr;
  RectTransform* handle = nullptr;
  std::vector<float> changes;
};

TEST_F(SliderTest, PressJumpsToThePointerAndDragFollowsIt) {
  Press(AtTrack(0.25f));
  EXPECT_NEAR(slider->GetValue(), 0.25f, 1e-3f);
  MoveTo(AtTrack(0.6f));
  EXPECT_NEAR(slider->GetValue(), 0.6f, 1e-3f);
  MoveTo(AtTrack(0.6f) + glm::vec2(0.0f, 300.0f));  // off the slider vertically: only x counts
  EXPECT_NEAR(slider->GetValue(), 0.6f, 1e-3f);
  MoveTo(AtTrack(1.5f));  // past the end
  EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
  MoveTo(AtTrack(-1.0f));
  EXPECT_FLOAT_EQ(slider->GetValue(), 0.0f);
  Release(AtTrack(-1.0f));
  // The press and the moves to 0.6, 1 and 0 each report once. The vertical move and the release
  // leave the value as it was and add nothing.
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_FLOAT_EQ(changes.back(), 0.0f);
}

TEST_F(SliderTest, FillAndHandleShowTheValue) {
  slider->SetValue(0.3f);
  EXPECT_EQ(fill->anchorMin, glm::vec2(0.0f, 0.0f));
  EXPECT_NEAR(fill->anchorMax.x, 0.3f, 1e-6f);
  EXPECT_NEAR(fill->GetFrame().ScreenBounds().max.x, 290.0f + 150.0f, 0.01f);
  EXPECT_NEAR(handle->GetScreenPosition().x, 290.0f + 150.0f, 0.01f);
  slider->direction = engine::SliderDirection::RightToLeft;
  slider->SetValue(0.8f);
  // The fill grows from the right edge here, so its left anchor is 1 - 0.8 = 0.2 and the handle
  // sits at 290 + 500 * 0.2 = 390.
  EXPECT_NEAR(fill->anchorMin.x, 0.2f, 1e-6f);
  EXPECT_NEAR(handle->GetScreenPosition().x, 290.0f + 100.0f, 0.01f);
  // A Filled image as the fill shows the value as its fill amount instead.
  auto& image = *fill->GetNode().GetComponent<engine::Image>();
  image.type = engine::ImageType::Filled;
  slider->SetValue(0.5f);
  EXPECT_FLOAT_EQ(image.fillAmount, 0.5f);
}

struct ValueCase {
  float min, max;
  bool whole;
  float set;
  float expected;
};

TEST_F(SliderTest, ValuesAreClampedAndRoundedToTheRange) {
  const std::vector<ValueCase> cases = {
      {0.0f, 1.0f, false, 0.4f, 0.4f},  {0.0f, 1.0f, false, 7.0f, 1.0f}, {0.0f, 1.0f, false, -2.0f, 0.0f},
      {0.0f, 10.0f, true, 3.6f, 4.0f},  {5.0f, 10.0f, false, 1.0f, 5.0f}, {0.0f, 1.0f, false, std::nanf(""), 0.0f},
  };
  for (const ValueCase& c : cases) {
    // The range goes in before the value because SetValue clamps and rounds against it: 3.6
    // becomes 4, 1 in 5..10 becomes 5, and NaN ends at 0, the minimum of its range.
    slider->minValue = c.min;
    slider->maxValue = c.max;
    slider->wholeNumbers = c.whole;
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(slider->GetValue(), c.expected) << "set " << c.set << " in " << c.min << ".." << c.max;
  }
}

TEST_F(SliderTest, ListenersHearRealChangesOnly) {
  slider->SetValue(0.5f);
  slider->SetValue(0.5f);
  slider->SetValueWithoutNotify(0.9f);
  // Repeating 0.5 is no change, and the silent setter moves the value without a report, so one
  // entry remains.
  EXPECT_EQ(changes, std::vector<float>{0.5f});
  EXPECT_FLOAT_EQ(slider->GetValue(), 0.9f);
}

TEST_F(SliderTest, NonInteractableSliderIgnoresThePointer) {
  // A loading bar is a slider the player cannot move.
  slider->interactable = false;
  // The flag blocks the pointer only; code can still set the value.
  slider->SetValue(0.2f);
  Drag(AtTrack(0.5f), AtTrack(0.9f));
  EXPECT_FLOAT_EQ(slider->GetValue(), 0.2f);
}

TEST_F(SliderTest, VerticalSliderReadsTheYAxis) {
  slider->direction = engine::SliderDirection::BottomToTop;
  slider->GetNode().GetComponent<RectTransform>()->sizeDelta = {40.0f, 500.0f};  // 710..1210 in y
  Press({540.0f, 710.0f + 400.0f});
  EXPECT_NEAR(slider->GetValue(), 0.8f, 1e-3f);
  Release({540.0f, 1110.0f});
  EXPECT_NEAR(fill->anchorMax.y, 0.8f, 1e-3f);
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 1.0f);
}

}  // namespace
