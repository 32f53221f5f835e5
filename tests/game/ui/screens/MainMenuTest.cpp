// The main menu driven as a player would: taps on its real buttons.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/tables/ConfigManagerBase.h"
#include "game/tables/MapsCollection.h"
#include "game/tables/UpgradeCollections.h"
#include "game/services/startup/FirebaseManager.h"
#include "game/ui/screens/CoinButton.h"
#include "game/ui/screens/UIDialog.h"
#include "game/ui/screens/UILevelProgressGroup.h"
#include "game/ui/screens/UIMainMenu.h"
#include "game/ui/screens/UISetting.h"
#include "game/ui/screens/UIUpgradeItem.h"
#include "platform/remoteconfig/RemoteConfigService.h"
#include "tests/game/ui/RecordingScreen.h"
#include "tests/game/ui/screens/ScreenFixture.h"

namespace {

namespace GUI = DUroreduvi::GUI;
using game::BuyType;
using game::UIMainMenu;
using game::UIUpgradeItem;
using guitest::RecordingScreen;

// Gives a parameter's text, or a marker in angle brackets that says why there is none, so a failed
// comparison explains itself. A value stored as something other than text yields a marker and is
// not converted.
std::string Param(const platform::AnalyticsEvent* event, const std::string& name) {
  if (event == nullptr) return "<no event>";
  for (const auto& parameter : event->parameters) {
    if (parameter.name != name) continue;
    if (const auto* text = std::get_if<std::string>(&parameter.value)) return *text;
    return "<not text>";
  }
  return "<no parameter>";
}

class MainMenuTest : public screentest::ScreenFixture {
 protected:
  void SetUp() override { BootMenu({}); }

  // The scene, with the screens the menu opens standing in where nobody
  // registered them yet, and upgrade tables of known prices.
  void BootMenu(const screentest::ScreenSetup& setup) {
    Boot(setup);
    for (int id :
         {GUI::GUI_UISettingHandler, GUI::GUI_UIDialogHandler, GUI::GUI_UIInventoryHandler, GUI::GUI_UIRatingHandler}) {
      // Screens that the scene registered itself are kept, so some tests meet the real dialog or
      // settings screen. DialogMessage handles both kinds.
      if (gui->GetHandlerBase(id) == nullptr) {
        gui->AddHandler<GUI::GUIHandlerBase>(static_cast<GUI::GUIName>(id), guitest::RecordingScreenPrefab(50));
      }
    }
    auto* config = DUroreduvi::Config::ConfigManagerBase::Instance(*world);
    // The first number is the level and the last the price. An offer uses the row after the
    // current level: level 1 costs 80, level 2 costs 120, and level 3 has no next row, so it shows
    // as MAX.
    config->GetConfig<game::UpgradeCoinsCollection>()->records = {{1, 10, 0}, {2, 15, 80}, {3, 20, 120}};
    // The middle number is the crowd size at that level: 2, 5 and 8 soldiers. The tests below
    // count on these.
    config->GetConfig<game::UpgradeCharacterCollection>()->records = {{1, 2, 0}, {2, 5, 80}, {3, 8, 120}};
    // Without this flag the menu hides both upgrades and no test could tap them.
    Record().CanShowUpgradeUI = true;
  }

  // A new visit of the menu with the record as it is now.
  void Reshow() {
    gui->HideGUI(GUI::GUI_UIMainMenuHandler);
    // The hide has to finish first, since ShowGUI does nothing for a screen that still counts as
    // shown.
    Simulate(0.5f);
    gui->ShowGUI(GUI::GUI_UIMainMenuHandler);
    Steps(2);
  }

  UIMainMenu& Menu() {
    UIMainMenu* menu = Screen<UIMainMenu>(GUI::GUI_UIMainMenuHandler);
    EXPECT_NE(menu, nullptr);
    return *menu;
  }
  UIUpgradeItem& Unit() { return *Menu().unitUpgradeItem; }
  UIUpgradeItem& Coin() { return *Menu().coinUpgradeItem; }
  void Buy(UIUpgradeItem& item) { Click(item.upgradeBtns.front()); }

  // What the notice said, whichever dialog screen is registered.
  std::string DialogMessage() {
    // A dialog that is not showing gives a marker, so text from an earlier notice cannot pass for
    // a new one.
    if (!IsShowed(GUI::GUI_UIDialogHandler)) return "<no dialog>";
    if (auto* dialog = Screen<game::UIDialog>(GUI::GUI_UIDialogHandler)) return dialog->sContent;
    if (auto* recording = dynamic_cast<RecordingScreen*>(gui->GetHandlerBase(GUI::GUI_UIDialogHandler)->gui)) {
      const auto& shown = recording->shows.back();
      if (shown.size() > 2) return std::any_cast<std::string>(shown[2]);
    }
    return "<unreadable dialog>";
  }
  void CloseDialog() {
    gui->HideGUI(GUI::GUI_UIDialogHandler);
    Simulate(0.5f);
  }

  // GSystem's review routine starts with this line.
  int ReviewRequests() {
    int count = 0;
    for (const auto& entry : log->Entries()) count += entry.text == "Show rating" ? 1 : 0;
    return count;
  }

  // Reads the record as it was saved, so tests can tell a change written to the store from one
  // made only in memory.
  std::string StoredRecord() { return world->GetStore().GetString(game::UserData::kStoreKey, ""); }

  static bool Visible(const engine::Node* node) { return node != nullptr && node->IsActiveInHierarchy(); }
  // Needs every grey layer to be visible, while GreyHidden needs every one hidden. An item greyed
  // only in part meets neither, so one is not simply the opposite of the other.
  static bool GreyVisible(const UIUpgradeItem& item) {
    return std::all_of(item.greyLayers.begin(), item.greyLayers.end(),
                       [](engine::Node* layer) { return Visible(layer); });
  }
  static bool GreyHidden(const UIUpgradeItem& item) {
    return std::none_of(item.greyLayers.begin(), item.greyLayers.end(),
                        [](engine::Node* layer) { return Visible(layer); });
  }
};

TEST_F(MainMenuTest, CoinPurchaseTakesThePriceRaisesTheLevelAndSaves) {
  struct Case {
    const char* name;
    bool unit;
    const char* levelKey;
  };
  for (const Case& c :
       {Case{"Unit", true, "\"LevelNumberStartChar\": 2"}, Case{"Coin", false, "\"LevelUpgradeCoin\": 2"}}) {
    SCOPED_TRACE(c.name);
    BootMenu({});
    // 200 coins cover the first price of 80 and leave 120, which is exactly the next price.
    Record().Coins = 200;
    Reshow();
    UIUpgradeItem& item = c.unit ? Unit() : Coin();
    ASSERT_EQ(item.buyType, BuyType::Coin);
    EXPECT_EQ(item.priceText->text, "80");
    EXPECT_EQ(item.currentLevelText->text, "1");

    Buy(item);

    EXPECT_EQ(Record().Coins, 120);
    EXPECT_EQ(c.unit ? Record().LevelNumberStartChar : Record().LevelUpgradeCoin, 2);
    // Searches the stored text and not the live record, which proves that the purchase was saved
    // without a separate call.
    EXPECT_NE(StoredRecord().find(c.levelKey), std::string::npos) << StoredRecord();
    EXPECT_EQ(Param(LastEvent("upgrade_click"), "buy_type"), "Coin");
    EXPECT_EQ(Param(LastEvent("upgrade_click"), "upgrade_type"), c.name);
    // The click carries the level before the purchase, the success event the level after it.
    EXPECT_EQ(Param(LastEvent("upgrade_click"), "upgrade_level"), "1");
    EXPECT_EQ(Param(LastEvent("upgrade_click"), "placement"), "MainMenu");
    EXPECT_EQ(Param(LastEvent("coin_spent"), "buy_item"), c.name);
    const auto* success = LastEvent("upgrade_popup_claim_success");
    EXPECT_EQ(Param(success, "upgrade_type"), c.name);
    EXPECT_EQ(Param(success, "upgrade_level"), "2");
    EXPECT_EQ(Param(success, "buy_type"), "Coin");
    EXPECT_EQ(Param(success, "placement"), "MainMenu");
    // The widget shows the next offer at once: level 2, price 120, still affordable.
    EXPECT_EQ(item.currentLevelText->text, "2");
    EXPECT_EQ(item.priceText->text, "120");
    // The balance equals the new price here, and that is enough to keep the coin offer.
    EXPECT_EQ(item.buyType, BuyType::Coin);
    EXPECT_EQ(Menu().coinButton->coinNumber->text, "120");
  }
}

TEST_F(MainMenuTest, CoinLabelShowsTheBalanceOnEveryShow) {
  Record().Coins = 75;
  Record().AddCoinBonus(4);  // a level's last notice carried its bonus coins
  ASSERT_EQ(Menu().coinButton->coinNumber->text, "4");
  // The bonus notice left 4 on the label. Only a new show brings back the balance, since nothing
  // else has reported it.
  Reshow();
  EXPECT_EQ(Menu().coinButton->coinNumber->text, "75");
}

TEST_F(MainMenuTest, OfferEventNamesTheUpgradeLevelBuyTypeAndPlacement) {
  Record().Coins = 100;               // the coin income is affordable at 80, the crowd size is not after it
  Record().LevelNumberStartChar = 2;  // next price 120
  Reshow();
  std::vector<std::string> offers;
  // Goes through the events of the whole session, so offers from earlier shows come first and only
  // the last two belong to this visit.
  for (const auto& event : Events()) {
    if (event.name != "upgrade_popup_show") continue;
    offers.push_back(Param(&event, "upgrade_type") + "/" + Param(&event, "upgrade_level") + "/" +
                     Param(&event, "buy_type") + "/" + Param(&event, "placement"));
  }
  // Guards the index arithmetic below, which would wrap around on a shorter list.
  ASSERT_GE(offers.size(), 2u);
  // The coin income is refreshed first, then the crowd size.
  EXPECT_EQ(offers[offers.size() - 2], "Coin/1/Coin/MainMenu");
  // At level 2 the crowd size costs 120, more than the 100 coins held, so it is offered for a
  // video instead.
  EXPECT_EQ(offers.back(), "Unit/2/Ads/MainMenu");
}

TEST_F(MainMenuTest, CrowdSizePurchaseAddsTheMissingSoldiersAtOnce) {
  Record().Coins = 200;
  Reshow();
  ASSERT_LT(Manager().CountCurrentChars(), 5);  // the level was built with the shipped start crowd
  Buy(Unit());
  EXPECT_EQ(Manager().CountCurrentChars(), 5);  // the new level's Number
  // A crowd already at or above the new Number gets nobody.
  for (int i = 0; i < 5; ++i) Manager().CreateCharacter();
  Buy(Unit());
  EXPECT_EQ(Record().LevelNumberStartChar, 3);
  EXPECT_EQ(Manager().CountCurrentChars(), 10);
}

TEST_F(MainMenuTest, NotEnoughCoinsShowsTheNoticeAndSpendsNothing) {
  Record().Coins = 100;
  Reshow();
  ASSERT_EQ(Coin().buyType, BuyType::Coin);
  // Changed without a Reshow, so the widget still offers the coin purchase. The balance therefore
  // has to be checked again at the tap.
  Record().Coins = 30;  // spent elsewhere while the offer stood
  const int spentBefore = CountEvents("coin_spent");

  Buy(Coin());

  EXPECT_EQ(DialogMessage(), "Not enough coin!");
  EXPECT_EQ(Record().Coins, 30);
  EXPECT_EQ(Record().LevelUpgradeCoin, 1);
  EXPECT_EQ(CountEvents("coin_spent"), spentBefore);
  // The click is reported even though the purchase is refused.
  EXPECT_EQ(Param(LastEvent("upgrade_click"), "buy_type"), "Coin");
}

TEST_F(MainMenuTest, AdPurchaseBuysOnTheRewardAndLeavesTheOtherUnavailableUntilTheNextVisit) {
  Record().Coins = 50;  // both prices are 80
  Reshow();
  ASSERT_EQ(Unit().buyType, BuyType::Ads);
  ASSERT_EQ(Coin().buyType, BuyType::Ads);
  EXPECT_TRUE(Visible(Unit().adsBuyGO));
  EXPECT_FALSE(Visible(Unit().coinBuyGO));
  EXPECT_TRUE(GreyHidden(Unit()));

  Buy(Unit());
  EXPECT_EQ(Record().LevelNumberStartChar, 1) << "nothing before the video's reward";
  // Long enough for the video to play and give its reward.
  Simulate(2.0f);

  EXPECT_EQ(Record().LevelNumberStartChar, 2);
  EXPECT_EQ(Record().Coins, 50);
  // The missing soldiers are added for a video purchase just as for one with coins.
  EXPECT_EQ(Manager().CountCurrentChars(), 5);
  EXPECT_EQ(Param(LastEvent("upgrade_click"), "buy_type"), "Ads");
  EXPECT_EQ(Param(LastEvent("upgrade_popup_claim_success"), "buy_type"), "Ads");
  // The menu holds one counter for both widgets, which is why buying one with a video also closes
  // the other.
  EXPECT_EQ(Menu().countToUseAdsBuy, 0);

  // The one ad purchase of this visit is used: both now show as unavailable.
  for (UIUpgradeItem* item : {&Unit(), &Coin()}) {
    EXPECT_EQ(item->buyType, BuyType::Unavailable);
    EXPECT_FALSE(item->upgradeBtns.front()->interactable);
    EXPECT_TRUE(GreyVisible(*item));
    // An unavailable item shows its coin side under the grey layers, not the video side.
    EXPECT_TRUE(Visible(item->coinBuyGO));
    EXPECT_FALSE(Visible(item->adsBuyGO));
  }
  const int clicks = CountEvents("upgrade_click");
  // The button is not interactable, so the tap must not even be reported as a click.
  Buy(Coin());
  Simulate(2.0f);
  EXPECT_EQ(CountEvents("upgrade_click"), clicks);
  EXPECT_EQ(Record().LevelUpgradeCoin, 1);

  // A new visit gives the video purchase back, and with it the normal look.
  Reshow();
  EXPECT_EQ(Coin().buyType, BuyType::Ads);
  EXPECT_TRUE(Coin().upgradeBtns.front()->interactable);
  EXPECT_TRUE(GreyHidden(Coin()));
}

TEST_F(MainMenuTest, NoAdAvailableShowsTheNoticeAndBuysNothing) {
  BootMenu({.rewardedVideos = false});
  Record().Coins = 10;
  Reshow();
  ASSERT_EQ(Coin().buyType, BuyType::Ads);

  Buy(Coin());
  Simulate(2.0f);

  EXPECT_EQ(DialogMessage(), "No ads available, please try again later!");
  EXPECT_EQ(Record().LevelUpgradeCoin, 1);
  // The counter goes down on the reward, not on the tap, so the player can try again during the
  // same visit.
  EXPECT_EQ(Menu().countToUseAdsBuy, 1) << "a refused video uses up nothing";
  EXPECT_EQ(CountEvents("upgrade_popup_claim_success"), 0);
}

TEST_F(MainMenuTest, MaxedUpgradeShowsMaxWithItsLevelAndCannotBeBought) {
  Record().Coins = 500;
  Record().LevelUpgradeCoin = 3;  // the table's last row
  Reshow();

  EXPECT_EQ(Coin().priceText->text, "MAX");
  EXPECT_EQ(Coin().currentLevelText->text, "3");
  EXPECT_FALSE(Visible(Coin().coinIcon));
  // Only the coin icon is hidden; the group around the price stays, because it carries the word
  // MAX.
  EXPECT_TRUE(Visible(Coin().priceText->GetNode().GetParent()));
  for (engine::Button* button : Coin().upgradeBtns) EXPECT_FALSE(button->interactable);
  const int clicks = CountEvents("upgrade_click");
  Buy(Coin());
  EXPECT_EQ(CountEvents("upgrade_click"), clicks);
  EXPECT_EQ(Record().Coins, 500);
  EXPECT_EQ(Record().LevelUpgradeCoin, 3);
  EXPECT_EQ(Unit().buyType, BuyType::Coin) << "the other upgrade is not affected";
}

TEST_F(MainMenuTest, WithoutCanShowUpgradeUIBothUpgradesAreHiddenButRefreshed) {
  Record().CanShowUpgradeUI = false;
  Record().LevelUpgradeCoin = 2;
  Reshow();
  EXPECT_FALSE(Visible(&Unit().GetNode()));
  EXPECT_FALSE(Visible(&Coin().GetNode()));
  // The hidden widgets are still brought up to date: level 2 with the third row's price.
  EXPECT_EQ(Coin().currentLevelText->text, "2");
  EXPECT_EQ(Coin().priceText->text, "120");

  Record().CanShowUpgradeUI = true;
  Reshow();
  EXPECT_TRUE(Visible(&Unit().GetNode()));
  EXPECT_TRUE(Visible(&Coin().GetNode()));
}

TEST_F(MainMenuTest, LevelStripWidthFollowsTheGroupSizeAndIsRebuiltOnEveryShow) {
  struct Case {
    int groupSize;
    float width;
  };
  for (const Case& c : {Case{4, 440.0f}, Case{8, 880.0f}, Case{16, 1760.0f}}) {
    SCOPED_TRACE(c.groupSize);
    auto* maps = DUroreduvi::Config::ConfigManagerBase::Instance(*world)->GetConfig<game::MapsCollection>();
    for (size_t i = 0; i < maps->records.size(); ++i) {
      // Integer division cuts the table into runs of equal length. With a size of 4, rows 0 to 3
      // get group 1 and rows 4 to 7 group 2.
      maps->records[i].GroupID = game::MapsCollection::GroupIDForNumber(static_cast<int>(i) / c.groupSize + 1);
    }
    // The second visit is the one that matters: markers left over from the first would add to the
    // child count.
    for (int visit = 0; visit < 2; ++visit) {
      Reshow();
      // Each level takes 110 units: 4 * 110 = 440, 8 * 110 = 880, 16 * 110 = 1760.
      EXPECT_FLOAT_EQ(Menu().levelsProgressGroupContent->GetSize().x, c.width);
      EXPECT_EQ(Menu().LevelMarkers().size(), static_cast<size_t>(c.groupSize));
      EXPECT_EQ(Menu().levelsProgressGroupContent->GetNode().GetChildCount(), static_cast<size_t>(c.groupSize) + 1)
          << "last visit's markers are gone (the track stays)";
    }
  }
}

TEST_F(MainMenuTest, LevelMarkersShowThePlayersNumbersAndTheCurrentLevelLarger) {
  // Groups of four; level 6 of the group 5..8 (8 a bonus level), played
  // after nine finished levels.
  auto* maps = DUroreduvi::Config::ConfigManagerBase::Instance(*world)->GetConfig<game::MapsCollection>();
  ASSERT_GE(maps->records.size(), 8u);
  for (size_t i = 0; i < maps->records.size(); ++i) {
    maps->records[i].GroupID = game::MapsCollection::GroupIDForNumber(static_cast<int>(i) / 4 + 1);
    // Row 7 is level 8, the last of the second group.
    maps->records[i].LevelType = i == 7 ? "Bonus" : "Normal";
  }
  Record().LevelMap = 6;
  Record().LevelAttempt.Attempt = 9;
  Reshow();
  const auto& markers = Menu().LevelMarkers();
  ASSERT_EQ(markers.size(), 4u);
  std::vector<std::string> numbers;
  for (const auto* marker : markers) numbers.push_back(marker->txtnumprogress->text);
  // The current level takes the number after the nine finished ones, so level 6 shows 10. Its
  // neighbours count from there: level 5 shows 9, levels 7 and 8 show 11 and 12, whatever their
  // places in the table.
  EXPECT_EQ(numbers, (std::vector<std::string>{"9", "10", "11", "12"}));
  EXPECT_EQ(Menu().txtLevel->text, "Level 10");

  EXPECT_EQ(markers[0]->colorBg->color, markers[0]->colorpassed);
  // The current level already has the colour of a passed one; it is told apart by its size.
  EXPECT_EQ(markers[1]->colorBg->color, markers[1]->colorpassed);
  EXPECT_EQ(markers[2]->colorBg->color, markers[2]->colornormal);
  const auto size = [](const game::UILevelProgressGroup* marker) {
    return marker->colorBg->GetNode().GetComponent<engine::RectTransform>()->GetSize();
  };
  EXPECT_EQ(size(markers[1]), glm::vec2(markers[1]->widthCurrentLevelBG, markers[1]->heightCurrentLevelBG));
  EXPECT_LT(size(markers[0]).x, markers[0]->widthCurrentLevelBG);
  // The bonus level's marker comes from its own template.
  EXPECT_NE(markers[3]->colornormal, markers[2]->colornormal);
}

TEST_F(MainMenuTest, RatingOfferHappensOnceAtLevelFour) {
  struct Case {
    bool fakeRating;
  };
  for (const Case& c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.fakeRating);
    BootMenu({});
    // The flag must be set before the menu is shown at level four, because that visit chooses
    // between the game's own rating screen and the store's review.
    telemetry.host->remoteConfig->SetDefaults({{"show_fake_rating", c.fakeRating ? "true" : "false"}});
    Record().LevelMap = 3;
    Reshow();
    Simulate(1.0f);
    EXPECT_FALSE(Record().sessionData.IsRatingDone);
    EXPECT_FALSE(IsShowed(GUI::GUI_UIRatingHandler));

    Record().LevelMap = 4;
    // The second visit checks that the offer is not repeated once the record marks it as done.
    for (int visit = 0; visit < 2; ++visit) {
      Reshow();
      Simulate(1.0f);
    }
    EXPECT_TRUE(Record().sessionData.IsRatingDone);
    // Exactly one of the two ways is taken: the rating screen with the flag on, the logged review
    // request with it off.
    EXPECT_EQ(IsShowed(GUI::GUI_UIRatingHandler), c.fakeRating);
    EXPECT_EQ(ReviewRequests(), c.fakeRating ? 0 : 1) << "the store's review, asked once";
  }
}

TEST_F(MainMenuTest, SettingsAndInventoryButtonsOpenTheirScreens) {
  Click(Menu().btnSetting);
  EXPECT_TRUE(IsShowed(GUI::GUI_UISettingHandler));
  auto* settings = Screen<game::UISetting>(GUI::GUI_UISettingHandler);
  ASSERT_NE(settings, nullptr);
  EXPECT_FALSE(settings->isPauseGame) << "the menu is not a paused game";
  EXPECT_TRUE(settings->onClosePopup);
  EXPECT_EQ(Manager().CurrentState(), "MainMenu");
  // Hidden before the next tap, so that the settings screen is not in the way of the inventory
  // button.
  gui->HideGUI(GUI::GUI_UISettingHandler);
  Simulate(0.5f);

  Click(Menu().btnInventory);
  EXPECT_TRUE(IsShowed(GUI::GUI_UIInventoryHandler));
  EXPECT_EQ(Manager().CurrentState(), "MainMenu");
}

TEST_F(MainMenuTest, TapToPlayStartsTheLevelAndHidesTheMenu) {
  Click(Menu().tapToPlay);
  // Gives the menu time to finish hiding before its state is checked.
  Simulate(0.5f);
  EXPECT_EQ(Manager().CurrentState(), "Playing");
  EXPECT_FALSE(IsShowed(GUI::GUI_UIMainMenuHandler));
}

}  // namespace
