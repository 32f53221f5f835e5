/*
 * Checks a message dialog that is opened through the GUI manager with a list of five parameters:
 * type, title, text, OK action and cancel action. The fixture passes actions that count their
 * runs, so a test can tell which button ran what and how often. The dialog object is reused
 * between shows, so several tests look for texts or actions left over from an earlier one.
 */
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/ui/screens/RewardedGuard.h"
#include "game/ui/screens/UIDialog.h"
#include "game/ui/screens/UIInventory.h"
#include "tests/game/ui/screens/ScreenFixture.h"

#include <functional>
#include <string>

namespace {

using screentest::GUI::GUIParams;
namespace GUI = DUroreduvi::GUI;

class DialogTest : public screentest::ScreenFixture {
 protected:
  game::UIDialog* Dialog() { return Screen<game::UIDialog>(GUI::GUI_UIDialogHandler); }

  // Opens the dialog with counting actions.
  void Open(game::DialogType type, const std::string& title, const std::string& message) {
    // The order of the five values matters, and so do their types: std::any_cast matches the
    // stored type exactly, so a bare lambda would be held as its own closure type and not as a
    // std::function<void()>.
    gui->ShowGUI(GUI::GUI_UIDialogHandler,
                 GUIParams{type, title, message, std::function<void()>([this] { ++okRuns; }),
                           std::function<void()>([this] { ++cancelRuns; })});
    world->Step();
  }

  int okRuns = 0;
  int cancelRuns = 0;
};

TEST_F(DialogTest, FullParametersWriteTheTextsAndLayOutTheButtons) {
  struct Case {
    game::DialogType type;
    bool cancelShown;
  };
  for (const Case& c : {Case{game::DialogType::OK, false}, Case{game::DialogType::OKCancel, true}}) {
    Open(c.type, "Quit?", "Leave the level now?");
    ASSERT_TRUE(IsShowed(GUI::GUI_UIDialogHandler));
    game::UIDialog& dialog = *Dialog();
    EXPECT_EQ(dialog.titleTxt->text, "Quit?");
    EXPECT_EQ(dialog.contentTxt->text, "Leave the level now?");
    EXPECT_TRUE(Clickable(*dialog.okBtn));
    EXPECT_EQ(Clickable(*dialog.cancelBtn), c.cancelShown);
    // Hiding the dialog and running a frame makes the second case open it anew rather than over
    // the first.
    gui->HideGUI(GUI::GUI_UIDialogHandler);
    world->Step();
  }
}

TEST_F(DialogTest, FewerThanFiveParametersLogAnErrorAndShowWithoutNewTexts) {
  // A complete notice first puts known texts on the dialog; the short lists below must leave them
  // standing.
  game::ShowNotice(*world, game::kNoAdsMessage);
  world->Step();
  gui->HideGUI(GUI::GUI_UIDialogHandler);
  world->Step();

  // These hold zero, three and four values. Even the last, which lacks just the cancel action, is
  // refused as a whole: its title "Other" must not appear.
  const GUIParams cases[] = {
      {},
      {game::DialogType::OK, std::string("Other"), std::string("Other text")},
      {game::DialogType::OK, std::string("Other"), std::string("Other text"), std::function<void()>()},
  };
  for (const GUIParams& parameter : cases) {
    // Without clearing, the error logged for an earlier case would satisfy the check of the next
    // one.
    log->Clear();
    gui->ShowGUI(GUI::GUI_UIDialogHandler, parameter);
    world->Step();
    EXPECT_TRUE(log->Contains(engine::Severity::Error, "Missing parameters")) << parameter.size();
    EXPECT_TRUE(IsShowed(GUI::GUI_UIDialogHandler)) << parameter.size();
    EXPECT_EQ(Dialog()->titleTxt->text, game::kNoticeTitle);
    EXPECT_EQ(Dialog()->contentTxt->text, game::kNoAdsMessage);
    gui->HideGUI(GUI::GUI_UIDialogHandler);
    world->Step();
  }
}

TEST_F(DialogTest, EachButtonRunsItsActionOnceThenHides) {
  struct Case {
    const char* button;
    int ok;
    int cancel;
  };
  // The close button counts as a cancel: it runs the cancel action and leaves the OK action alone.
  for (const Case& c : {Case{"OK", 1, 0}, Case{"Cancel", 0, 1}, Case{"Close", 0, 1}}) {
    // The cases share one fixture, so the counters start again for each button.
    okRuns = 0;
    cancelRuns = 0;
    Open(game::DialogType::OKCancel, "Sure?", "Really?");
    game::UIDialog& dialog = *Dialog();
    const std::string which = c.button;
    engine::Button* button = which == "OK" ? dialog.okBtn : which == "Cancel" ? dialog.cancelBtn : dialog.closeBtn;
    Click(button);
    EXPECT_EQ(okRuns, c.ok) << c.button;
    EXPECT_EQ(cancelRuns, c.cancel) << c.button;
    EXPECT_FALSE(IsShowed(GUI::GUI_UIDialogHandler)) << c.button;

    // Shown again without new parameters, nothing from before runs again.
    gui->ShowGUI(GUI::GUI_UIDialogHandler, GUIParams{});
    world->Step();
    // After the Cancel case, for example, the counts must stay at 0 and 1: an OK action kept from
    // the first show would raise okRuns to 1.
    Click(dialog.okBtn);
    EXPECT_EQ(okRuns, c.ok) << c.button;
    EXPECT_EQ(cancelRuns, c.cancel) << c.button;
  }
}

TEST_F(DialogTest, DrawsAboveOtherScreensAndTakesThePointer) {
  game::UserData& record = Record();
  // G01 is both unlocked and equipped before the inventory opens, so a change of currentGunID
  // after the click would show that the pointer got through to the inventory.
  record.unlockedItem = {"G01"};
  record.currentGunID = "G01";
  gui->ShowGUI(GUI::GUI_UIInventoryHandler);
  world->Step();
  auto* inventory = Screen<game::UIInventory>(GUI::GUI_UIInventoryHandler);
  ASSERT_NE(inventory, nullptr);
  game::UIWeaponItem* pistol = inventory->FindItem("G03");
  ASSERT_NE(pistol, nullptr);

  game::ShowNotice(*world, game::kNotEnoughCoinMessage);
  world->Step();
  Click(pistol->cellBtn);  // lands on the dialog's shade, not the cell below it
  EXPECT_EQ(record.currentGunID, "G01");
  EXPECT_TRUE(IsShowed(GUI::GUI_UIDialogHandler));
}

}  // namespace
