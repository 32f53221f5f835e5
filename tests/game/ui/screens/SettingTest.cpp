/*
 * Tests the settings popup: opening it from the menu and from play, what closing it restores, how
 * its switches act on the player's record and the audio channels, and which pages its legal
 * buttons open. OpenFromMenu and StartPlay both need the main menu to be showing, because they
 * work by pressing its buttons. The legal tests give the popup a browser whose launcher only
 * writes addresses into a vector, so no real process starts.
 */
#include "engine/audio/AudioSource.h"
#include "engine/ui/Text.h"
#include "game/core/QB_GameConstants.h"
#include "game/services/abtest/ABTestManagerBase.h"
#include "game/ui/screens/UIGameplay.h"
#include "game/ui/screens/UIMainMenu.h"
#include "game/ui/screens/UISetting.h"
#include "game/ui/screens/qb_StateVisualToggle.h"
#include "platform/browser/BrowserOpener.h"
#include "tests/game/ui/screens/ScreenFixture.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace GUI = DUroreduvi::GUI;
using game::QB_GameConstants;
using game::SoundManager;
using game::UISetting;

// Every address the settings tried to open, and nothing started.
class RecordingLauncher : public platform::ProcessLauncher {
 public:
  // Only a reference is kept, so the vector must live for as long as a button press can still
  // reach Spawn.
  explicit RecordingLauncher(std::vector<std::string>& opened) : opened(opened) {}
  long Spawn(const std::string& /*program*/, const std::string& argument, std::string& /*error*/) override {
    opened.push_back(argument);
    // A made-up process id, which lets the caller carry on as if a browser had started.
    return 4242;
  }
  // There is no child process to wait for, so each one is reported as finished at once.
  bool TryReap(long /*pid*/) override { return true; }

 private:
  std::vector<std::string>& opened;
};

class SettingTest : public screentest::ScreenFixture {
 protected:
  // The menu's settings button: not paused.
  UISetting& OpenFromMenu() {
    auto* menu = Screen<game::UIMainMenu>(GUI::GUI_UIMainMenuHandler);
    EXPECT_NE(menu, nullptr);
    EXPECT_TRUE(IsShowed(GUI::GUI_UIMainMenuHandler));
    // The tap lands on whatever is on top at the button's centre, so the menu must not be covered
    // by another popup here.
    Click(menu->btnSetting);
    Steps(1);
    UISetting* screen = Screen<UISetting>(GUI::GUI_UISettingHandler);
    // gtest reports a throw as this test's failure, where a null would crash the run.
    if (screen == nullptr) throw std::runtime_error("the Setting popup was not built");
    EXPECT_TRUE(IsShowed(GUI::GUI_UISettingHandler));
    return *screen;
  }

  // A failed ASSERT returns from this helper only. The failure is recorded, but the calling test
  // carries on.
  void StartPlay() {
    auto* menu = Screen<game::UIMainMenu>(GUI::GUI_UIMainMenuHandler);
    ASSERT_NE(menu, nullptr);
    Click(menu->tapToPlay);
    Steps(2);
    ASSERT_EQ(Manager().CurrentState(), QB_GameConstants::PLAYING);
  }

  // A missing audio source counts as not muted, so checks that expect silence fail on it, while
  // checks that expect sound would pass.
  bool Muted(int channel) {
    engine::AudioSource* source = SoundManager::Instance(*world)->GetAudioSource(channel);
    return source != nullptr && source->GetMute();
  }
};

TEST_F(SettingTest, OpenedFromTheMenuClosingOnlyHidesThePopup) {
  UISetting& screen = OpenFromMenu();
  EXPECT_EQ(screen.tittle->text, "Settings");
  Click(screen.closeButton);
  Steps(1);
  EXPECT_FALSE(IsShowed(GUI::GUI_UISettingHandler));
  EXPECT_EQ(Manager().CurrentState(), QB_GameConstants::MAINMENU);
  EXPECT_TRUE(IsShowed(GUI::GUI_UIMainMenuHandler));
  EXPECT_FALSE(IsShowed(GUI::GUI_UIGameplayHandler));
  // Read after closing, so the test relies on a hidden popup keeping its object.
  EXPECT_FALSE(screen.isPauseGame);
}

TEST_F(SettingTest, OpenedDuringPlayItPausesAndClosingResumesAndBringsTheHudBack) {
  StartPlay();
  auto* hud = Screen<game::UIGameplay>(GUI::GUI_UIGameplayHandler);
  ASSERT_NE(hud, nullptr);
  Click(hud->btnSetting);
  Steps(1);
  ASSERT_TRUE(IsShowed(GUI::GUI_UISettingHandler));
  EXPECT_EQ(Manager().CurrentState(), QB_GameConstants::PAUSE);
  // Whatever put the HUD away meanwhile, closing brings it back.
  gui->HideGUI(GUI::GUI_UIGameplayHandler);
  Steps(1);
  // The HUD must be seen to be hidden first, or finding it visible after the close would prove
  // nothing.
  ASSERT_FALSE(IsShowed(GUI::GUI_UIGameplayHandler));

  Click(Screen<UISetting>(GUI::GUI_UISettingHandler)->closeButton);
  Steps(1);
  EXPECT_FALSE(IsShowed(GUI::GUI_UISettingHandler));
  EXPECT_EQ(Manager().CurrentState(), QB_GameConstants::PLAYING);
  EXPECT_TRUE(IsShowed(GUI::GUI_UIGameplayHandler));
}

TEST_F(SettingTest, MusicAndEffectsAreSilentWhileOpenAndFollowTheSoundSettingOnClose) {
  // With sound off the channels are set silent before the popup opens, so it is the pass with
  // sound on that shows opening mutes them and closing lets them be heard again.
  for (const bool soundOn : {false, true}) {
    SCOPED_TRACE(soundOn ? "sound on" : "sound off");
    Record().IsSoundActive = soundOn;
    // Record and channels are set together, so the popup opens from a state in which the two
    // agree.
    SoundManager::Instance(*world)->ApplySoundSetting(soundOn);
    UISetting& screen = OpenFromMenu();
    EXPECT_TRUE(Muted(SoundManager::BG_CHANNEL));
    EXPECT_TRUE(Muted(SoundManager::EFFECT_CHANNEL));
    EXPECT_TRUE(Muted(SoundManager::UI_CHANNEL));
    Click(screen.closeButton);
    Steps(1);
    ASSERT_FALSE(IsShowed(GUI::GUI_UISettingHandler));
    EXPECT_EQ(Muted(SoundManager::BG_CHANNEL), !soundOn);
    EXPECT_EQ(Muted(SoundManager::EFFECT_CHANNEL), !soundOn);
    EXPECT_EQ(Muted(SoundManager::UI_CHANNEL), !soundOn);
  }
}

TEST_F(SettingTest, SwitchOffWhileOpenStaysSilentAfterClosing) {
  // The switch flips the setting instead of setting it to off, so the single tap below ends in
  // silence only if sound starts on.
  ASSERT_TRUE(Record().IsSoundActive);
  UISetting& screen = OpenFromMenu();
  Click(screen.soundButton);
  Click(screen.closeButton);
  Steps(1);
  EXPECT_FALSE(Record().IsSoundActive);
  EXPECT_TRUE(Muted(SoundManager::BG_CHANNEL));
  EXPECT_TRUE(Muted(SoundManager::EFFECT_CHANNEL));
}

TEST_F(SettingTest, ASwitchTapFlipsItsSettingAndMovesItsKnob) {
  // Both switches go through the same steps, so a case holds functions that pick its parts out of
  // the popup and the record at the time of the call. No pointer has to be kept from one opening
  // to the next.
  struct Case {
    const char* name;
    std::function<engine::Button*(UISetting&)> button;
    std::function<engine::RectTransform*(UISetting&)> knob;
    std::function<game::qb_StateVisualToggle*(UISetting&)> track;
    // Returns the record's own flag by reference. The lambdas need their explicit bool& return
    // type, since a plain lambda would return a copy that cannot bind to it.
    std::function<bool&(game::UserData&)> setting;
  };
  const Case cases[] = {
      {"sound", [](UISetting& s) { return s.soundButton; }, [](UISetting& s) { return s.toggleSound; },
       [](UISetting& s) { return s.soundTrack; }, [](game::UserData& r) -> bool& { return r.IsSoundActive; }},
      {"vibration", [](UISetting& s) { return s.vibrationButton; }, [](UISetting& s) { return s.toggleVibration; },
       [](UISetting& s) { return s.vibrationTrack; }, [](game::UserData& r) -> bool& { return r.IsVibrationActive; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UISetting& screen = OpenFromMenu();
    const glm::vec2 start = c.knob(screen)->anchoredPosition;
    // On is x = 90 and off is x = -90, so the first tap moves the knob 180 units left and the
    // second moves it back. The case therefore needs its setting to be on at the start.
    EXPECT_FLOAT_EQ(start.x, 90.0f);
    EXPECT_TRUE(c.track(screen)->IsOn());

    Click(c.button(screen));
    EXPECT_FALSE(c.setting(Record()));
    EXPECT_FLOAT_EQ(c.knob(screen)->anchoredPosition.x, -90.0f);
    EXPECT_FLOAT_EQ(c.knob(screen)->anchoredPosition.y, start.y);
    EXPECT_FALSE(c.track(screen)->IsOn());
    EXPECT_FALSE(c.track(screen)->m_on->IsActiveSelf());
    // The click was played (silently, while the popup is open).
    EXPECT_TRUE(SoundManager::Instance(*world)->GetAudioSource(SoundManager::UI_CHANNEL)->IsPlaying());

    // The second tap must undo the first: the flag is true again, the knob is back at 90 and the
    // track's on part is active.
    Click(c.button(screen));
    EXPECT_TRUE(c.setting(Record()));
    EXPECT_FLOAT_EQ(c.knob(screen)->anchoredPosition.x, 90.0f);
    EXPECT_TRUE(c.track(screen)->m_on->IsActiveSelf());
    // The popup has to go away before the next case, which opens it again from the menu's button.
    Click(screen.closeButton);
    Steps(1);
  }
}

TEST_F(SettingTest, ReopeningPlacesTheKnobsFromTheRecord) {
  // The flags differ on purpose, so a popup that mixed them up would fail. No switch is tapped, so
  // the sound knob can reach -90 only by being placed from the record.
  Record().IsSoundActive = false;
  Record().IsVibrationActive = true;
  UISetting& screen = OpenFromMenu();
  EXPECT_FLOAT_EQ(screen.toggleSound->anchoredPosition.x, -90.0f);
  EXPECT_FLOAT_EQ(screen.toggleVibration->anchoredPosition.x, 90.0f);
}

TEST_F(SettingTest, TheVersionIsTheApplicationVersion) {
  auto* abTest = DUroreduvi::ABTest::ABTestManagerBase::Instance(*world);
  ASSERT_NE(abTest, nullptr);
  // Written before the popup opens, with a value of the test's own, so the label can match only if
  // it is taken from this manager.
  abTest->applicationVersion = "2.7.1";
  UISetting& screen = OpenFromMenu();
  EXPECT_EQ(screen.versionTxt->text, "2.7.1");
}

TEST_F(SettingTest, TheLegalButtonsOpenTheConfiguredPages) {
  UISetting& screen = OpenFromMenu();
  std::vector<std::string> opened;
  // Swapped in before the first press, so both buttons go through the recording launcher.
  screen.browser = std::make_unique<platform::BrowserOpener>(
      world->GetLog(), std::make_unique<RecordingLauncher>(opened), [] { return true; });
  game::LegalPages pages;
  pages.privacyPolicyUrl = "https://pages.example/privacy";
  pages.termsOfUseUrl = "https://pages.example/terms";
  // Assigned straight to the popup, so the expected addresses do not depend on the pages it held
  // before.
  screen.legalPages = pages;
  Click(screen.privacyPolicyButton);
  Click(screen.termOfUsesButton);
  // The whole vector is compared, so order and number count too: one address for each press,
  // privacy first.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://pages.example/privacy", "https://pages.example/terms"}));
}

TEST_F(SettingTest, APageThatIsNotAWebAddressIsNeverOpened) {
  UISetting& screen = OpenFromMenu();
  std::vector<std::string> opened;
  screen.browser = std::make_unique<platform::BrowserOpener>(
      world->GetLog(), std::make_unique<RecordingLauncher>(opened), [] { return true; });
  // The text is well-formed JSON and only the first address has a scheme other than https. The
  // second must still open, which shows that one refused page does not block the other.
  screen.legalPages = game::LegalPages::FromText(
      R"({"privacyPolicyUrl": "file:///etc/passwd", "termsOfUseUrl": "https://legal.example.org/terms"})",
      world->GetLog());
  Click(screen.privacyPolicyButton);
  Click(screen.termOfUsesButton);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://legal.example.org/terms"}));
  // A refusal is not silent: the warning names the address, so a button that seems dead can be
  // traced in the log.
  EXPECT_TRUE(log->Contains(engine::Severity::Warning, "refused to open \"file:///etc/passwd\""));
}

TEST_F(SettingTest, LegalPagesTextKeepsBuiltInValuesForWhatItLacks) {
  struct Case {
    const char* text;
    const char* privacy;
    const char* terms;
    bool warns;
  };
  // The first case lacks the terms page, the second lacks the privacy page and has an extra key,
  // and the third is not JSON at all. A missing key falls back to its built-in address without the
  // "is not valid" warning; unreadable text falls back for both pages and does warn.
  const Case cases[] = {
      {R"({"privacyPolicyUrl": "https://a.example/p"})", "https://a.example/p", game::LegalPages::kDefaultTermsOfUseUrl,
       false},
      {R"({"termsOfUseUrl": "https://a.example/t", "other": 1})", game::LegalPages::kDefaultPrivacyPolicyUrl,
       "https://a.example/t", false},
      {"not json", game::LegalPages::kDefaultPrivacyPolicyUrl, game::LegalPages::kDefaultTermsOfUseUrl, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The capture keeps messages from start-up and earlier cases, so without this an old warning
    // could be taken for one from this case.
    log->Clear();
    const game::LegalPages pages = game::LegalPages::FromText(c.text, world->GetLog());
    EXPECT_EQ(pages.privacyPolicyUrl, c.privacy);
    EXPECT_EQ(pages.termsOfUseUrl, c.terms);
    EXPECT_EQ(log->Contains(engine::Severity::Warning, "is not valid"), c.warns);
  }
}

}  // namespace
