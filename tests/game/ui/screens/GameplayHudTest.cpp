// The gameplay HUD as the game shows it: the level starts with a tap on the
// menu, the settings button is pressed through pointer events.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/tables/ConfigManagerBase.h"
#include "game/tables/MapsCollection.h"
#include "game/level/QB_LevelManager.h"
#include "game/ui/screens/CoinButton.h"
#include "game/ui/screens/UIGameplay.h"
#include "game/ui/screens/UIMainMenu.h"
#include "game/ui/screens/UISetting.h"
#include "tests/game/ui/RecordingScreen.h"
#include "tests/game/ui/screens/ScreenFixture.h"

namespace {

namespace GUI = DUroreduvi::GUI;
using game::UIGameplay;
using guitest::RecordingScreen;

// Boots the shared screen scene and adds the gameplay HUD and a settings screen only where no
// handler is registered yet, so a screen the scene already has is the one under test. The helpers
// start a level from the menu, pick the saved level to build, and reach into the HUD.
class GameplayHudTest : public screentest::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    if (gui->GetHandlerBase(GUI::GUI_UIGameplayHandler) == nullptr) {
      gui->AddHandler<GUI::UIGameplayHandler>(GUI::GUI_UIGameplayHandler,
                                              engine::Prefab("UIGameplay", &UIGameplay::Build))
          .guiName = "UIGameplay";
    }
    if (gui->GetHandlerBase(GUI::GUI_UISettingHandler) == nullptr) {
      gui->AddHandler<GUI::UISettingHandler>(GUI::GUI_UISettingHandler, guitest::RecordingScreenPrefab(50));
    }
  }

  // An ASSERT that fails here ends only this helper, not the calling test, which then goes on from
  // the wrong state.
  void Play() {
    auto* menu = Screen<game::UIMainMenu>(GUI::GUI_UIMainMenuHandler);
    ASSERT_NE(menu, nullptr);
    Click(menu->tapToPlay);
    Steps(2);
    ASSERT_EQ(Manager().CurrentState(), "Playing");
    ASSERT_TRUE(IsShowed(GUI::GUI_UIGameplayHandler));
  }
  // Rebuilds the menu's level as the saved level `level`, bonus and boss rows allowed.
  void BuildLevel(int level) {
    // Both the flag answer and the saved level must be in place before OnMainMenuIn, because that
    // call builds the level from them.
    scene->levelManager.readRemoteFlag = [](std::string_view, bool) { return true; };
    Record().LevelMap = level;
    Manager().OnMainMenuIn();
    Steps(2);
  }

  UIGameplay& Hud() {
    UIGameplay* hud = Screen<UIGameplay>(GUI::GUI_UIGameplayHandler);
    EXPECT_NE(hud, nullptr);
    return *hud;
  }
  bool LabelShown() { return Hud().levelRoot->IsActiveInHierarchy(); }
  // The fill sits two levels below the node that is switched on and off for the whole bar, hence
  // the grandparent.
  static engine::Node* GroupOf(engine::RectTransform* fill) { return fill->GetNode().GetParent()->GetParent(); }
  // The close callback the settings screen was given, whichever screen it is.
  std::function<void()> SettingsCloseCallback() {
    if (auto* settings = Screen<game::UISetting>(GUI::GUI_UISettingHandler)) return settings->onClosePopup;
    auto* screen = dynamic_cast<RecordingScreen*>(gui->GetHandlerBase(GUI::GUI_UISettingHandler)->gui);
    if (screen == nullptr || screen->shows.empty() || screen->shows.back().size() < 2) return {};
    return std::any_cast<std::function<void()>>(screen->shows.back()[1]);
  }
  // The first row of the level table of that kind.
  int FirstLevelOfKind(const std::string& kind) {
    auto* maps = DUroreduvi::Config::ConfigManagerBase::Instance(*world)->GetConfig<game::MapsCollection>();
    for (const auto& row : maps->records) {
      // Text other than "Bonus" or "Boss" picks the first row that is neither.
      if (kind == "Bonus" ? row.IsBonus() : kind == "Boss" ? row.IsBoss() : !row.IsBonus() && !row.IsBoss()) {
        return row.Level;
      }
    }
    // ADD_FAILURE marks the test failed but does not stop it, so a level number is still returned.
    ADD_FAILURE() << "no " << kind << " row in the level table";
    return 1;
  }
};

TEST_F(GameplayHudTest, LevelLabelShowsForFiveRealSecondsOnEveryShow) {
  Record().LevelAttempt.Attempt = 6;
  Play();
  EXPECT_TRUE(LabelShown());
  // The label counts from one: six finished attempts make this the seventh level.
  EXPECT_EQ(Hud().txtLevel->text, "Level 7");
  world->GetTime().timeScale = 0.25f;  // slowed game time does not stretch the label
  // 4.6 s is just short of the limit and the next 0.6 s brings the total to 5.2 s. A timer on
  // scaled time would have reached only 1.3 s by then and the label would still be up.
  Simulate(4.6f);
  EXPECT_TRUE(LabelShown());
  Simulate(0.6f);
  EXPECT_FALSE(LabelShown());

  // Pause and resume: shown again, gone five seconds later.
  world->GetTime().timeScale = 1.0f;
  Click(Hud().btnSetting);
  ASSERT_TRUE(Manager().IsPauseGame());
  Manager().HideSetting();
  Steps(2);
  ASSERT_TRUE(IsShowed(GUI::GUI_UIGameplayHandler));
  EXPECT_TRUE(LabelShown());
  Simulate(5.3f);
  EXPECT_FALSE(LabelShown());
}

TEST_F(GameplayHudTest, ASecondShowWithinFiveSecondsShowsTheLabelAgain) {
  Play();
  Simulate(3.0f);
  // The second show comes about three seconds in, while the first show's time is still running.
  // The 5.3 s that follow outlast both.
  Click(Hud().btnSetting);
  Manager().HideSetting();
  Steps(2);
  EXPECT_TRUE(LabelShown());
  Simulate(5.3f);
  EXPECT_FALSE(LabelShown());
}

TEST_F(GameplayHudTest, CoinCounterAndBossBarsFollowTheLevelKind) {
  struct Case {
    const char* kind;
    bool coins;
    bool bossBars;
  };
  for (const Case& c : {Case{"Normal", false, false}, Case{"Bonus", true, false}, Case{"Boss", false, true}}) {
    SCOPED_TRACE(c.kind);
    // gtest calls SetUp once per test, so the loop calls it itself. References taken from the
    // previous scene must not be used after this.
    SetUp();  // a fresh scene per case
    BuildLevel(FirstLevelOfKind(c.kind));
    // Checked before playing, so that a wrongly built level is reported as such and not as a HUD
    // error.
    ASSERT_EQ(Manager().IsLevelBonus(), std::string(c.kind) == "Bonus");
    ASSERT_EQ(Manager().IsLevelBoss(), std::string(c.kind) == "Boss");
    Play();
    EXPECT_EQ(Hud().GetRectCoinButton()->GetNode().IsActiveInHierarchy(), c.coins);
    EXPECT_EQ(GroupOf(Hud().progressMaskHealth)->IsActiveInHierarchy(), c.bossBars);
    EXPECT_EQ(GroupOf(Hud().progressMaskCountDown)->IsActiveInHierarchy(), c.bossBars);
  }
}

TEST_F(GameplayHudTest, ProgressFillsAreFullWidthTimesPercentUnclamped) {
  Play();
  UIGameplay& hud = Hud();
  // Three different full widths show that each bar scales by its own. At 50 percent they give 600
  // * 0.5 = 300, 250 and 200; at 150 percent the first grows to 900, past its full width.
  hud.fullProgressWidth = 600.0f;
  hud.fullProgressHealthWidth = 500.0f;
  hud.fullProgressCountdownWidth = 400.0f;
  struct Case {
    float percent;
    float progress, health, countdown;
  };
  for (const Case& c : {Case{50.0f, 300.0f, 250.0f, 200.0f}, Case{0.0f, 0.0f, 0.0f, 0.0f},
                        Case{100.0f, 600.0f, 500.0f, 400.0f}, Case{150.0f, 900.0f, 750.0f, 600.0f}}) {
    SCOPED_TRACE(c.percent);
    // Taken on each pass to show that an update changes the width and leaves the height alone.
    const float heightBefore = hud.progressMask->GetSize().y;
    hud.UpdateProgress(c.percent);
    hud.UpdateProgressHealth(c.percent);
    hud.UpdateProgressCountDown(c.percent);
    EXPECT_FLOAT_EQ(hud.progressMask->GetSize().x, c.progress);
    EXPECT_FLOAT_EQ(hud.progressMaskHealth->GetSize().x, c.health);
    EXPECT_FLOAT_EQ(hud.progressMaskCountDown->GetSize().x, c.countdown);
    EXPECT_FLOAT_EQ(hud.progressMask->GetSize().y, heightBefore);
  }
}

TEST_F(GameplayHudTest, TheGameManagerDrivesTheDistanceBar) {
  Play();
  UIGameplay& hud = Hud();
  Simulate(2.0f);
  const float run = hud.progressMask->GetSize().x;
  // Strict bounds on both sides: after two seconds the manager has moved the bar, but the run is
  // not over.
  EXPECT_GT(run, 0.0f);
  EXPECT_LT(run, hud.fullProgressWidth);
  // The end stage begins: the bar is full.
  Manager().OnBonusIn();
  EXPECT_FLOAT_EQ(hud.progressMask->GetSize().x, hud.fullProgressWidth);
}

TEST_F(GameplayHudTest, SettingsButtonRunsTheManagersCallbackAndHides) {
  Play();
  Click(Hud().btnSetting);
  Simulate(0.5f);
  EXPECT_TRUE(Manager().IsPauseGame());
  EXPECT_TRUE(IsShowed(GUI::GUI_UISettingHandler));
  EXPECT_FALSE(IsShowed(GUI::GUI_UIGameplayHandler));
  // The button logs this line when it has no callback, so its absence shows that the manager
  // passed one.
  EXPECT_FALSE(log->Contains("btnHomeCallBack null"));
  // The manager's close callback resumes and brings the HUD back.
  const std::function<void()> close = SettingsCloseCallback();
  ASSERT_TRUE(close);
  close();
  Steps(2);
  EXPECT_FALSE(Manager().IsPauseGame());
  EXPECT_TRUE(IsShowed(GUI::GUI_UIGameplayHandler));
}

TEST_F(GameplayHudTest, SettingsButtonWithoutCallbackLogsAndStillHides) {
  Play();
  gui->ShowGUI(GUI::GUI_UIGameplayHandler);  // already shown: nothing changes
  // ShowGUI leaves a shown screen as it is, so the screen's own Show is called to replace the
  // manager's callback with an empty one.
  Hud().Show(GUI::GUIParams{std::function<void()>()});
  Click(Hud().btnSetting);
  Simulate(0.5f);
  EXPECT_TRUE(log->Contains(engine::Severity::Error, "btnHomeCallBack null"));
  EXPECT_FALSE(IsShowed(GUI::GUI_UIGameplayHandler));
  // Pausing and opening the settings are the callback's work, not the button's, so neither happens
  // here.
  EXPECT_FALSE(Manager().IsPauseGame());
  EXPECT_FALSE(IsShowed(GUI::GUI_UISettingHandler));
}

TEST_F(GameplayHudTest, CoinLabelFollowsTheRecordAndAGoneLabelIsNotCalled) {
  engine::Canvas& canvas = engine::CreateCanvas(*world, "Canvas", 0);
  game::CoinButton& label = game::CoinButton::Build(*world, canvas.GetNode(), "Coins", {0.5f, 0.5f}, {0.0f, 0.0f});
  Record().Coins = 42;
  Steps(1);
  EXPECT_EQ(label.coinNumber->text, "42");
  game::GSystem::Instance(*world)->AddCoin(8);
  // No step in between: the label is updated by the record's notice itself, not by polling on the
  // next frame.
  EXPECT_EQ(label.coinNumber->text, "50");
  Record().AddCoinBonus(3);  // during a level the label follows the bonus coins
  EXPECT_EQ(label.coinNumber->text, "3");

  world->Destroy(canvas.GetNode());
  // The step lets the destruction finish before the record sends its next notice.
  Steps(1);
  // A label still listening would write to freed memory here (the sanitizers catch it).
  Record().AddCoin(1);
}

}  // namespace
