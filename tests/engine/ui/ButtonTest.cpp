/*
 * Drives two buttons with simulated pointer input and checks when a click fires, what blocks it
 * and what a listener may do during it. The fixture puts A and B on one canvas and has them count
 * clicks into its own members. Tests steer the pointer through the fixture's helpers, then read
 * those counters, the button's tint or the UI system's capture state. Counts add up within a test,
 * so loops over cases reset them, while gtest gives every test a new fixture object.
 */
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class ButtonTest : public uitest::UiFixture {
 protected:
  void SetUp() override {
    engine::Canvas& canvas = MakeCanvas();
    // The counters go in by address, so a test can read clicksA or clicksB straight after sending
    // input.
    a = &MakeButton(canvas.GetNode(), "A", {-200.0f, 0.0f}, {200.0f, 200.0f}, &clicksA);
    b = &MakeButton(canvas.GetNode(), "B", {200.0f, 0.0f}, {200.0f, 200.0f}, &clicksB);
  }
  glm::vec2 OnA() { return Centre({-200.0f, 0.0f}); }
  glm::vec2 OnB() { return Centre({200.0f, 0.0f}); }
  // The buttons reach 100 units above and below the middle, so a point 600 units up touches
  // neither.
  glm::vec2 Nowhere() { return Centre({0.0f, 600.0f}); }

  // Non-owning: the world owns the buttons, and two tests destroy A's node, after which this
  // pointer must not be followed.
  engine::Button* a = nullptr;
  engine::Button* b = nullptr;
  int clicksA = 0;
  int clicksB = 0;
};

struct Gesture {
  const char* what;
  // Must hold at least one point, since the test calls front() and back(). With a single point the
  // press and release coincide.
  std::vector<glm::vec2> path;  // press at the first point, move through the rest, release at the last
  int expectedA;
  int expectedB;
};

TEST_F(ButtonTest, ClickNeedsPressAndReleaseOverTheSameButton) {
  const glm::vec2 onA = OnA();
  const glm::vec2 onB = OnB();
  const glm::vec2 nowhere = Nowhere();
  // The wobble row ends 30 by 20 away from B's centre, still over B, so a slight drag must not
  // cancel a click.
  const std::vector<Gesture> gestures = {
      {"tap on A", {onA}, 1, 0},
      {"press A, release on B", {onA, onB}, 0, 0},
      {"press A, release outside", {onA, nowhere}, 0, 0},
      {"press outside, release on A", {nowhere, onA}, 0, 0},
      {"press A, wander off and come back", {onA, nowhere, onA}, 1, 0},
      {"small wobble on B", {onB, onB + glm::vec2(30.0f, -20.0f)}, 0, 1},
  };
  for (const Gesture& g : gestures) {
    SCOPED_TRACE(g.what);
    // Rows share the same buttons. Without this reset the click from the first row would still be
    // counted in the second.
    clicksA = clicksB = 0;
    Press(g.path.front());
    for (size_t i = 1; i < g.path.size(); ++i) MoveTo(g.path[i]);
    EXPECT_EQ(clicksA + clicksB, 0) << "no click before the release";
    Release(g.path.back());
    EXPECT_EQ(clicksA, g.expectedA);
    EXPECT_EQ(clicksB, g.expectedB);
  }
}

TEST_F(ButtonTest, PressAndReleaseInOneFrameStillClicks) {
  // Both events are queued before a single Step, so no frame ever sees the pointer held down.
  // Sampling just the held state once per frame would lose this tap.
  world->GetInput().InjectPointerDown(OnA());
  world->GetInput().InjectPointerUp(OnA());
  world->Step();
  EXPECT_EQ(clicksA, 1);
}

struct BlockCase {
  const char* what;
  // Blocks the button by one particular route. A new route also needs its undo in the restore
  // block of the test.
  std::function<void(engine::Button&)> disable;
};

TEST_F(ButtonTest, NonInteractableButtonsSwallowTheTapWithoutClicking) {
  const std::vector<BlockCase> cases = {
      {"interactable off", [](engine::Button& button) { button.interactable = false; }},
      {"group not interactable", [](engine::Button& button) { button.GetNode().AddComponent<engine::CanvasGroup>().interactable = false; }},
      {"component disabled", [](engine::Button& button) { button.SetEnabled(false); }},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A button under B's area in a lower canvas: the tap must not fall through to it.
    engine::Canvas& low = MakeCanvas(-1, "low");
    int clicksBelow = 0;
    // At 400 by 400 around the same centre this fully covers B, so a tap that leaked through would
    // be counted.
    MakeButton(low.GetNode(), "below", {200.0f, 0.0f}, {400.0f, 400.0f}, &clicksBelow);
    engine::Button& blocked = *b;
    c.disable(blocked);
    clicksB = 0;
    Tap(OnB());
    EXPECT_EQ(clicksB, 0);
    EXPECT_EQ(clicksBelow, 0);
    // Something is still hit at B, and clicksBelow shows it was not the lower button. Click()
    // called from code is refused as well.
    EXPECT_TRUE(engine::UiSystem::Of(*world).Raycast(OnB()));
    EXPECT_FALSE(blocked.Click());
    // Restore for the next case.
    blocked.interactable = true;
    blocked.SetEnabled(true);
    for (auto* group : blocked.GetNode().GetComponents<engine::CanvasGroup>()) world->Destroy(*group);
    world->Destroy(low.GetNode());
    world->Step();
    // A count of exactly one proves that the undo worked, so the next case starts from a working
    // button.
    Tap(OnB());
    EXPECT_EQ(clicksB, 1);
  }
}

TEST_F(ButtonTest, TopCanvasTakesTheTapFromAButtonBelow) {
  engine::Canvas& popup = MakeCanvas(5, "popup");
  // The image starts with zero size and Stretch makes it fill the canvas. It has no button, yet it
  // still ends the tap.
  MakeImage(popup.GetNode(), "dim", {0.0f, 0.0f}, {0.0f, 0.0f}).GetRectTransform()->Stretch();
  Tap(OnA());
  EXPECT_EQ(clicksA, 0);
  popup.GetNode().SetActive(false);
  Tap(OnA());
  EXPECT_EQ(clicksA, 1);
}

TEST_F(ButtonTest, AFailingListenerIsLoggedAndTheOthersStillRun) {
  int after = 0;
  a->onClick.AddListener([] { throw std::runtime_error("boom"); });
  // Added after the throwing listener, so it is reached only if dispatch goes on past the
  // exception.
  a->onClick.AddListener([&after] { ++after; });
  Tap(OnA());
  EXPECT_EQ(clicksA, 1);
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "boom"));
}

TEST_F(ButtonTest, ListenersCanBeRemoved) {
  // Adding 10 makes a leftover listener obvious: the tap would give 11 instead of 1. Removing the
  // same id twice must report false the second time.
  const engine::UiListenerId id = a->onClick.AddListener([this] { clicksA += 10; });
  EXPECT_TRUE(a->onClick.RemoveListener(id));
  EXPECT_FALSE(a->onClick.RemoveListener(id));
  Tap(OnA());
  EXPECT_EQ(clicksA, 1);
}

TEST_F(ButtonTest, AClickThatDestroysTheButtonIsSafe) {
  // The node is destroyed while its own click is still being dispatched, so the button must
  // survive until the listeners return.
  a->onClick.AddListener([this] { world->Destroy(a->GetNode()); });
  Press(OnA());
  Release(OnA());
  EXPECT_EQ(clicksA, 1);
  Tap(OnA());  // gone now
  EXPECT_EQ(clicksA, 1);
}

TEST_F(ButtonTest, PressedButtonDestroyedBeforeTheReleaseIsForgotten) {
  Press(OnA());
  world->Destroy(a->GetNode());
  // The step falls between press and release, so the release comes when the pressed button is
  // already gone. The tap on B then shows that no stale press remains.
  world->Step();
  Release(OnA());
  EXPECT_EQ(clicksA, 0);
  Tap(OnB());
  EXPECT_EQ(clicksB, 1);
}

TEST_F(ButtonTest, TintShowsPressedAndDisabledStates) {
  engine::Graphic& graphic = *a->GetNode().GetComponent<engine::Image>();
  EXPECT_EQ(graphic.tint, a->colors.normalColor);
  Press(OnA());
  EXPECT_TRUE(a->IsPressed());
  EXPECT_EQ(graphic.tint, a->colors.pressedColor);
  Release(OnA());
  EXPECT_EQ(graphic.tint, a->colors.normalColor);
  a->interactable = false;
  // Setting the field is not pointer input, so the tint is checked after a step has run.
  world->Step();
  EXPECT_EQ(graphic.tint, a->colors.disabledColor);
  // The tint reaches the drawn colour.
  const engine::UiDrawList list = Draw();
  ASSERT_FALSE(list.vertices.empty());
  EXPECT_FLOAT_EQ(list.vertices.front().colour.a, a->colors.disabledColor.a);
}

TEST_F(ButtonTest, PointerCaptureTellsTheGameATapBelongsToTheUi) {
  Press(OnA());
  // The two queries differ once the pointer moves: capture depends on where the press began and
  // lasts until release, while IsPointerOverUI looks at where the pointer is now.
  EXPECT_TRUE(engine::UiSystem::Of(*world).IsPointerCaptured());
  EXPECT_TRUE(engine::IsPointerOverUI(*world));
  MoveTo(Nowhere());
  EXPECT_TRUE(engine::UiSystem::Of(*world).IsPointerCaptured());  // the press began on the UI
  EXPECT_FALSE(engine::IsPointerOverUI(*world));
  Release(Nowhere());
  EXPECT_FALSE(engine::UiSystem::Of(*world).IsPointerCaptured());
  Press(Nowhere());
  EXPECT_FALSE(engine::UiSystem::Of(*world).IsPointerCaptured());
  Release(Nowhere());
}

}  // namespace
