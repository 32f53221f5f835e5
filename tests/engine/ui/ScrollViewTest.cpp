#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiFixture.h"

#include <gtest/gtest.h>

namespace {

using engine::RectTransform;
using engine::ScrollView;

// A 400x600 viewport centred on the screen (340..740, 660..1260) with a
// 400x1500 content list of ten 150-high buttons, top-aligned.
class ScrollViewTest : public uitest::UiFixture {
 protected:
  void SetUp() override {
    engine::Canvas& canvas = MakeCanvas();
    engine::Image& frame = MakeImage(canvas.GetNode(), "inventory", {0.0f, 0.0f}, {400.0f, 600.0f});
    scroll = &frame.GetNode().AddComponent<ScrollView>();
    scroll->inertia = false;
    content = &MakeRect(frame.GetNode(), "content", {0.0f, 0.0f}, {0.0f, 1500.0f});
    content->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    content->pivot = {0.5f, 1.0f};
    scroll->content = content;
    for (int i = 0; i < 10; ++i) {
      engine::Button& cell = MakeButton(content->GetNode(), "cell", {0.0f, -75.0f - 150.0f * static_cast<float>(i)},
                                        {380.0f, 140.0f}, &clicks[i]);
      cell.GetNode().GetComponent<RectTransform>()->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    }
    world->Step();
  }
  float ContentTop() { return content->GetFrame().ScreenBounds().max.y; }
  float ContentBottom() { return content->GetFrame().ScreenBounds().min.y; }

  ScrollView* scroll = nullptr;
  RectTransform* content = nullptr;
  int clicks[10] = {};
};

TEST_F(ScrollViewTest, DragMovesTheContentOnTheAllowedAxisOnly) {
  EXPECT_NEAR(ContentTop(), 1260.0f, 0.01f);
  const float left = content->GetFrame().ScreenBounds().min.x;
  Drag({540.0f, 800.0f}, {600.0f, 1100.0f});  // up and to the right
  EXPECT_NEAR(ContentTop(), 1560.0f, 0.01f);
  EXPECT_NEAR(content->GetFrame().ScreenBounds().min.x, left, 0.01f);
  EXPECT_NEAR(scroll->GetNormalizedPosition().y, 1.0f - 300.0f / 900.0f, 1e-3f);
}

TEST_F(ScrollViewTest, ContentStopsAtBothEnds) {
  Drag({540.0f, 1200.0f}, {540.0f, 700.0f});  // pull down at the top: nothing to show above
  EXPECT_NEAR(ContentTop(), 1260.0f, 0.01f);
  Drag({540.0f, 700.0f}, {540.0f, 1250.0f});
  Drag({540.0f, 700.0f}, {540.0f, 1250.0f});  // 1100 in all, only 900 to go
  EXPECT_NEAR(ContentBottom(), 660.0f, 0.01f);
  EXPECT_NEAR(scroll->GetNormalizedPosition().y, 0.0f, 1e-4f);
}

TEST_F(ScrollViewTest, DraggingOverACellDoesNotClickItButATapDoes) {
  Drag({540.0f, 1120.0f}, {540.0f, 1180.0f});  // the cell moves with the finger: released over it
  for (int c : clicks) EXPECT_EQ(c, 0);
  Drag({540.0f, 1000.0f}, {540.0f, 1090.0f});  // 150 up in all: one cell's height
  for (int c : clicks) EXPECT_EQ(c, 0);
  Drag({540.0f, 1185.0f}, {540.0f, 1185.0f + 5.0f});  // under the drag threshold: a tap
  EXPECT_EQ(clicks[0], 0);
  EXPECT_EQ(clicks[1], 1);  // the second cell now sits where the first was
}

TEST_F(ScrollViewTest, CellsScrolledOutOfTheViewportCannotBeTapped) {
  scroll->SetNormalizedPosition({0.0f, 0.0f});  // scrolled to the bottom: first cells are above the viewport
  ASSERT_GT(content->GetFrame().ScreenBounds().max.y, 1260.0f + 150.0f);
  const glm::vec2 aboveViewport(540.0f, 1300.0f);
  Tap(aboveViewport);
  for (int c : clicks) EXPECT_EQ(c, 0);
  Tap({540.0f, 660.0f + 75.0f});  // the last cell, at the bottom of the viewport
  EXPECT_EQ(clicks[9], 1);
}

TEST_F(ScrollViewTest, NormalizedPositionRoundTrips) {
  for (float y : {0.0f, 0.25f, 0.5f, 1.0f}) {
    scroll->SetNormalizedPosition({0.0f, y});
    EXPECT_NEAR(scroll->GetNormalizedPosition().y, y, 1e-4f);
    EXPECT_NEAR(ContentTop(), 1260.0f + (1.0f - y) * 900.0f, 0.01f);
  }
}

TEST_F(ScrollViewTest, ShortContentRestsAtTheTop) {
  content->sizeDelta.y = 300.0f;
  content->anchoredPosition.y = -200.0f;
  world->Step();
  EXPECT_NEAR(ContentTop(), 1260.0f, 0.01f);
  Drag({540.0f, 1000.0f}, {540.0f, 1200.0f});
  EXPECT_NEAR(ContentTop(), 1260.0f, 0.01f);
}

TEST_F(ScrollViewTest, HorizontalScrollView) {
  scroll->horizontal = true;
  scroll->vertical = false;
  content->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
  content->pivot = {0.0f, 0.5f};
  content->sizeDelta = {1200.0f, 0.0f};
  content->anchoredPosition = {0.0f, 0.0f};
  world->Step();
  Drag({700.0f, 900.0f}, {400.0f, 1100.0f});
  EXPECT_NEAR(content->GetFrame().ScreenBounds().min.x, 340.0f - 300.0f, 0.01f);
  EXPECT_NEAR(scroll->GetNormalizedPosition().x, 300.0f / 800.0f, 1e-3f);
}

TEST_F(ScrollViewTest, InertiaCarriesTheContentOnAndSlowsDown) {
  scroll->inertia = true;
  Press({540.0f, 700.0f});
  for (int i = 1; i <= 6; ++i) MoveTo({540.0f, 700.0f + 40.0f * static_cast<float>(i)});
  Release({540.0f, 940.0f});
  const float atRelease = ContentTop();
  EXPECT_GT(scroll->GetVelocity().y, 0.0f);
  Steps(10);
  const float later = ContentTop();
  EXPECT_GT(later, atRelease);
  Steps(600);
  EXPECT_EQ(scroll->GetVelocity(), glm::vec2(0.0f));
  EXPECT_LE(ContentBottom(), 660.0f + 0.01f);
  EXPECT_GE(ContentBottom(), 660.0f - 0.01f - 900.0f);
  // A touch stops the coasting.
  scroll->SetNormalizedPosition({0.0f, 1.0f});
  Press({540.0f, 700.0f});
  for (int i = 1; i <= 6; ++i) MoveTo({540.0f, 700.0f + 40.0f * static_cast<float>(i)});
  Release({540.0f, 940.0f});
  Press({540.0f, 940.0f});
  EXPECT_EQ(scroll->GetVelocity(), glm::vec2(0.0f));
  Release({540.0f, 940.0f});
}

TEST_F(ScrollViewTest, ScrollingStillWorksWhileTheGameIsPaused) {
  world->GetTime().timeScale = 0.0f;
  Drag({540.0f, 800.0f}, {540.0f, 900.0f});
  EXPECT_NEAR(ContentTop(), 1360.0f, 0.01f);
}

TEST_F(ScrollViewTest, TheViewportClipsTheContent) {
  const engine::UiDrawList list = Draw();
  int clipped = 0;
  for (const auto& command : list.commands) {
    if (!command.clip) continue;
    ++clipped;
    EXPECT_EQ(command.clipRect, glm::ivec4(340, 660, 400, 600));
  }
  EXPECT_GT(clipped, 0);
  // The scroll view's own background is not clipped; cells far below the viewport are not drawn at all.
  EXPECT_FALSE(list.commands.front().clip);
  size_t clippedVertices = 0;
  for (const auto& command : list.commands) {
    if (command.clip) clippedVertices += command.vertexCount;
  }
  EXPECT_EQ(clippedVertices, 6u * 4u);  // four cells fill the viewport; the six below are culled
}

}  // namespace
