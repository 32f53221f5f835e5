/*
 * Checks the screen manager, its handlers and the animation curve, using a screen that records the
 * calls made on it. A handler is registered with a prefab and builds the screen only at the first
 * show, so its animation and hide action can be set beforehand. Direct screens finish a show
 * within the call, while scripted ones pass through Showing or Hiding and need simulated time.
 * Among shown screens, canvas order decides which one is on top and gets the back key.
 */
#include "engine/ui/RectTransform.h"
#include "game/ui/AnimationCurve.h"
#include "game/ui/QB_GUIManager.h"
#include "tests/game/ui/RecordingScreen.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace GUI = DUroreduvi::GUI;
using guitest::RecordingScreen;
using guitest::RecordingScreenPrefab;

class GUIFrameworkTest : public testsupport::WorldFixture {
 protected:
  void SetUp() override {
    engine::Node& node = world->CreateNode("GUIManager");
    manager = &node.AddComponent<GUI::QB_GUIManager>();
  }

  GUI::UIMainMenuHandler& AddMenu(engine::Prefab prefab = RecordingScreenPrefab()) {
    return manager->AddHandler<GUI::UIMainMenuHandler>(GUI::GUI_UIMainMenuHandler, std::move(prefab));
  }
  // Null until the first show, and again after a hide that destroys the screen.
  RecordingScreen* Menu() { return manager->GetGUI<RecordingScreen>(GUI::GUI_UIMainMenuHandler); }
  // A scripted slide of 0.2 s to the right.
  static void Slide(GUI::GUIHandlerBase& handler) {
    handler.guiAnimType = GUI::GUIAnimationType::Scripting;
    handler.showAnim = GUI::GUIAnimShowHide::MoveHorizontal;
    handler.hideAnim = GUI::GUIAnimShowHide::MoveHorizontal;
    // The curve values scale the sideways offset. The show runs from 1 at 0 s to 0 at 0.2 s, so
    // the screen arrives on its pose, and the hide runs from 0 to 1.
    handler.showCurve = GUI::AnimationCurve::Linear(0.0f, 1.0f, 0.2f, 0.0f);
    handler.hideCurve = GUI::AnimationCurve::Linear(0.0f, 0.0f, 0.2f, 1.0f);
  }
  // Call it only after a show, because the canvas belongs to the built screen. The panel's
  // recorded x is 10.
  float FirstPanelX() {
    engine::Node& canvas = *manager->GetHandlerBase(GUI::GUI_UIMainMenuHandler)->guiCanvas->GetNode().GetChild(0);
    return canvas.GetComponent<engine::RectTransform>()->anchoredPosition.x;
  }

  GUI::QB_GUIManager* manager = nullptr;
};

TEST_F(GUIFrameworkTest, WithoutScreensEveryCallIsHarmlessAndLogsOncePerId) {
  EXPECT_FALSE(manager->ShowGUI(GUI::GUI_UIEndGameHandler));
  EXPECT_FALSE(manager->HideGUI(GUI::GUI_UIEndGameHandler));
  EXPECT_FALSE(manager->IsShowed(GUI::GUI_UIEndGameHandler));
  EXPECT_EQ(manager->GetGUI<RecordingScreen>(GUI::GUI_UIEndGameHandler), nullptr);
  EXPECT_EQ(manager->GetHandler<GUI::UIEndGameHandler>(-1), nullptr);
  EXPECT_FALSE(manager->ShowGUI(99));
  // Four calls used this id, so a count of one shows that repeats are dropped.
  EXPECT_EQ(log.Count("no screen registered for id 2"), 1u);
  EXPECT_EQ(log.Count("no screen registered for id -1"), 1u);
}

TEST_F(GUIFrameworkTest, ADirectScreenShowsAtOnceAndIsNotShownTwice) {
  AddMenu();
  EXPECT_EQ(Menu(), nullptr);  // never shown: not created
  ASSERT_TRUE(manager->ShowGUI(GUI::GUI_UIMainMenuHandler, {42}));
  ASSERT_NE(Menu(), nullptr);
  EXPECT_TRUE(manager->IsShowed(GUI::GUI_UIMainMenuHandler));
  EXPECT_EQ(Menu()->calls, (std::vector<std::string>{"Show", "BeginShowing", "EndShowing"}));
  // Arguments travel as std::any: the first index picks the Show call, the second the argument.
  EXPECT_EQ(std::any_cast<int>(Menu()->shows[0][0]), 42);
  // Showing a visible screen again returns true but doesn't run its Show a second time.
  EXPECT_TRUE(manager->ShowGUI(GUI::GUI_UIMainMenuHandler));
  EXPECT_EQ(Menu()->Count("Show"), 1);
  EXPECT_TRUE(manager->IsGUI(GUI::GUI_UIMainMenuHandler, *Menu()));
  EXPECT_FALSE(manager->IsGUI(GUI::GUI_UIGameplayHandler, *Menu()));
}

TEST_F(GUIFrameworkTest, HidingDisablesTheScreenAndItsOwnHideRunsOnce) {
  AddMenu();
  manager->HideGUI(GUI::GUI_UIMainMenuHandler);  // never shown: nothing
  EXPECT_EQ(Menu(), nullptr);
  manager->ShowGUI(GUI::GUI_UIMainMenuHandler);
  RecordingScreen* screen = Menu();
  manager->HideGUI(GUI::GUI_UIMainMenuHandler);
  EXPECT_EQ(manager->GetHandlerBase(0)->status, GUI::GUIStatus::Hidden);
  EXPECT_FALSE(screen->GetNode().IsActiveInHierarchy());
  EXPECT_EQ(screen->Count("Hide"), 1);
  // A screen closing itself is not hidden a second time by its handler.
  manager->ShowGUI(GUI::GUI_UIMainMenuHandler);
  // HideGUI caused the first Hide and this direct call is the second. A third would mean that the
  // handler had answered by hiding the screen again.
  screen->Hide({});
  EXPECT_EQ(screen->Count("Hide"), 2);
  EXPECT_EQ(manager->GetHandlerBase(0)->status, GUI::GUIStatus::Hidden);
}

TEST_F(GUIFrameworkTest, AScriptedShowSlidesInAndEndsOnTheRecordedPose) {
  Slide(AddMenu());
  manager->ShowGUI(GUI::GUI_UIMainMenuHandler);
  auto* handler = manager->GetHandlerBase(0);
  EXPECT_EQ(handler->status, GUI::GUIStatus::Showing);
  EXPECT_GT(FirstPanelX(), 500.0f);  // starts a screen width to the right
  Simulate(0.1f);
  EXPECT_GT(FirstPanelX(), 10.0f);
  EXPECT_LT(FirstPanelX(), 1000.0f);
  Simulate(0.3f);
  EXPECT_EQ(handler->status, GUI::GUIStatus::Showed);
  // Compared exactly, so the slide has to end on the recorded pose itself and not on a value close
  // to it.
  EXPECT_EQ(FirstPanelX(), 10.0f);
  EXPECT_EQ(Menu()->calls, (std::vector<std::string>{"Show", "BeginShowing", "EndShowing"}));
}

TEST_F(GUIFrameworkTest, AHideDuringTheShowStopsItAndHidesFromThere) {
  Slide(AddMenu());
  manager->ShowGUI(GUI::GUI_UIMainMenuHandler);
  Simulate(0.05f);
  manager->HideGUI(GUI::GUI_UIMainMenuHandler);
  auto* handler = manager->GetHandlerBase(0);
  EXPECT_EQ(handler->status, GUI::GUIStatus::Hiding);
  Simulate(0.5f);
  EXPECT_EQ(handler->status, GUI::GUIStatus::Hidden);
  // EndShowing is missing because the show was cut short. The screen's own Hide runs last, after
  // the hide animation has ended.
  EXPECT_EQ(Menu()->calls, (std::vector<std::string>{"Show", "BeginShowing", "BeginHidding", "EndHidding", "Hide"}));
  EXPECT_EQ(FirstPanelX(), 10.0f);  // back on its recorded pose
}

// Destroying the screen puts the handler back to Invalid, and the next show runs the prefab again,
// so builds reaches 2. The new screen's call list starts empty and holds a single show.
TEST_F(GUIFrameworkTest, ADestroyedScreenIsBuiltAfreshOnTheNextShow) {
  int builds = 0;
  AddMenu(RecordingScreenPrefab(0, &builds)).hideAction = GUI::GUIHideAction::Destroy;
  manager->ShowGUI(GUI::GUI_UIMainMenuHandler);
  manager->HideGUI(GUI::GUI_UIMainMenuHandler);
  Simulate(0.3f);
  EXPECT_EQ(manager->GetHandlerBase(0)->status, GUI::GUIStatus::Invalid);
  EXPECT_EQ(Menu(), nullptr);
  manager->ShowGUI(GUI::GUI_UIMainMenuHandler);
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(Menu()->calls, (std::vector<std::string>{"Show", "BeginShowing", "EndShowing"}));  // fresh widgets
}

// An empty prefab gives nothing to build, so the show fails with log entries and the status
// doesn't move.
TEST_F(GUIFrameworkTest, AScreenWithoutTemplateStaysInvalid) {
  AddMenu(engine::Prefab());
  EXPECT_FALSE(manager->ShowGUI(GUI::GUI_UIMainMenuHandler));
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "Error:"));
  EXPECT_TRUE(log.Contains("Invalid status!"));
  EXPECT_EQ(manager->GetHandlerBase(0)->status, GUI::GUIStatus::Invalid);
}

TEST_F(GUIFrameworkTest, TopScreenTest) {
  auto& menu = AddMenu(RecordingScreenPrefab(0));
  menu.guiName = "Menu";
  auto& dialog = manager->AddHandler<GUI::UIDialogHandler>(GUI::GUI_UIDialogHandler, RecordingScreenPrefab(5));
  dialog.guiName = "Dialog";
  EXPECT_FALSE(manager->IsGUIOnTop(""));
  EXPECT_TRUE(manager->IsGUIOnTop("Menu"));  // nothing shown: order 0 is on top
  manager->ShowGUI(GUI::GUI_UIMainMenuHandler);
  manager->ShowGUI(GUI::GUI_UIDialogHandler);
  EXPECT_FALSE(manager->IsGUIOnTop("Menu"));
  EXPECT_TRUE(manager->IsGUIOnTop("Dialog"));
  EXPECT_TRUE(log.Contains("--layer gui on top : 5"));
  dialog.processBackKey = false;  // out of the back-key test
  EXPECT_TRUE(manager->IsGUIOnTop("Menu"));
}

TEST_F(GUIFrameworkTest, TheBackKeyReachesOnlyTheTopScreen) {
  struct BackScreen : RecordingScreen {
    int backs = 0;
    void OnBackKeyAndroid() override { ++backs; }
  };
  auto prefab = [](int order) {
    // The order is captured by value because the builder runs at the first show, when the
    // parameter is long gone.
    return engine::Prefab("Back", [order](engine::Node& root) {
      engine::CreateCanvas(root.GetWorld(), "Canvas", order, &root);
      root.AddComponent<BackScreen>();
    });
  };
  manager->AddHandler<GUI::UIMainMenuHandler>(GUI::GUI_UIMainMenuHandler, prefab(0)).guiName = "Menu";
  manager->AddHandler<GUI::UIDialogHandler>(GUI::GUI_UIDialogHandler, prefab(3)).guiName = "Dialog";
  manager->ShowGUI(GUI::GUI_UIMainMenuHandler);
  manager->ShowGUI(GUI::GUI_UIDialogHandler);
  auto* menu = manager->GetGUI<BackScreen>(GUI::GUI_UIMainMenuHandler);
  auto* dialog = manager->GetGUI<BackScreen>(GUI::GUI_UIDialogHandler);
  world->GetInput().InjectKeyDown(engine::KeyCode::Escape);
  world->Step();
  // The menu is asked first, so its zero can't be explained by the dialog having used up the key.
  menu->CheckBackKeyAndroid();
  dialog->CheckBackKeyAndroid();
  EXPECT_EQ(menu->backs, 0);
  EXPECT_EQ(dialog->backs, 1);
}

TEST(AnimationCurveTest, EvaluatesBetweenKeysAndHoldsOutside) {
  const GUI::AnimationCurve curve({{0.0f, 0.0f}, {1.0f, 2.0f}, {2.0f, 0.0f}});
  struct Case {
    float time;
    float value;
  };
  // Halfway between two keys gives their mean, so 0.5 between the values 0 and 2 gives 1. Times
  // before the first key or after the last hold that key's value.
  for (const Case& c : {Case{-1.0f, 0.0f}, Case{0.5f, 1.0f}, Case{1.0f, 2.0f}, Case{1.5f, 1.0f}, Case{3.0f, 0.0f}}) {
    EXPECT_FLOAT_EQ(curve.Evaluate(c.time), c.value) << c.time;
  }
  EXPECT_FLOAT_EQ(curve.Duration(), 2.0f);
  EXPECT_FLOAT_EQ(GUI::AnimationCurve().Duration(), 0.0f);
}

}  // namespace
