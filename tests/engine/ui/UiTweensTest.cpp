/*
 * Runs the UI tween helpers against a live world and checks the values they leave on a panel. Each
 * test starts a tween through the world's tween manager, advances frames by stepping the world,
 * then reads the image, rectangle, group alpha or draw list. Nothing moves between steps, so the
 * number of frames run decides how far a tween has got. The panel is rebuilt on a fresh canvas for
 * each test.
 */
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiTweens.h"
#include "engine/ui/UiFixture.h"

#include <gtest/gtest.h>

namespace {

// The members are public because the lambdas in the case table reach them through a UiTweensTest
// reference, and protected access would not compile there.
class UiTweensTest : public uitest::UiFixture {
 public:
  void SetUp() override {
    canvas = &MakeCanvas();
    image = &MakeImage(canvas->GetNode(), "panel", {0.0f, 0.0f}, {200.0f, 100.0f});
    rect = image->GetRectTransform();
  }
  engine::TweenManager& Tweens() { return world->GetTweens(); }

  // Borrowed from the world, which owns the nodes; they dangle once the panel's node is destroyed.
  engine::Canvas* canvas = nullptr;
  engine::Image* image = nullptr;
  engine::RectTransform* rect = nullptr;
};

struct TweenCase {
  const char* what;
  // Returns the running tween so that the loop can still set its ease before the first frame.
  std::function<engine::Tween&(UiTweensTest&)> start;
  std::function<glm::vec4(UiTweensTest&)> read;  // the tweened value, padded with zeros
  glm::vec4 begin;
  glm::vec4 end;
};

TEST_F(UiTweensTest, EachHelperMovesItsValueFromStartToEnd) {
  const std::vector<TweenCase> cases = {
      {"fill amount", [](UiTweensTest& t) -> engine::Tween& { return engine::TweenFillAmount(t.Tweens(), *t.image, 0.2f, 1.0f); },
       [](UiTweensTest& t) { return glm::vec4(t.image->fillAmount, 0, 0, 0); }, {1, 0, 0, 0}, {0.2f, 0, 0, 0}},
      {"anchored position", [](UiTweensTest& t) -> engine::Tween& { return engine::TweenAnchoredPosition(t.Tweens(), *t.rect, {1080.0f, -50.0f}, 1.0f); },
       [](UiTweensTest& t) { return glm::vec4(t.rect->anchoredPosition, 0, 0); }, {0, 0, 0, 0}, {1080, -50, 0, 0}},
      {"scale", [](UiTweensTest& t) -> engine::Tween& { return engine::TweenScale(t.Tweens(), *t.rect, {0.0f, 0.0f}, 1.0f); },
       [](UiTweensTest& t) { return glm::vec4(t.rect->localScale, 0, 0); }, {1, 1, 0, 0}, {0, 0, 0, 0}},
      {"rotation", [](UiTweensTest& t) -> engine::Tween& { return engine::TweenRotation(t.Tweens(), *t.rect, -45.0f, 1.0f); },
       [](UiTweensTest& t) { return glm::vec4(t.rect->rotation, 0, 0, 0); }, {0, 0, 0, 0}, {-45, 0, 0, 0}},
      {"size", [](UiTweensTest& t) -> engine::Tween& { return engine::TweenSize(t.Tweens(), *t.rect, {600.0f, 100.0f}, 1.0f); },
       [](UiTweensTest& t) { return glm::vec4(t.rect->sizeDelta, 0, 0); }, {200, 100, 0, 0}, {600, 100, 0, 0}},
      {"colour", [](UiTweensTest& t) -> engine::Tween& { return engine::TweenColor(t.Tweens(), *t.image, {1, 0, 0, 0.5f}, 1.0f); },
       [](UiTweensTest& t) { return t.image->color; }, {1, 1, 1, 1}, {1, 0, 0, 0.5f}},
      {"fade", [](UiTweensTest& t) -> engine::Tween& { return engine::TweenFade(t.Tweens(), *t.image, 0.0f, 1.0f); },
       [](UiTweensTest& t) { return t.image->color; }, {1, 1, 1, 1}, {1, 1, 1, 0}},
  };
  for (const TweenCase& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one panel, so the start values are restored first. Otherwise the fade would
    // begin from the half-transparent red left by the colour case.
    image->fillAmount = 1.0f;
    rect->anchoredPosition = {0.0f, 0.0f};
    rect->localScale = {1.0f, 1.0f};
    rect->rotation = 0.0f;
    rect->sizeDelta = {200.0f, 100.0f};
    image->color = glm::vec4(1.0f);
    c.start(*this).SetEase(engine::Ease::Linear);
    Steps(30);
    const glm::vec4 middle = c.read(*this);
    for (int i = 0; i < 4; ++i) {
      // A component that does not change has a range of zero, and the strict comparisons below
      // would fail on it, as with the height of 100 in the size case.
      if (c.begin[i] == c.end[i]) continue;
      // Halfway, the value must be more than a fifth of the range away from both ends. For a width
      // going from 200 to 600 that means over 80 from each.
      EXPECT_GT(std::abs(middle[i] - c.begin[i]), 0.2f * std::abs(c.end[i] - c.begin[i]));
      EXPECT_GT(std::abs(middle[i] - c.end[i]), 0.2f * std::abs(c.end[i] - c.begin[i]));
    }
    Steps(31);
    // Exact equality: a finished tween has to write the end value itself, not stop near it.
    EXPECT_EQ(c.read(*this), c.end);
  }
}

TEST_F(UiTweensTest, ScreensFadeThroughTheirGroupAlpha) {
  auto& group = image->GetNode().AddComponent<engine::CanvasGroup>();
  engine::TweenAlpha(Tweens(), group, 0.0f, 0.5f).SetUpdate(true);  // real time: fades while paused
  // With scaled time frozen, only a tween that runs on real time can progress.
  world->GetTime().timeScale = 0.0f;
  Steps(15);
  // The panel is all that is drawn, so the first vertex shows its colour after the group alpha is
  // applied.
  const float halfway = Draw().vertices.at(0).colour.a;
  EXPECT_GT(halfway, 0.0f);
  EXPECT_LT(halfway, 1.0f);
  Steps(16);
  EXPECT_FLOAT_EQ(group.alpha, 0.0f);
  // At zero alpha the panel yields no draw command at all, rather than an invisible one.
  EXPECT_TRUE(Draw().commands.empty());
}

TEST_F(UiTweensTest, ACoinFliesToTheCounterOnScreen) {
  engine::RectTransform& counter = MakeRect(canvas->GetNode(), "counter", {-80.0f, -60.0f}, {120.0f, 60.0f});
  counter.SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
  engine::RectTransform& holder = MakeRect(canvas->GetNode(), "coins", {0.0f, -300.0f}, {300.0f, 300.0f});
  // Under a parent at half scale, one screen pixel is two local units, so the tween must convert
  // the target into the coin's parent space to land on it.
  holder.localScale = {0.5f, 0.5f};
  engine::RectTransform& coin = MakeRect(holder.GetNode(), "coin", {0.0f, 0.0f}, {40.0f, 40.0f});
  engine::TweenScreenPosition(Tweens(), coin, counter.GetScreenPosition(), 1.4f);
  Simulate(1.5f);
  const glm::vec2 landed = coin.GetScreenPosition();
  EXPECT_NEAR(landed.x, counter.GetScreenPosition().x, 0.01f);
  EXPECT_NEAR(landed.y, counter.GetScreenPosition().y, 0.01f);
}

TEST_F(UiTweensTest, TweensStopQuietlyWithTheirNode) {
  // Ids are kept instead of references, since they can still be queried after the tweens have
  // ended.
  const engine::TweenId scale = engine::TweenScale(Tweens(), *rect, {3.0f, 3.0f}, 1.0f).Id();
  const engine::TweenId turn = engine::TweenRotation(Tweens(), *rect, 90.0f, 1.0f).Id();
  const engine::TweenId fade = engine::TweenFade(Tweens(), *image, 0.0f, 1.0f).Id();
  Steps(5);
  world->Destroy(image->GetNode());
  Steps(2);
  EXPECT_FALSE(Tweens().IsActive(scale));
  EXPECT_FALSE(Tweens().IsActive(turn));
  EXPECT_FALSE(Tweens().IsActive(fade));
}

}  // namespace
