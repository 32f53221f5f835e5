/*
 * Raises the core's screen events on a world's channels and checks that the GUI manager shows or
 * hides the matching screens. Recording screens stand in for the real ones, so the parameters that
 * arrive can be unpacked by position and type. The connection has to be made before the first
 * event is raised.
 */
#include "game/ui/ScreenEvents.h"

#include "game/core/GameEvents.h"
#include "game/ui/QB_GUIManager.h"
#include "tests/game/ui/RecordingScreen.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>

namespace {

namespace GUI = DUroreduvi::GUI;
namespace events = game::events;

class ScreenEventsTest : public testsupport::WorldFixture {
 protected:
  void SetUp() override {
    gui = &world->CreateNode("GUIManager").AddComponent<GUI::QB_GUIManager>();
    for (GUI::GUIName screen : {GUI::GUI_UIGameplayHandler, GUI::GUI_UISettingHandler, GUI::GUI_UIEndGameHandler}) {
      // One handler type serves all three screens, because the test looks at the routing and the
      // parameters and not at the screens' own behaviour.
      gui->AddHandler<GUI::UIEndGameHandler>(screen, guitest::RecordingScreenPrefab());
    }
  }
  guitest::RecordingScreen& Screen(int index) { return *gui->GetGUI<guitest::RecordingScreen>(index); }

  GUI::QB_GUIManager* gui = nullptr;
};

// The core's screen events reach the screens with the parameters the screens
// read, once per event even when a World is connected twice.
TEST_F(ScreenEventsTest, ScreenEventsShowAndHideTheirScreensOnce) {
  game::ConnectScreenEvents(*world);
  // If the second call connected again, the first event would be recorded twice and the size
  // checks below would read 2.
  game::ConnectScreenEvents(*world);
  game::GameEvents& channels = game::GameEvents::Of(*world);

  int settingTaps = 0;
  channels.Raise(events::ShowGameplayScreen{[&] { ++settingTaps; }});
  ASSERT_EQ(Screen(GUI::GUI_UIGameplayHandler).shows.size(), 1u);
  const GUI::GUIParams& hud = Screen(GUI::GUI_UIGameplayHandler).shows[0];
  ASSERT_EQ(hud.size(), 1u);
  // any_cast needs the exact stored type, so this throws if the callback was passed on as a bare
  // lambda. Calling it proves that the event's own callback arrived.
  std::any_cast<std::function<void()>>(hud[0])();
  EXPECT_EQ(settingTaps, 1);

  channels.Raise(events::ShowSettingScreen{true, [] {}});
  ASSERT_EQ(Screen(GUI::GUI_UISettingHandler).shows.size(), 1u);
  EXPECT_TRUE(std::any_cast<bool>(Screen(GUI::GUI_UISettingHandler).shows[0].at(0)));
  channels.Raise(events::HideSettingScreen{});
  EXPECT_FALSE(gui->IsShowed(GUI::GUI_UISettingHandler));

  channels.Raise(events::ShowEndScreen{[] {}, true, 90.0f});
  EXPECT_FALSE(gui->IsShowed(GUI::GUI_UIGameplayHandler));  // the end screen replaces the HUD
  ASSERT_EQ(Screen(GUI::GUI_UIEndGameHandler).shows.size(), 1u);
  // The order is the leave callback, then the win flag, then the reward.
  const GUI::GUIParams& end = Screen(GUI::GUI_UIEndGameHandler).shows[0];
  ASSERT_EQ(end.size(), 3u);
  EXPECT_TRUE(std::any_cast<bool>(end[1]));
  EXPECT_EQ(std::any_cast<float>(end[2]), 90.0f);
  channels.Raise(events::HideEndScreen{});
  EXPECT_FALSE(gui->IsShowed(GUI::GUI_UIEndGameHandler));
}

}  // namespace
