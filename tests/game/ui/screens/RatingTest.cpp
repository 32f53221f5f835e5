/*
 * Checks the star rating popup: the shape of its stars, which of them light on a tap, when it
 * closes and when the store is asked for a review. Tests tap real buttons and then step simulated
 * time, because closing and asking both happen some time after the tap. Store requests are
 * measured as a change in the review manager's call count, backed by a log line.
 */
#include "game/ui/screens/UIRating.h"

#include "engine/ui/Image.h"
#include "platform/storereview/StoreReview.h"
#include "tests/game/ui/screens/ScreenFixture.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

namespace GUI = DUroreduvi::GUI;
using game::UIRating;

class RatingTest : public screentest::ScreenFixture {
 protected:
  // Also used to reopen the popup within one test, so state left from an earlier showing would be
  // seen here.
  UIRating& Open() {
    gui->ShowGUI(GUI::GUI_UIRatingHandler);
    Steps(1);
    UIRating* screen = Screen<UIRating>(GUI::GUI_UIRatingHandler);
    // gtest reports a throw as this test's failure, where a null would crash the run.
    if (screen == nullptr) throw std::runtime_error("the Rating popup was not built");
    EXPECT_TRUE(IsShowed(GUI::GUI_UIRatingHandler));
    return *screen;
  }

  int LitStars(const UIRating& screen) {
    int lit = 0;
    // Reads each star's own active flag, so the count does not depend on whether its parents are
    // active.
    for (const engine::Image* star : screen.activeStars) lit += star->GetNode().IsActiveSelf() ? 1 : 0;
    return lit;
  }

  size_t ReviewCalls() {
    game::GSystem* system = game::GSystem::Instance(*world);
    // With no review manager yet the count is 0, so a baseline taken before the first request
    // still compares correctly.
    return system->reviewManager != nullptr ? system->reviewManager->Calls().size() : 0u;
  }
};

// The alpha of a sprite's texel at (u, v) of its texture, v up.
int AlphaAt(const engine::Sprite& sprite, float u, float v) {
  const engine::Texture& texture = *sprite.texture;
  // Clamped because u = 1 would land one past the last column: in a 64 wide texture, 64 becomes
  // 63.
  const int x = std::min(texture.width - 1, static_cast<int>(u * static_cast<float>(texture.width)));
  const int y = std::min(texture.height - 1, static_cast<int>(v * static_cast<float>(texture.height)));
  // Four bytes a texel with alpha last. In a 64 x 64 texture the middle is texel (32, 32), so byte
  // (32 * 64 + 32) * 4 + 3 = 8323.
  return texture.rgba[(static_cast<size_t>(y) * static_cast<size_t>(texture.width) + static_cast<size_t>(x)) * 4 + 3];
}

TEST_F(RatingTest, EveryStarIsAFivePointedStarNotASquare) {
  UIRating& screen = Open();
  ASSERT_EQ(screen.activeStars.size(), 5u);
  for (const engine::Image* star : screen.activeStars) {
    ASSERT_NE(star->sprite.texture, nullptr) << "a plain rectangle";
    const engine::Sprite& shape = star->sprite;
    EXPECT_EQ(AlphaAt(shape, 0.5f, 0.5f), 255) << "solid in the middle";
    EXPECT_EQ(AlphaAt(shape, 0.5f, 0.95f), 255) << "the top point";
    // A square fails at the corners. A round disc would be clear there too, but not at the fifth
    // point, low in the middle.
    for (const auto& [u, v] : {std::pair{0.03f, 0.03f}, std::pair{0.97f, 0.03f}, std::pair{0.03f, 0.97f},
                               std::pair{0.97f, 0.97f}, std::pair{0.5f, 0.08f}}) {
      EXPECT_EQ(AlphaAt(shape, u, v), 0) << "clear at " << u << ", " << v << ": the corners and between the two lower points";
    }
    // The unlit star under it has the same shape.
    const engine::Node* slot = star->GetNode().GetParent();
    ASSERT_NE(slot, nullptr);
    const engine::Node* dark = slot->Find("Dark");
    ASSERT_NE(dark, nullptr);
    EXPECT_EQ(dark->GetComponent<engine::Image>()->sprite.texture, shape.texture);
  }
}

TEST_F(RatingTest, AStarLightsItselfAndTheOnesBefore) {
  UIRating& screen = Open();
  ASSERT_EQ(screen.activeStars.size(), 5u);
  EXPECT_EQ(LitStars(screen), 0);
  Click(screen.starButtons[2]);
  EXPECT_EQ(LitStars(screen), 3);
  EXPECT_TRUE(screen.activeStars[2]->GetNode().IsActiveSelf());
  EXPECT_FALSE(screen.activeStars[3]->GetNode().IsActiveSelf());
  // A lower choice must also put out the stars above it, taking the count from 3 to 1.
  Click(screen.starButtons[0]);
  EXPECT_EQ(LitStars(screen), 1);
}

TEST_F(RatingTest, ThePopupClosesHalfASecondAfterATapAndOnlyFiveStarsAskTheStore) {
  struct Case {
    int star;
    bool asksStore;
  };
  const Case cases[] = {{0, false}, {3, false}, {4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.star + 1);
    // The log spans all the cases, so it is emptied to keep one case's line from counting for the
    // next.
    log->Clear();
    UIRating& screen = Open();
    const size_t callsBefore = ReviewCalls();
    Click(screen.starButtons[static_cast<size_t>(c.star)]);
    EXPECT_EQ(LitStars(screen), c.star + 1);
    Simulate(0.4f);
    EXPECT_TRUE(IsShowed(GUI::GUI_UIRatingHandler));
    Simulate(0.2f);
    EXPECT_FALSE(IsShowed(GUI::GUI_UIRatingHandler));
    // Time for a request that comes after the popup has closed; without it the low ratings would
    // pass too early.
    Simulate(0.5f);
    EXPECT_EQ(ReviewCalls() > callsBefore, c.asksStore);
    EXPECT_EQ(log->Contains("Show rating done"), c.asksStore);
  }
}

TEST_F(RatingTest, TheStoreIsAskedOnlyAfterItsDelayAndOncePerPopup) {
  UIRating& screen = Open();
  const size_t callsBefore = ReviewCalls();
  Click(screen.starButtons[4]);
  Click(screen.starButtons[4]);  // a second tap before the popup has closed
  Simulate(0.25f);
  EXPECT_EQ(ReviewCalls(), callsBefore);
  Simulate(0.6f);
  EXPECT_GT(ReviewCalls(), callsBefore);
  // The call count above only has to grow, so this line is what proves the second tap added no
  // second request.
  EXPECT_EQ(log->Count("Show rating done"), 1u);
}

TEST_F(RatingTest, TheCloseButtonClosesAtOnceWithoutAsking) {
  UIRating& screen = Open();
  const size_t callsBefore = ReviewCalls();
  Click(screen.closeButton);
  EXPECT_FALSE(IsShowed(GUI::GUI_UIRatingHandler));
  // Longer than the wait in which a five star tap reaches the store, so a request still pending
  // would show.
  Simulate(1.0f);
  EXPECT_EQ(ReviewCalls(), callsBefore);
  // Opened again, it starts dark.
  EXPECT_EQ(LitStars(Open()), 0);
}

}  // namespace
