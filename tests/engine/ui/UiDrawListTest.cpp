/*
 * Checks the draw list that a canvas tree is turned into: one vertex array plus commands, each
 * naming a run of vertices, a texture and an optional clip rectangle. Tests build canvases, images
 * and text through the fixture, call Draw and inspect what comes back. The list is a snapshot, so
 * after changing a field, the window or a sorting order a test has to draw again. Neighbouring
 * elements share a command as long as texture and clipping stay the same, which is why the command
 * counts matter.
 */
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Image;
using engine::Rect;
using engine::UiDrawList;

const glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
const glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};
const glm::vec4 kBlue{0.0f, 0.0f, 1.0f, 1.0f};

void ExpectNear(glm::vec2 actual, glm::vec2 expected, float tolerance = 0.01f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

class UiDrawListTest : public uitest::UiFixture {
 protected:
  // Colours of the quads in draw order (one entry per six vertices).
  static std::vector<glm::vec4> QuadColours(const UiDrawList& list) {
    // Works for whole quads only: a shape whose vertex count is not a multiple of six would shift
    // the reads that follow.
    std::vector<glm::vec4> out;
    for (size_t i = 0; i < list.vertices.size(); i += 6) out.push_back(list.vertices[i].colour);
    return out;
  }
  static Rect UvBounds(const UiDrawList& list, const engine::UiDrawCommand& command) {
    // The box starts from the first vertex, so the command must hold at least one. Starting from
    // zero would pull the minimum down to 0 for a sprite whose uv begins at 0.5.
    Rect box{list.vertices[command.firstVertex].uv, list.vertices[command.firstVertex].uv};
    for (uint32_t i = command.firstVertex; i < command.firstVertex + command.vertexCount; ++i) {
      box.min = glm::min(box.min, list.vertices[i].uv);
      box.max = glm::max(box.max, list.vertices[i].uv);
    }
    return box;
  }
};

TEST_F(UiDrawListTest, NothingToDrawWithoutActiveCanvases) {
  EXPECT_TRUE(Draw().commands.empty());
  engine::Canvas& canvas = MakeCanvas();
  MakeImage(canvas.GetNode(), "image", {0.0f, 0.0f}, {100.0f, 100.0f});
  EXPECT_EQ(Draw().commands.size(), 1u);
  canvas.GetNode().SetActive(false);
  EXPECT_TRUE(Draw().commands.empty());
  EXPECT_TRUE(Draw().vertices.empty());
}

TEST_F(UiDrawListTest, CanvasesDrawInAscendingSortingOrder) {
  engine::Canvas& popup = MakeCanvas(5, "popup");
  engine::Canvas& hud = MakeCanvas(0, "hud");
  engine::Canvas& overlay = MakeCanvas(5, "overlay");  // same order as popup, enabled later: on top of it
  // The canvases are made in the order popup, hud, overlay, so creation order alone would draw
  // red, green, blue and fail the check.
  MakeImage(popup.GetNode(), "popup image", {0.0f, 0.0f}, {100.0f, 100.0f}).color = kRed;
  MakeImage(hud.GetNode(), "hud image", {0.0f, 0.0f}, {100.0f, 100.0f}).color = kGreen;
  MakeImage(overlay.GetNode(), "overlay image", {0.0f, 0.0f}, {100.0f, 100.0f}).color = kBlue;
  EXPECT_EQ(QuadColours(Draw()), (std::vector<glm::vec4>{kGreen, kRed, kBlue}));
  hud.sortingOrder = 9;
  EXPECT_EQ(QuadColours(Draw()), (std::vector<glm::vec4>{kRed, kBlue, kGreen}));
}

TEST_F(UiDrawListTest, ElementsDrawInHierarchyOrderAndShareACommand) {
  engine::Canvas& canvas = MakeCanvas();
  Image& panel = MakeImage(canvas.GetNode(), "panel", {0.0f, 0.0f}, {400.0f, 400.0f});
  panel.color = kRed;
  MakeImage(panel.GetNode(), "icon", {0.0f, 0.0f}, {100.0f, 100.0f}).color = kGreen;
  MakeImage(canvas.GetNode(), "badge", {0.0f, 0.0f}, {50.0f, 50.0f}).color = kBlue;
  const UiDrawList list = Draw();
  // Parents come before their children and a whole subtree before the next sibling: panel, the
  // icon inside it, then badge.
  EXPECT_EQ(QuadColours(list), (std::vector<glm::vec4>{kRed, kGreen, kBlue}));
  ASSERT_EQ(list.commands.size(), 1u);  // plain colour throughout: one run
  EXPECT_EQ(list.commands[0].texture, nullptr);
  EXPECT_EQ(list.commands[0].vertexCount, 18u);
}

TEST_F(UiDrawListTest, ImageQuadCoversItsRectangleInPixels) {
  engine::Canvas& canvas = MakeCanvas();
  Image& image = MakeImage(canvas.GetNode(), "image", {100.0f, -200.0f}, {300.0f, 100.0f});
  image.color = glm::vec4(0.2f, 0.4f, 0.6f, 0.8f);
  UiDrawList list = Draw();
  ASSERT_EQ(list.commands.size(), 1u);
  const Rect box = uitest::BoundsOf(list, list.commands[0]);
  ExpectNear(box.min, {490.0f, 710.0f});
  ExpectNear(box.max, {790.0f, 810.0f});
  EXPECT_EQ(list.vertices[0].colour, image.color);
  // The box alone would pass with only one triangle of the quad; the area, 30000 square pixels,
  // shows that both are there.
  EXPECT_NEAR(uitest::AreaOf(list, list.commands[0]), 300.0f * 100.0f, 0.5f);
  // The same layout on a half-size window: half the pixels.
  SetScreen(540, 960);
  list = Draw();
  const Rect half = uitest::BoundsOf(list, list.commands[0]);
  ExpectNear(half.min, {245.0f, 355.0f});
  ExpectNear(half.max, {395.0f, 405.0f});
}

TEST_F(UiDrawListTest, RotatedImageHasRotatedCorners) {
  engine::Canvas& canvas = MakeCanvas();
  Image& arrow = MakeImage(canvas.GetNode(), "arrow", {0.0f, 0.0f}, {200.0f, 20.0f});
  arrow.GetRectTransform()->pivot = {0.0f, 0.5f};
  arrow.GetRectTransform()->rotation = 90.0f;
  const UiDrawList list = Draw();
  const Rect box = uitest::BoundsOf(list, list.commands[0]);
  // Unturned, the arrow covers 540..740 by 950..970. The pivot at its left end stays on (540, 960)
  // and the length of 200 swings upward.
  ExpectNear(box.min, {530.0f, 960.0f});
  ExpectNear(box.max, {550.0f, 1160.0f});
}

struct FillCase {
  const char* what;
  engine::FillMethod method;
  // 0 fills from the left or the bottom, 1 from the right or the top.
  uint8_t origin;
  float amount;
  Rect expectedBox;  // within the 400x100 rect at (340..740, 910..1010)
  Rect expectedUv;
};

TEST_F(UiDrawListTest, FillAmountShrinksTheQuadAndItsUv) {
  // The uv is cropped along with the quad, so the picture is cut off and not squeezed. Right
  // quarter: 400 * 0.25 = 100 pixels, x 640 to 740, with uv 0.75 to 1. An amount of 1.7 is treated
  // as 1.
  const std::vector<FillCase> cases = {
      {"left quarter", engine::FillMethod::Horizontal, 0, 0.25f, {{340.0f, 910.0f}, {440.0f, 1010.0f}}, {{0.0f, 0.0f}, {0.25f, 1.0f}}},
      {"right quarter", engine::FillMethod::Horizontal, 1, 0.25f, {{640.0f, 910.0f}, {740.0f, 1010.0f}}, {{0.75f, 0.0f}, {1.0f, 1.0f}}},
      {"bottom half", engine::FillMethod::Vertical, 0, 0.5f, {{340.0f, 910.0f}, {740.0f, 960.0f}}, {{0.0f, 0.0f}, {1.0f, 0.5f}}},
      {"top half", engine::FillMethod::Vertical, 1, 0.5f, {{340.0f, 960.0f}, {740.0f, 1010.0f}}, {{0.0f, 0.5f}, {1.0f, 1.0f}}},
      {"over-full is full", engine::FillMethod::Horizontal, 0, 1.7f, {{340.0f, 910.0f}, {740.0f, 1010.0f}}, {{0.0f, 0.0f}, {1.0f, 1.0f}}},
  };
  engine::Canvas& canvas = MakeCanvas();
  Image& bar = MakeImage(canvas.GetNode(), "bar", {0.0f, 0.0f}, {400.0f, 100.0f});
  bar.type = engine::ImageType::Filled;
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.what);
    bar.fillMethod = c.method;
    bar.fillOrigin = c.origin;
    bar.fillAmount = c.amount;
    const UiDrawList list = Draw();
    ASSERT_EQ(list.commands.size(), 1u);
    const Rect box = uitest::BoundsOf(list, list.commands[0]);
    ExpectNear(box.min, c.expectedBox.min);
    ExpectNear(box.max, c.expectedBox.max);
    const Rect uv = UvBounds(list, list.commands[0]);
    ExpectNear(uv.min, c.expectedUv.min, 1e-5f);
    ExpectNear(uv.max, c.expectedUv.max, 1e-5f);
  }
  // An empty fill must leave no command behind, not one with zero area.
  bar.fillAmount = 0.0f;
  EXPECT_TRUE(Draw().commands.empty());
}

TEST_F(UiDrawListTest, RadialFillCoversItsShareOfTheRectangle) {
  engine::Canvas& canvas = MakeCanvas();
  Image& timer = MakeImage(canvas.GetNode(), "timer", {0.0f, 0.0f}, {300.0f, 200.0f});
  timer.type = engine::ImageType::Filled;
  timer.fillMethod = engine::FillMethod::Radial360;
  timer.SetFillOrigin(engine::RadialOrigin::Top);
  for (const float amount : {0.1f, 0.25f, 0.4f, 0.5f, 0.9f, 1.0f}) {
    timer.fillAmount = amount;
    const UiDrawList list = Draw();
    ASSERT_EQ(list.commands.size(), 1u);
    // By angle, not by area, so compare against the exact wedge of the rectangle.
    const float sweep = amount * 2.0f * engine::kPi;
    float expected = 0.0f;
    const int samples = 20000;  // numeric integration of the wedge's area
    for (int i = 0; i < samples; ++i) {
      // Takes the angle at the middle of each thin slice, running clockwise down from 90 degrees
      // at the top.
      const float a = engine::kPi * 0.5f - sweep * (static_cast<float>(i) + 0.5f) / samples;
      // Distance from the centre to the rectangle's edge along that angle, with half sizes 150 and
      // 100: at 45 degrees min(212.1, 141.4) = 141.4, so the top edge is hit first. The floor of
      // 1e-6 prevents a division by zero where the ray runs along an axis.
      const float t = std::min(150.0f / std::max(std::abs(std::cos(a)), 1e-6f), 100.0f / std::max(std::abs(std::sin(a)), 1e-6f));
      // A thin slice has the area t * t * angle / 2. For amount 0.1 the sum comes to about 3633,
      // and for 1 to the full 60000.
      expected += 0.5f * t * t * sweep / samples;
    }
    EXPECT_NEAR(uitest::AreaOf(list, list.commands[0]), expected, expected * 0.002f) << "amount " << amount;
  }
  // Clockwise from the top, a quarter covers the upper-right part only.
  timer.fillAmount = 0.25f;
  const UiDrawList quarter = Draw();
  const Rect box = uitest::BoundsOf(quarter, quarter.commands[0]);
  ExpectNear(box.min, {540.0f, 960.0f});
  ExpectNear(box.max, {690.0f, 1060.0f});
  timer.fillClockwise = false;
  const UiDrawList other = Draw();
  const Rect otherBox = uitest::BoundsOf(other, other.commands[0]);
  ExpectNear(otherBox.min, {390.0f, 960.0f});
  ExpectNear(otherBox.max, {540.0f, 1060.0f});
}

TEST_F(UiDrawListTest, SpritesCarryTheirTextureAndUvRect) {
  engine::Texture sheet;
  sheet.width = 256;
  sheet.height = 128;
  sheet.rgba.assign(256 * 128 * 4, 255);
  // A copy has the same pixels but its own address, and runs are split by texture pointer, so it
  // counts as another texture.
  engine::Texture other = sheet;
  engine::Canvas& canvas = MakeCanvas();
  Image& coin = MakeImage(canvas.GetNode(), "coin", {0.0f, 0.0f}, {10.0f, 10.0f});
  coin.sprite.texture = &sheet;
  coin.sprite.uv = Rect{{0.5f, 0.0f}, {0.75f, 0.5f}};
  coin.SetNativeSize();
  // The native size is the sprite's share of the sheet: 256 * 0.25 by 128 * 0.5 is 64x64,
  // replacing the 10x10 given above.
  EXPECT_EQ(coin.GetRectTransform()->GetSize(), glm::vec2(64.0f, 64.0f));
  MakeImage(canvas.GetNode(), "gem", {0.0f, 0.0f}, {10.0f, 10.0f}).sprite.texture = &other;
  MakeImage(canvas.GetNode(), "second coin", {0.0f, 0.0f}, {10.0f, 10.0f}).sprite.texture = &sheet;
  const UiDrawList list = Draw();
  // The second coin cannot join the first one's run, because it would then be drawn before the
  // gem.
  ASSERT_EQ(list.commands.size(), 3u);  // texture changes split the runs
  EXPECT_EQ(list.commands[0].texture, &sheet);
  EXPECT_EQ(list.commands[1].texture, &other);
  EXPECT_EQ(list.commands[2].texture, &sheet);
  EXPECT_FALSE(list.commands[0].alphaMask);
  const Rect uv = UvBounds(list, list.commands[0]);
  ExpectNear(uv.min, {0.5f, 0.0f}, 1e-6f);
  ExpectNear(uv.max, {0.75f, 0.5f}, 1e-6f);
}

TEST_F(UiDrawListTest, PreserveAspectFitsTheSpriteInsideTheRectangle) {
  engine::Texture wide;
  wide.width = 200;
  wide.height = 100;
  engine::Canvas& canvas = MakeCanvas();
  Image& icon = MakeImage(canvas.GetNode(), "icon", {0.0f, 0.0f}, {300.0f, 300.0f});
  icon.sprite.texture = &wide;
  icon.preserveAspect = true;
  const UiDrawList list = Draw();
  const Rect box = uitest::BoundsOf(list, list.commands[0]);
  // The 2:1 sprite is limited by the width: 300x150, centred at y 960, leaves 75 pixels free above
  // and below.
  ExpectNear(box.min, {390.0f, 885.0f});
  ExpectNear(box.max, {690.0f, 1035.0f});
}

TEST_F(UiDrawListTest, TextProducesGlyphQuadsFromTheFontAtlas) {
  engine::Canvas& canvas = MakeCanvas();
  engine::RectTransform& box = MakeRect(canvas.GetNode(), "label", {0.0f, 0.0f}, {600.0f, 100.0f});
  engine::Text& label = box.GetNode().AddComponent<engine::Text>();
  label.text = "Level 12";
  label.fontSize = 60.0f;
  label.alignment = engine::TextAnchor::MiddleCenter;
  label.color = kRed;
  const UiDrawList list = Draw();
  ASSERT_EQ(list.commands.size(), 1u);
  const engine::UiDrawCommand& command = list.commands[0];
  const engine::Font* font = label.GetFont();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(command.texture, &font->Atlas());
  EXPECT_TRUE(command.alphaMask);
  EXPECT_EQ(command.vertexCount, 7u * 6u);  // seven letters, the space draws nothing
  EXPECT_EQ(list.vertices[0].colour, kRed);
  const Rect ink = uitest::BoundsOf(list, command);
  EXPECT_NEAR(ink.Center().x, 540.0f, 4.0f);
  EXPECT_GT(ink.min.x, 240.0f);
  EXPECT_LT(ink.max.x, 840.0f);
  EXPECT_GT(ink.min.y, 910.0f - 10.0f);
  EXPECT_LT(ink.max.y, 1010.0f);

  // Bold draws from the other font's atlas.
  label.fontStyle = engine::FontStyle::Bold;
  const UiDrawList bold = Draw();
  ASSERT_EQ(bold.commands.size(), 1u);
  EXPECT_NE(bold.commands[0].texture, &font->Atlas());
  EXPECT_GT(uitest::BoundsOf(bold, bold.commands[0]).Width(), ink.Width());
}

TEST_F(UiDrawListTest, TextFollowsItsChangesAndTheCanvasScale) {
  engine::Canvas& canvas = MakeCanvas();
  engine::RectTransform& box = MakeRect(canvas.GetNode(), "counter", {0.0f, 0.0f}, {600.0f, 100.0f});
  engine::Text& counter = box.GetNode().AddComponent<engine::Text>();
  counter.text = "9";
  EXPECT_EQ(Draw().commands[0].vertexCount, 6u);
  counter.text = "10";
  // The label has been drawn before its text changes, so a layout kept from the last draw would
  // still give six vertices.
  EXPECT_EQ(Draw().commands[0].vertexCount, 12u);
  // Bounds and command come from two separate draws; that works because nothing changes between
  // them and the lists are the same.
  const float width = uitest::BoundsOf(Draw(), Draw().commands[0]).Width();
  SetScreen(540, 960);
  const UiDrawList half = Draw();
  EXPECT_NEAR(uitest::BoundsOf(half, half.commands[0]).Width(), width * 0.5f, 0.5f);
}

TEST_F(UiDrawListTest, AMissingFontDrawsNothingAndIsReportedOnce) {
  engine::Canvas& canvas = MakeCanvas();
  engine::RectTransform& box = MakeRect(canvas.GetNode(), "label", {0.0f, 0.0f}, {600.0f, 100.0f});
  engine::Text& label = box.GetNode().AddComponent<engine::Text>();
  label.text = "Hello";
  label.font = "fonts/Missing.ttf";
  // This image comes after the label to show that a missing font does not stop the elements that
  // follow it.
  MakeImage(canvas.GetNode(), "after", {0.0f, 0.0f}, {10.0f, 10.0f});
  for (int i = 0; i < 3; ++i) {
    const UiDrawList list = Draw();
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].texture, nullptr);  // only the image
  }
  // The message may be worded with or without quotes. Neither form contains the other, so one
  // message is not counted twice, and three draws must leave just one.
  EXPECT_EQ(log.Count("fonts/Missing.ttf could not be read") + log.Count("'fonts/Missing.ttf' could not be read"), 1u);
}

TEST_F(UiDrawListTest, CanvasGroupAlphaMultipliesDownTheTree) {
  engine::Canvas& canvas = MakeCanvas();
  Image& screen = MakeImage(canvas.GetNode(), "screen", {0.0f, 0.0f}, {400.0f, 400.0f});
  screen.color.a = 0.5f;
  Image& button = MakeImage(screen.GetNode(), "button", {0.0f, 0.0f}, {100.0f, 100.0f});
  auto& outer = screen.GetNode().AddComponent<engine::CanvasGroup>();
  outer.alpha = 0.5f;
  button.GetNode().AddComponent<engine::CanvasGroup>().alpha = 0.4f;
  const std::vector<glm::vec4> colours = QuadColours(Draw());
  ASSERT_EQ(colours.size(), 2u);
  // The screen's own 0.5 times its group's 0.5 is 0.25. The button gets 0.5 * 0.4 = 0.2 from the
  // two groups; the alpha of its parent's image does not reach it.
  EXPECT_FLOAT_EQ(colours[0].a, 0.25f);
  EXPECT_FLOAT_EQ(colours[1].a, 0.2f);
  outer.alpha = 0.0f;  // a faded-out screen draws nothing at all
  EXPECT_TRUE(Draw().commands.empty());
}

TEST_F(UiDrawListTest, MasksClipTheirDescendantsAndNestedMasksIntersect) {
  engine::Canvas& canvas = MakeCanvas();
  Image& viewport = MakeImage(canvas.GetNode(), "viewport", {0.0f, 0.0f}, {400.0f, 400.0f});  // 340..740, 760..1160
  viewport.GetNode().AddComponent<engine::RectMask>();
  Image& inner = MakeImage(viewport.GetNode(), "inner", {200.0f, 0.0f}, {400.0f, 200.0f});  // 540..940, 860..1060
  inner.GetNode().AddComponent<engine::RectMask>();
  MakeImage(inner.GetNode(), "item", {0.0f, 0.0f}, {1000.0f, 1000.0f});
  const UiDrawList list = Draw();
  // All three images are untextured, yet each change of clip rectangle starts a new command.
  ASSERT_EQ(list.commands.size(), 3u);
  EXPECT_FALSE(list.commands[0].clip);  // the mask's own image is not clipped by itself
  EXPECT_TRUE(list.commands[1].clip);
  EXPECT_EQ(list.commands[1].clipRect, glm::ivec4(340, 760, 400, 400));
  EXPECT_TRUE(list.commands[2].clip);
  // clipRect holds x, y, width and height. The overlap of 340..740 by 760..1160 with 540..940 by
  // 860..1060 is 540..740 by 860..1060, so 200x200.
  EXPECT_EQ(list.commands[2].clipRect, glm::ivec4(540, 860, 200, 200));
  SetScreen(540, 960);
  // Clip rectangles are in window pixels, so the half-size window halves them along with the
  // layout.
  EXPECT_EQ(Draw().commands[1].clipRect, glm::ivec4(170, 380, 200, 200));
}

}  // namespace
