/*
 * Checks that anchors, pivot, position, size, rotation and scale put a rectangle on the right
 * screen pixels, and that setting a position or testing a point maps back correctly. The expected
 * boxes are worked out by hand for a 1080x1920 window, where the canvas scale is 1 and y grows
 * upward from the bottom-left corner. Tests build a canvas and rectangles through the fixture,
 * write the layout fields directly and then ask for a frame; no world step is needed in between.
 */
#include "engine/ui/UiFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::Rect;
using engine::RectTransform;

void ExpectNear(glm::vec2 actual, glm::vec2 expected, float tolerance = 0.01f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

void ExpectBounds(const engine::UiFrame& frame, Rect expected, float tolerance = 0.01f) {
  const Rect bounds = frame.ScreenBounds();
  ExpectNear(bounds.min, expected.min, tolerance);
  ExpectNear(bounds.max, expected.max, tolerance);
}

class RectTransformTest : public uitest::UiFixture {};

struct ScaleCase {
  glm::ivec2 screen;
  float match;
  float expected;
};

// With match m the scale is (width / 1080)^(1 - m) * (height / 1920)^m. For 2160x1920 at 0.5 that
// is sqrt(2) * sqrt(1), about 1.414, where a plain average of 2 and 1 would give 1.5.
TEST_F(RectTransformTest, CanvasScaleFollowsTheScreenAgainstTheReferenceResolution) {
  const std::vector<ScaleCase> cases = {
      {{1080, 1920}, 0.5f, 1.0f},        // the reference itself
      {{540, 960}, 0.5f, 0.5f},          // half size on both axes
      {{720, 1280}, 0.0f, 720.0f / 1080.0f},
      {{2160, 1920}, 0.0f, 2.0f},        // wider: width match doubles
      {{2160, 1920}, 1.0f, 1.0f},        // height match ignores the width
      {{2160, 1920}, 0.5f, std::sqrt(2.0f)},  // blended in log space
      {{1080, 960}, 0.5f, std::sqrt(0.5f)},
  };
  engine::Canvas& canvas = MakeCanvas();
  for (const ScaleCase& c : cases) {
    canvas.matchWidthOrHeight = c.match;
    const glm::vec2 screen(c.screen);
    EXPECT_NEAR(canvas.ScaleFactor(screen), c.expected, 1e-4f) << c.screen.x << "x" << c.screen.y << " match " << c.match;
    ExpectNear(canvas.CanvasSize(screen), screen / c.expected, 0.05f);
  }
  canvas.scaleMode = engine::CanvasScaleMode::ConstantPixelSize;
  canvas.scaleFactor = 2.0f;
  EXPECT_FLOAT_EQ(canvas.ScaleFactor({720.0f, 1280.0f}), 2.0f);
}

struct LayoutCase {
  const char* what;
  glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect onReference;  // screen box at 1080x1920 (scale 1)
};

TEST_F(RectTransformTest, AnchorsPivotAndSizePlaceTheRectangleAtTwoWindowSizes) {
  // Size is the span between the anchors plus sizeDelta. Stretched with margins: 1080 - 40 by 1920
  // - 100 is 1040x1820, centred at (540, 960). Split anchors: the span runs from 270 to 810, pivot
  // x 0 takes its left end, and the offset of 10 gives 280 to 820.
  const std::vector<LayoutCase> cases = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {200.0f, 100.0f},
       {{440.0f, 910.0f}, {640.0f, 1010.0f}}},
      {"top-left corner, pivot top-left", {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {20.0f, -30.0f}, {300.0f, 120.0f},
       {{20.0f, 1770.0f}, {320.0f, 1890.0f}}},
      {"bottom-right, pivot centre", {1.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.5f}, {-100.0f, 100.0f}, {100.0f, 100.0f},
       {{930.0f, 50.0f}, {1030.0f, 150.0f}}},
      {"stretched with margins", {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {-40.0f, -100.0f},
       {{20.0f, 50.0f}, {1060.0f, 1870.0f}}},
      {"top bar: stretched across, fixed height", {0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {0.0f, 150.0f},
       {{0.0f, 1770.0f}, {1080.0f, 1920.0f}}},
      {"split anchors, pivot picks the anchor point", {0.25f, 0.5f}, {0.75f, 0.5f}, {0.0f, 0.5f}, {10.0f, 0.0f},
       {0.0f, 80.0f}, {{280.0f, 920.0f}, {820.0f, 1000.0f}}},
  };
  engine::Canvas& canvas = MakeCanvas();
  for (const LayoutCase& c : cases) {
    RectTransform& rect = MakeRect(canvas.GetNode(), c.what, c.anchoredPosition, c.sizeDelta);
    rect.anchorMin = c.anchorMin;
    rect.anchorMax = c.anchorMax;
    rect.pivot = c.pivot;
    SCOPED_TRACE(c.what);
    ExpectBounds(rect.GetFrame(), c.onReference);
    // Half the window: the same layout, scaled by the canvas to half the pixels.
    ExpectBounds(rect.GetFrame({540.0f, 960.0f}), Rect{c.onReference.min * 0.5f, c.onReference.max * 0.5f});
  }
}

TEST_F(RectTransformTest, StretchedLayoutFillsADifferentAspectWhileFixedSizesScale) {
  engine::Canvas& canvas = MakeCanvas();
  canvas.matchWidthOrHeight = 0.0f;  // match width: a taller screen gets more canvas height
  RectTransform& bar = MakeRect(canvas.GetNode(), "bar", {0.0f, 0.0f}, {0.0f, 150.0f});
  bar.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
  bar.pivot = {0.5f, 1.0f};
  SetScreen(720, 1600);  // 9:20, scale 2/3
  const float scale = 720.0f / 1080.0f;
  // The bar is 150 * 2/3 = 100 pixels high and hangs from the top edge, so it covers 1500 to 1600.
  // The canvas itself becomes 1600 / (2/3) = 2400 units high.
  ExpectBounds(bar.GetFrame(), Rect{{0.0f, 1600.0f - 150.0f * scale}, {720.0f, 1600.0f}}, 0.05f);
  ExpectNear(canvas.CanvasSize(Screen()), {1080.0f, 1600.0f / scale}, 0.05f);
}

TEST_F(RectTransformTest, ChildrenLayOutInsideTheirParentsRectangle) {
  engine::Canvas& canvas = MakeCanvas();
  RectTransform& panel = MakeRect(canvas.GetNode(), "panel", {100.0f, -200.0f}, {600.0f, 400.0f});
  RectTransform& child = MakeRect(panel.GetNode(), "child", {0.0f, 0.0f}, {-20.0f, -20.0f});
  child.Stretch({10.0f, 10.0f}, {10.0f, 10.0f});
  RectTransform& corner = MakeRect(panel.GetNode(), "corner", {0.0f, 0.0f}, {50.0f, 50.0f});
  corner.SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
  corner.pivot = {1.0f, 1.0f};
  // panel: centre (640, 760), 600x400 -> (340..940, 560..960)
  ExpectBounds(child.GetFrame(), Rect{{350.0f, 570.0f}, {930.0f, 950.0f}});
  // With both anchors and pivot at the top-right, the corner's own top-right point lands on the
  // panel's, (940, 960), and its 50x50 box extends left and down from there.
  ExpectBounds(corner.GetFrame(), Rect{{890.0f, 910.0f}, {940.0f, 960.0f}});
  ExpectNear(child.GetSize(), {580.0f, 380.0f});
  EXPECT_EQ(child.GetParentRect(), &panel);
  EXPECT_EQ(child.GetCanvas(), &canvas);
}

TEST_F(RectTransformTest, NodesWithoutARectangleAreTransparentToLayout) {
  engine::Canvas& canvas = MakeCanvas();
  RectTransform& panel = MakeRect(canvas.GetNode(), "panel", {0.0f, 0.0f}, {400.0f, 400.0f});
  // The group has no RectTransform, so layout has to look past it to the panel; inner then fills
  // the panel's 400x400 box.
  engine::Node& group = world->CreateNode("plain group", &panel.GetNode());
  RectTransform& inner = MakeRect(group, "inner", {0.0f, 0.0f}, {0.0f, 0.0f});
  inner.Stretch();
  ExpectBounds(inner.GetFrame(), Rect{{340.0f, 760.0f}, {740.0f, 1160.0f}});
  EXPECT_EQ(inner.GetParentRect(), &panel);
}

TEST_F(RectTransformTest, RotationAndScaleTurnTheRectangleAboutItsPivot) {
  engine::Canvas& canvas = MakeCanvas();
  RectTransform& needle = MakeRect(canvas.GetNode(), "needle", {0.0f, 0.0f}, {20.0f, 200.0f});
  needle.pivot = {0.5f, 0.0f};  // turns about its foot
  needle.rotation = 90.0f;       // counter-clockwise: now points left
  // Upright, the needle covers 530..550 by 960..1160. A quarter turn about the foot at (540, 960)
  // swaps the extents: 200 to the left, 10 to either side in y.
  ExpectBounds(needle.GetFrame(), Rect{{540.0f - 200.0f, 950.0f}, {540.0f, 970.0f}});
  needle.rotation = 0.0f;
  needle.localScale = {2.0f, 0.5f};
  // Scale also works from the pivot: the width grows to 40 around x 540, the height shrinks to
  // 100, and the foot stays at y 960.
  ExpectBounds(needle.GetFrame(), Rect{{520.0f, 960.0f}, {560.0f, 1060.0f}});
  // Children follow the parent's rotation and scale.
  needle.rotation = 180.0f;
  needle.localScale = {1.0f, 1.0f};
  RectTransform& tip = MakeRect(needle.GetNode(), "tip", {0.0f, 0.0f}, {10.0f, 10.0f});
  tip.SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
  // The tip is anchored to the needle's top middle, 200 above the foot. Half a turn puts that
  // point 200 below it, at y 760.
  ExpectNear(tip.GetScreenPosition(), {540.0f, 960.0f - 200.0f});
}

TEST_F(RectTransformTest, ScreenPositionRoundTripsThroughScaledAndRotatedParents) {
  engine::Canvas& canvas = MakeCanvas();
  RectTransform& parent = MakeRect(canvas.GetNode(), "parent", {-150.0f, 300.0f}, {300.0f, 300.0f});
  parent.rotation = 30.0f;
  parent.localScale = {1.5f, 1.5f};
  RectTransform& label = MakeRect(parent.GetNode(), "label", {0.0f, 0.0f}, {100.0f, 40.0f});
  // Each target lies outside the parent's turned and enlarged box, so setting a position must undo
  // the parent's rotation and scale without limiting the result to the parent.
  for (const glm::vec2& target : {glm::vec2(100.0f, 200.0f), glm::vec2(900.0f, 1700.0f), glm::vec2(540.0f, 960.0f)}) {
    label.SetScreenPosition(target);
    ExpectNear(label.GetScreenPosition(), target, 0.05f);
  }
  // On a half-size window the canvas scale is folded in too.
  SetScreen(540, 960);
  label.SetScreenPosition({270.0f, 100.0f});
  ExpectNear(label.GetScreenPosition(), {270.0f, 100.0f}, 0.05f);
}

TEST_F(RectTransformTest, SetSizeKeepsAnchorsAndOffsetsDescribeTheEdges) {
  engine::Canvas& canvas = MakeCanvas();
  RectTransform& fill = MakeRect(canvas.GetNode(), "fill", {0.0f, 0.0f}, {0.0f, 0.0f});
  fill.SetAnchors({0.0f, 0.0f}, {0.5f, 1.0f});
  fill.SetSize({300.0f, 40.0f});
  ExpectNear(fill.GetSize(), {300.0f, 40.0f});
  EXPECT_EQ(fill.anchorMax, glm::vec2(0.5f, 1.0f));
  // Offsets are measured from the anchor corners, (0, 0) and (540, 1920) here: the right edge is
  // 540 - 30 = 510 and the top is 1920 - 40 = 1880.
  fill.SetOffsets({10.0f, 20.0f}, {-30.0f, -40.0f});
  ExpectNear(fill.GetOffsetMin(), {10.0f, 20.0f});
  ExpectNear(fill.GetOffsetMax(), {-30.0f, -40.0f});
  ExpectBounds(fill.GetFrame(), Rect{{10.0f, 20.0f}, {510.0f, 1880.0f}});
}

TEST_F(RectTransformTest, ZeroScaleHasNoInside) {
  engine::Canvas& canvas = MakeCanvas();
  RectTransform& rect = MakeRect(canvas.GetNode(), "popup", {0.0f, 0.0f}, {400.0f, 400.0f});
  EXPECT_TRUE(rect.ContainsScreenPoint(Centre()));
  rect.localScale = {0.0f, 0.0f};  // a zoom-in show animation's first frame
  // A scale of 0 squeezes every point onto the pivot, so no screen point can be mapped back. The
  // hit test must refuse even the centre, where the pivot sits.
  EXPECT_FALSE(rect.GetFrame().IsInvertible());
  EXPECT_FALSE(rect.ContainsScreenPoint(Centre()));
}

}  // namespace
