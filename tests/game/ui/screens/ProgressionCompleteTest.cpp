/*
 * Drives the weapon offer popup through a running game world and checks what it shows, how it can
 * be refused and what accepting it grants. Each test records a weapon as earned, opens the popup
 * with that weapon's table row and presses its buttons through injected taps. Results are read
 * back from the player record, so a screen that merely looks right does not pass.
 */
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/tables/GameTables.h"
#include "game/tables/GunConfigCollection.h"
#include "game/ui/screens/UIDialog.h"
#include "game/ui/screens/UIProgressionComplete.h"
#include "game/ui/screens/WeaponIcons.h"
#include "tests/game/ui/screens/ScreenFixture.h"

#include <string>

namespace {

namespace GUI = DUroreduvi::GUI;

class ProgressionCompleteTest : public screentest::ScreenFixture {
 protected:
  const game::GunConfig& Row(const std::string& id) {
    // The id must exist in the gun table. Tests compare this row's address with the popup's
    // pointer, so it has to be the table's own entry.
    return *game::GameTables::Of(*world).tables.gunConfigs.GetConfigByID(id);
  }
  game::UIProgressionComplete& Offer(const std::string& id) {
    Record().doneProgressionItem.push_back(id);
    gui->ShowGUI(GUI::GUI_UIProgressionCompleteHandler, GUI::GUIParams{&Row(id)});
    // One frame runs before the popup is read or tapped.
    world->Step();
    return *Screen<game::UIProgressionComplete>(GUI::GUI_UIProgressionCompleteHandler);
  }
  static float ScaleOf(const engine::Button& button) {
    return button.GetNode().GetComponent<engine::RectTransform>()->localScale.x;
  }
};

TEST_F(ProgressionCompleteTest, ShowsTheOfferedWeaponsIconAndDescription) {
  for (const char* id : {"G01", "G04"}) {
    game::UIProgressionComplete& popup = Offer(id);
    EXPECT_EQ(popup.gunConfig, &Row(id));
    EXPECT_EQ(popup.icon->sprite.texture, game::screens::WeaponIcon(*world, Row(id).icon).texture) << id;
    EXPECT_EQ(popup.description->text, Row(id).description) << id;
    gui->HideGUI(GUI::GUI_UIProgressionCompleteHandler);
    world->Step();
  }
}

TEST_F(ProgressionCompleteTest, DeclineButtonGrowsInRealTimeAfterTheDelay) {
  world->GetTime().timeScale = 0.0f;  // a paused game must not hold the way out back
  game::UIProgressionComplete& popup = Offer("G06");
  engine::Button& noThanks = *popup.noThanksBtn;
  EXPECT_EQ(ScaleOf(noThanks), 0.0f);
  Click(noThanks);  // nothing there to press yet
  EXPECT_TRUE(IsShowed(GUI::GUI_UIProgressionCompleteHandler));

  // Two taps and waits bracket the growth: still 0 after 0.9 s, partway at 1.5 s, full size by 2.2
  // s.
  Simulate(0.9f);
  EXPECT_EQ(ScaleOf(noThanks), 0.0f);
  Simulate(0.6f);
  EXPECT_GT(ScaleOf(noThanks), 0.0f);
  EXPECT_LT(ScaleOf(noThanks), 1.0f);
  Simulate(0.7f);
  EXPECT_FLOAT_EQ(ScaleOf(noThanks), 1.0f);

  Click(noThanks);
  EXPECT_FALSE(IsShowed(GUI::GUI_UIProgressionCompleteHandler));
  EXPECT_TRUE(Record().unlockedItem.empty());
  // Declining keeps the weapon marked as earned but not unlocked.
  EXPECT_EQ(Record().doneProgressionItem, std::vector<std::string>{"G06"});
}

TEST_F(ProgressionCompleteTest, ShownAgainTheDeclineButtonStartsSmallAgain) {
  Offer("G06");
  // Long enough for the button to reach full size, since a tap on it at zero scale does nothing.
  Simulate(2.5f);
  Click(Screen<game::UIProgressionComplete>(GUI::GUI_UIProgressionCompleteHandler)->noThanksBtn);
  game::UIProgressionComplete& popup = Offer("G02");
  EXPECT_EQ(ScaleOf(*popup.noThanksBtn), 0.0f);
  EXPECT_EQ(popup.gunConfig, &Row("G02"));
}

TEST_F(ProgressionCompleteTest, WatchingTheVideoUnlocksEquipsAndCloses) {
  game::UIProgressionComplete& popup = Offer("G08");
  Click(popup.adsBtn);
  EXPECT_TRUE(Record().unlockedItem.empty()) << "nothing before the reward";
  // Covers the test ad's 1 s of play; the video was already loaded during set-up.
  Simulate(1.5f);
  EXPECT_EQ(Record().unlockedItem, std::vector<std::string>{"G08"});
  EXPECT_EQ(Record().currentGunID, "G08");
  EXPECT_EQ(Manager().currentGunID, "G08");
  EXPECT_FALSE(IsShowed(GUI::GUI_UIProgressionCompleteHandler));
  EXPECT_FALSE(IsShowed(GUI::GUI_UIDialogHandler));
}

}  // namespace
