/*
 * Opens the weapon inventory over a prepared player record and checks that its cells follow that
 * record: locked, unlockable by a video, or unlocked, with the equipped weapon framed. The tests
 * fill the record first, because the cells take their status from it when the screen is shown;
 * they then tap and compare the record, the level manager, the frames and the analytics events. A
 * second group checks that weapon icons are painted once per world and differ from each other. The
 * last test measures the unlock button's layout in screen pixels.
 */
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/tables/GameTables.h"
#include "game/tables/GunConfigCollection.h"
#include "game/ui/screens/RewardedGuard.h"
#include "game/ui/screens/UIDialog.h"
#include "game/ui/screens/UIInventory.h"
#include "game/ui/screens/UIProgressionComplete.h"
#include "game/ui/screens/WeaponIcons.h"
#include "tests/game/ui/screens/ScreenFixture.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

namespace GUI = DUroreduvi::GUI;
using game::InventoryItemStatus;

// Helpers that look things up on the open inventory screen. OpenInventory has to run before Cell
// or SelectedCells, which use the screen without checking for it.
class InventoryTest : public screentest::ScreenFixture {
 protected:
  game::UIInventory& OpenInventory() {
    gui->ShowGUI(GUI::GUI_UIInventoryHandler);
    world->Step();
    auto* inventory = Screen<game::UIInventory>(GUI::GUI_UIInventoryHandler);
    EXPECT_NE(inventory, nullptr);
    return *inventory;
  }
  game::UIWeaponItem& Cell(const std::string& id) {
    // Looked up again on each call, because showing the screen again replaces its cells and a
    // reference kept from before would point to a destroyed one.
    game::UIWeaponItem* item = Screen<game::UIInventory>(GUI::GUI_UIInventoryHandler)->FindItem(id);
    EXPECT_NE(item, nullptr) << id;
    return *item;
  }
  const game::GunConfig& Row(const std::string& id) {
    return *game::GameTables::Of(*world).tables.gunConfigs.GetConfigByID(id);
  }
  // Returns the whole set of framed cells, so comparing it with one id also proves that no second
  // cell is framed.
  std::set<std::string> SelectedCells() {
    std::set<std::string> ids;
    for (game::UIWeaponItem* item : Screen<game::UIInventory>(GUI::GUI_UIInventoryHandler)->currentItems) {
      if (item->IsSelected()) ids.insert(item->GetID());
    }
    return ids;
  }
  // A null part counts as not shown, so a cell built without some part passes the checks for
  // hidden ones.
  static bool Shown(const engine::Node* node) { return node != nullptr && node->IsActiveInHierarchy(); }
  static bool Shown(const engine::Component* part) { return part != nullptr && Shown(&part->GetNode()); }
  bool DialogSays(const std::string& message) {
    auto* dialog = Screen<game::UIDialog>(GUI::GUI_UIDialogHandler);
    // The text alone is not enough: a dialog that is not on screen does not count, even if it
    // holds the message.
    return IsShowed(GUI::GUI_UIDialogHandler) && dialog != nullptr && dialog->contentTxt->text == message;
  }
};

TEST_F(InventoryTest, ListsEveryWeaponWithItsStatusFromTheRecord) {
  game::UserData& record = Record();
  // G01 is in both lists and ends up Unlocked, so owning a weapon outranks having finished its
  // progression. G06 is only finished and waits for its video. G02 and G04 are in neither list and
  // stay Locked, while G03 is in neither and is still Unlocked, being free.
  record.unlockedItem = {"G01"};
  record.doneProgressionItem = {"G01", "G06"};
  game::UIInventory& inventory = OpenInventory();

  const auto& rows = game::GameTables::Of(*world).tables.gunConfigs.records;
  // One cell per table row. An ASSERT, since the per-cell checks below mean little on a list of
  // the wrong length.
  ASSERT_EQ(inventory.currentItems.size(), rows.size());
  struct Case {
    const char* id;
    InventoryItemStatus status;
  };
  for (const Case& c : {Case{"G03", InventoryItemStatus::Unlocked}, Case{"G01", InventoryItemStatus::Unlocked},
                        Case{"G06", InventoryItemStatus::AvailableToUnlock}, Case{"G02", InventoryItemStatus::Locked},
                        Case{"G04", InventoryItemStatus::Locked}}) {
    game::UIWeaponItem& cell = Cell(c.id);
    EXPECT_EQ(cell.itemStatus, c.status) << c.id;
    const bool locked = c.status == InventoryItemStatus::Locked;
    EXPECT_EQ(Shown(cell.enabledIcon), !locked) << c.id;
    EXPECT_EQ(Shown(cell.disabledIcon), locked) << c.id;
    EXPECT_EQ(Shown(cell.lockedGroup), locked) << c.id;
    // The ad button belongs to the middle status alone: a locked weapon has nothing to offer yet
    // and an unlocked one needs no video.
    EXPECT_EQ(Shown(cell.adsBtn), c.status == InventoryItemStatus::AvailableToUnlock) << c.id;
    EXPECT_EQ(cell.nameTxt->text, Row(c.id).displayName) << c.id;
    EXPECT_NE(cell.enabledIcon->sprite.texture, nullptr) << c.id;
  }
}

TEST_F(InventoryTest, FreeWeaponEquipsOnATapWithoutAnAd) {
  game::UserData& record = Record();
  record.unlockedItem = {"G01"};
  record.currentGunID = "G01";
  OpenInventory();
  // G03 is missing from unlockedItem on purpose; a free weapon can be equipped without being
  // listed there.
  Click(Cell("G03").cellBtn);
  EXPECT_EQ(record.currentGunID, "G03");
  // The equipped gun is held twice, in the saved record and in the running level's manager, and a
  // tap has to change both.
  EXPECT_EQ(Manager().currentGunID, "G03");
  EXPECT_EQ(SelectedCells(), std::set<std::string>{"G03"});
  EXPECT_FALSE(IsShowed(GUI::GUI_UIDialogHandler));
  EXPECT_EQ(CountEvents("inventory_upgrade"), 0);
}

TEST_F(InventoryTest, LockedProgressionWeaponIgnoresTaps) {
  game::UserData& record = Record();
  OpenInventory();
  // The manager is compared with its own earlier value, so the test does not depend on which gun
  // the level started with.
  const std::string before = Manager().currentGunID;
  for (const char* id : {"G01", "G05", "G04"}) {
    game::UIWeaponItem& cell = Cell(id);
    ASSERT_EQ(cell.itemStatus, InventoryItemStatus::Locked) << id;
    Click(cell.cellBtn);
    // The fresh record starts with G03 equipped, and the taps must leave it so.
    EXPECT_EQ(record.currentGunID, "G03") << id;
    EXPECT_EQ(Manager().currentGunID, before) << id;
    EXPECT_EQ(SelectedCells(), std::set<std::string>{"G03"}) << id;
    EXPECT_TRUE(record.unlockedItem.empty()) << id;
  }
}

TEST_F(InventoryTest, EquippedWeaponIsFramedWhenTheInventoryOpens) {
  for (const char* equipped : {"G03", "G06", "G04"}) {
    game::UserData& record = Record();
    // G06 and G04 have to be owned before they can stand as the equipped weapon; G03 needs no
    // entry.
    record.unlockedItem = {"G06", "G04"};
    record.currentGunID = equipped;
    OpenInventory();
    EXPECT_EQ(SelectedCells(), std::set<std::string>{equipped});
    EXPECT_TRUE(Shown(Cell(equipped).selectedBG)) << equipped;
    EXPECT_FALSE(Shown(Cell(equipped).normalBG)) << equipped;
    Click(Screen<game::UIInventory>(GUI::GUI_UIInventoryHandler)->closeBtn);
    // The screen must be fully hidden before the next pass, because showing a screen that is still
    // up would not rebuild its cells.
    Simulate(0.5f);
    EXPECT_FALSE(IsShowed(GUI::GUI_UIInventoryHandler)) << equipped;
  }
}

TEST_F(InventoryTest, ShowingAKeptScreenAgainReplacesTheCells) {
  game::UIInventory& inventory = OpenInventory();
  const size_t rows = inventory.currentItems.size();
  Record().unlockedItem = {"G02"};
  // Calls Show directly on the open screen, which is how a kept screen receives a second show
  // without being hidden first.
  inventory.Show({});
  Simulate(0.1f);
  EXPECT_EQ(inventory.currentItems.size(), rows);
  // Counts the cells in the whole world and not just in currentItems, so old cells dropped from
  // the list but left in the scene would be noticed.
  EXPECT_EQ(world->FindObjectsOfType<game::UIWeaponItem>(true).size(), rows) << "the old cells are gone";
  EXPECT_EQ(Cell("G02").itemStatus, InventoryItemStatus::Unlocked);
}

TEST_F(InventoryTest, DeclinedRewardUnlocksLaterFromTheInventoryAndEquips) {
  game::UserData& record = Record();
  record.doneProgressionItem = {"G02"};  // the end screen filled its bar
  // The popup is handed a pointer to the table's own row, not a copy, so the row has to stay in
  // place while the popup is up.
  const game::GunConfig* row = &Row("G02");
  gui->ShowGUI(GUI::GUI_UIProgressionCompleteHandler, GUI::GUIParams{row});
  Simulate(2.2f);
  Click(Screen<game::UIProgressionComplete>(GUI::GUI_UIProgressionCompleteHandler)->noThanksBtn);
  Simulate(0.3f);
  ASSERT_FALSE(IsShowed(GUI::GUI_UIProgressionCompleteHandler));
  // Declining leaves the weapon finished but not owned, which is the state that the inventory
  // offers for a video.
  EXPECT_TRUE(record.unlockedItem.empty());

  OpenInventory();
  ASSERT_EQ(Cell("G02").itemStatus, InventoryItemStatus::AvailableToUnlock);
  ASSERT_TRUE(Shown(Cell("G02").adsBtn));
  Click(Cell("G02").adsBtn);
  const platform::AnalyticsEvent* click = LastEvent("inventory_upgrade");
  ASSERT_NE(click, nullptr);
  // The tap is reported at once, the success only after the reward, so the count is still zero
  // here.
  EXPECT_EQ(CountEvents("inventory_upgrade_success"), 0);
  Simulate(1.5f);  // the video plays

  // The reward adds the weapon to the record, equips it in both places and refreshes the cell
  // while the inventory stays open.
  EXPECT_EQ(record.unlockedItem, std::vector<std::string>{"G02"});
  EXPECT_EQ(record.currentGunID, "G02");
  EXPECT_EQ(Manager().currentGunID, "G02");
  EXPECT_EQ(Cell("G02").itemStatus, InventoryItemStatus::Unlocked);
  EXPECT_FALSE(Shown(Cell("G02").adsBtn));
  EXPECT_EQ(SelectedCells(), std::set<std::string>{"G02"});
  EXPECT_EQ(CountEvents("inventory_upgrade_success"), 1);
}

TEST_F(InventoryTest, WithoutAVideoEveryUnlockPathLeavesTheWeaponAndShowsTheNotice) {
  // Boots a second time, now without rewarded videos. The record and the manager are read after
  // this, because they belong to the new scene.
  Boot({.rewardedVideos = false});
  game::UserData& record = Record();
  record.doneProgressionItem = {"G05"};
  const std::string gunBefore = Manager().currentGunID;

  // From the inventory.
  OpenInventory();
  Click(Cell("G05").adsBtn);
  Simulate(1.5f);
  EXPECT_TRUE(DialogSays(game::kNoAdsMessage));
  EXPECT_EQ(Cell("G05").itemStatus, InventoryItemStatus::AvailableToUnlock);
  EXPECT_TRUE(Shown(Cell("G05").adsBtn));
  // The first notice is closed, so that the second check cannot be met by a dialog left over from
  // the inventory.
  Click(Screen<game::UIDialog>(GUI::GUI_UIDialogHandler)->okBtn);
  Click(Screen<game::UIInventory>(GUI::GUI_UIInventoryHandler)->closeBtn);
  Simulate(0.5f);

  // From the reward popup.
  gui->ShowGUI(GUI::GUI_UIProgressionCompleteHandler, GUI::GUIParams{&Row("G05")});
  world->Step();
  Click(Screen<game::UIProgressionComplete>(GUI::GUI_UIProgressionCompleteHandler)->adsBtn);
  Simulate(1.5f);
  EXPECT_TRUE(DialogSays(game::kNoAdsMessage));
  // The popup stays open after the refusal, so the player can try again or decline.
  EXPECT_TRUE(IsShowed(GUI::GUI_UIProgressionCompleteHandler));

  EXPECT_TRUE(record.unlockedItem.empty());
  EXPECT_EQ(record.currentGunID, "G03");
  EXPECT_EQ(Manager().currentGunID, gunBefore);
  EXPECT_EQ(CountEvents("inventory_upgrade_success"), 0);
}

// ---- weapon icons ----

class WeaponIconsTest : public screentest::ScreenFixture {};

// Share of texels with some opacity.
float Coverage(const engine::Texture& texture) {
  size_t opaque = 0;
  // Starts at the fourth byte and steps by four, reading only the alpha of each RGBA texel. A 2 by
  // 2 texture has alphas at 3, 7, 11 and 15; two of them above zero give 2 / 4 = 0.5.
  for (size_t i = 3; i < texture.rgba.size(); i += 4) opaque += texture.rgba[i] > 0 ? 1 : 0;
  return static_cast<float>(opaque) / static_cast<float>(texture.width * texture.height);
}

TEST_F(WeaponIconsTest, EveryWeaponGetsItsOwnSilhouetteOnATransparentSquare) {
  std::vector<std::vector<std::uint8_t>> seen;
  for (const game::GunConfig& row : game::GameTables::Of(*world).tables.gunConfigs.records) {
    const engine::Sprite& sprite = game::screens::WeaponIcon(*world, row.icon);
    ASSERT_NE(sprite.texture, nullptr) << row.icon;
    const engine::Texture& texture = *sprite.texture;
    EXPECT_EQ(texture.width, texture.height);
    EXPECT_EQ(texture.rgba.size(), static_cast<size_t>(texture.width * texture.height * 4));
    EXPECT_EQ(texture.rgba[3], 0) << row.icon << ": corners stay clear";
    // The bounds reject both an almost empty picture and one that fills the square instead of
    // showing a shape.
    EXPECT_GT(Coverage(texture), 0.08f) << row.icon;
    EXPECT_LT(Coverage(texture), 0.7f) << row.icon;
    // Each icon is compared with those painted before it, which by the end of the loop covers
    // every pair.
    for (const std::vector<std::uint8_t>& other : seen) {
      EXPECT_FALSE(other == texture.rgba) << row.icon << " looks like another weapon";
    }
    seen.push_back(texture.rgba);
    // Compares addresses: a second request must return the same sprite object, not an equal one
    // painted again.
    EXPECT_EQ(&game::screens::WeaponIcon(*world, row.icon), &sprite) << "painted once";
  }
}

TEST_F(WeaponIconsTest, UnknownNamesShareThePlaceholderAndWorldsKeepTheirOwn) {
  const engine::Sprite& unknown = game::screens::WeaponIcon(*world, "Icon_Gun_NOPE");
  // Two different unknown names must give the very same sprite, so a bad name does not add a
  // texture of its own.
  EXPECT_EQ(&game::screens::WeaponIcon(*world, "not an icon"), &unknown);
  ASSERT_NE(unknown.texture, nullptr);
  EXPECT_NE(game::screens::WeaponIcon(*world, "Icon_Gun_G03").texture, unknown.texture);

  engine::World other(screentest::ScreenWorldOptions(2));
  const engine::Sprite& elsewhere = game::screens::WeaponIcon(other, "Icon_Gun_G03");
  // Different texture objects with equal pixels: each world owns its icons, and the painting gives
  // the same result in both.
  EXPECT_NE(elsewhere.texture, game::screens::WeaponIcon(*world, "Icon_Gun_G03").texture);
  EXPECT_EQ(elsewhere.texture->rgba, game::screens::WeaponIcon(*world, "Icon_Gun_G03").texture->rgba);
}

}  // namespace

namespace {

TEST_F(InventoryTest, TheAdTagSitsBesideTheUnlockCaptionNotOverIt) {
  Record().doneProgressionItem = {"G06"};
  OpenInventory();
  game::UIWeaponItem& cell = Cell("G06");
  ASSERT_TRUE(Shown(cell.adsBtn));
  engine::Node& button = cell.adsBtn->GetNode();
  engine::Node* badge = button.Find("AdBadge");
  engine::Node* captionNode = button.Find("Caption");
  ASSERT_NE(badge, nullptr);
  ASSERT_NE(captionNode, nullptr);
  const engine::Text* caption = captionNode->GetComponent<engine::Text>();
  ASSERT_NE(caption, nullptr);
  ASSERT_NE(caption->GetFont(), nullptr);

  // Takes the smallest and largest x over the corners, so the result does not depend on the order
  // in which they are listed.
  auto span = [](const engine::Node& node) {
    const auto corners = node.GetComponent<engine::RectTransform>()->GetScreenCorners();
    float low = corners[0].x;
    float high = corners[0].x;
    for (const glm::vec2& corner : corners) {
      low = std::min(low, corner.x);
      high = std::max(high, corner.x);
    }
    return std::pair<float, float>{low, high};
  };
  const auto [buttonLeft, buttonRight] = span(button);
  const auto [badgeLeft, badgeRight] = span(*badge);
  const auto* captionRect = captionNode->GetComponent<engine::RectTransform>();
  // MeasureText answers in layout units while the corners are in pixels. If a caption 200 units
  // wide covers 100 pixels, the factor is 0.5 and a text of 80 units takes 40 pixels.
  const float pixelsPerUnit = (span(*captionNode).second - span(*captionNode).first) / captionRect->GetSize().x;
  const float textWidth = caption->GetFont()->MeasureText(caption->text, caption->fontSize).x * pixelsPerUnit;
  // The text is taken as centred on this point, reaching half its width to either side. The
  // caption's rectangle itself may be wider than the letters, so the checks use the measured text.
  const float textCentre = captionRect->GetScreenPosition().x;
  EXPECT_EQ(caption->text, "UNLOCK");
  EXPECT_GE(badgeLeft, buttonLeft) << "the tag stays on the button";
  EXPECT_LT(badgeRight, textCentre - textWidth / 2.0f) << "the tag ends before the first letter";
  EXPECT_LT(textCentre + textWidth / 2.0f, buttonRight) << "the caption fits the button";
}

}  // namespace
