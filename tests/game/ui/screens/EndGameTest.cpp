/*
 * Plays the end screen from the result panel through Continue to the claim panel, and checks what
 * is paid, saved, reported and opened. A test shows the screen with a leave callback, a win flag
 * and a reward, clicks its buttons and lets simulated time pass for videos, coin flights and
 * delayed popups. Results are read from the live user record, from the saved text in the store and
 * from the analytics events. Most of the rules concern things that may happen once: the level
 * advance, the payment, the extra progression step and the purchase by ad.
 */
#include "game/ui/screens/UIEndGame.h"

#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/tables/GunConfigCollection.h"
#include "game/level/QB_LevelController.h"
#include "game/level/QB_LevelManager.h"
#include "game/ui/screens/EndGameRoulette.h"
#include "game/ui/screens/RewardedGuard.h"
#include "game/ui/screens/UIUpgradeItem.h"
#include "tests/game/ui/RecordingScreen.h"
#include "tests/game/ui/screens/ScreenFixture.h"

#include <any>
#include <functional>
#include <string>
#include <vector>

namespace {

using screentest::GUI::GUI_UIDialogHandler;
using screentest::GUI::GUI_UIEndGameHandler;
using screentest::GUI::GUI_UIProgressionCompleteHandler;
using screentest::GUI::GUIHandlerBase;

class EndGameTest : public screentest::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    Prepare();
  }

  // Starts a table case from a newly booted game, so that coins, levels and event counts from the
  // case before do not leak in. Prepare has to follow Boot, because it registers its handlers on
  // the current GUI manager.
  void Reboot(const screentest::ScreenSetup& setup) {
    Boot(setup);
    Prepare();
  }

  // The popups this screen opens are recorded instead of drawn, so their
  // parameters can be read.
  void Prepare() {
    gui->AddHandler<GUIHandlerBase>(GUI_UIDialogHandler, guitest::RecordingScreenPrefab(60));
    gui->AddHandler<GUIHandlerBase>(GUI_UIProgressionCompleteHandler, guitest::RecordingScreenPrefab(50));
    // The end screen is registered only when the boot has not already done so, while the two
    // popups get their recording versions in either case.
    if (gui->GetHandlerBase(GUI_UIEndGameHandler) == nullptr) {
      gui->AddHandler<GUIHandlerBase>(GUI_UIEndGameHandler, engine::Prefab("UIEndGame", &game::UIEndGame::Build));
    }
    // Starting from zero makes a test's final coin count equal to what was paid.
    Record().Coins = 0;
    leaves = 0;
  }

  // The screen as the level end opens it; leaving hides it as the game does.
  game::UIEndGame& ShowEnd(bool win, float reward) {
    // The callback counts as well as hides, so a test can tell a screen that left once from one
    // that left twice.
    std::function<void()> leave = [this] {
      ++leaves;
      gui->HideGUI(GUI_UIEndGameHandler);
    };
    // The callback is passed as a std::function variable and not as a lambda, since the parameters
    // are stored by exact type.
    EXPECT_TRUE(gui->ShowGUI(GUI_UIEndGameHandler, screentest::GUI::GUIParams{leave, win, reward}));
    Steps(1);
    game::UIEndGame* screen = Screen<game::UIEndGame>(GUI_UIEndGameHandler);
    EXPECT_NE(screen, nullptr);
    return *screen;
  }

  // Continue on the result panel, then let the claim panel settle a frame.
  void Continue(game::UIEndGame& screen) {
    Click(screen.continueButton);
    Steps(1);
  }

  // Authored zones that read one multiplier wherever the needle is.
  static void OneZone(game::UIEndGame& screen, float multiplier) {
    screen.roulette->bonusAngles = {-400.0f};
    screen.roulette->bonusMultipliers = {multiplier};
  }

  guitest::RecordingScreen* Popup(int id) { return Screen<guitest::RecordingScreen>(id); }
  // Returns the raw text in the store, which shows what would survive a restart; Record() shows
  // the values in memory.
  std::string Saved() { return world->GetStore().GetString(game::UserData::kStoreKey); }
  std::string Param(const platform::AnalyticsEvent& event, const std::string& name) {
    for (const auto& parameter : event.parameters) {
      if (parameter.name == name) {
        if (const auto* text = std::get_if<std::string>(&parameter.value)) return *text;
      }
    }
    return "<none>";
  }

  int leaves = 0;
};

// One roulette result for a reward of 25. The coins are the product with its fraction dropped: 25
// times 1.5 is 37.5, which shows as "+37" and pays 37.
struct AdClaimCase {
  float multiplier;
  const char* multiplierLabel;
  const char* additionalLabel;
  int coins;
};

TEST_F(EndGameTest, TheAdClaimShowsTheMultipliedRewardAndPaysItOnceAfterTheFlight) {
  const std::vector<AdClaimCase> cases = {
      {2.0f, "x2", "+50", 50},
      {1.0f, "x1", "+25", 25},
      {1.5f, "x1.5", "+37", 37},
  };
  for (const AdClaimCase& c : cases) {
    Reboot({});
    SCOPED_TRACE(c.multiplierLabel);
    game::UIEndGame& screen = ShowEnd(true, 25.0f);
    Continue(screen);
    ASSERT_TRUE(screen.claimRewardPanel->IsActiveInHierarchy());
    // The zones are replaced after Continue, and the step that follows lets the roulette labels
    // pick up the new multiplier.
    OneZone(screen, c.multiplier);
    Steps(1);
    EXPECT_EQ(screen.multiplierTxt->text, c.multiplierLabel);
    EXPECT_EQ(screen.additionalCoinTxt->text, c.additionalLabel);

    Click(screen.adsButton);
    Simulate(1.5f);  // the video
    EXPECT_FALSE(screen.roulette->IsRolling());
    EXPECT_FALSE(screen.adsButton->interactable);
    EXPECT_EQ(Record().Coins, 0);  // paid when the coins land
    EXPECT_EQ(screen.PaidCoins(), 0);
    // Enough time for the coins to land, which is when the record, the store and the leave
    // callback change together.
    Simulate(2.5f);
    EXPECT_EQ(Record().Coins, c.coins);
    EXPECT_EQ(screen.PaidCoins(), c.coins);
    EXPECT_EQ(leaves, 1);
    EXPECT_NE(Saved().find("\"Coins\": " + std::to_string(c.coins)), std::string::npos) << Saved();
    ASSERT_NE(LastEvent("roulette_claim_success"), nullptr);
    EXPECT_EQ(Param(*LastEvent("roulette_claim_success"), "coin_earned"), std::to_string(c.coins));
    EXPECT_EQ(Param(*LastEvent("coin_earned"), "placement"), "EndGame");
    EXPECT_EQ(CountEvents("roulette_claim"), 1);
  }
}

TEST_F(EndGameTest, AfterTheStopTheAdsButtonStaysDisabled) {
  game::UIEndGame& screen = ShowEnd(true, 25.0f);
  Continue(screen);
  Click(screen.adsButton);
  Simulate(1.5f);
  ASSERT_FALSE(screen.adsButton->interactable);
  EXPECT_TRUE(screen.adsDisableImage->IsActiveInHierarchy());
  // Rechecks over 30 steps, so that a per-frame update that enabled the button again would be
  // caught.
  for (int i = 0; i < 3; ++i) {
    Steps(10);
    EXPECT_FALSE(screen.adsButton->interactable);
  }
}

TEST_F(EndGameTest, TheNormalClaimPaysTheWholePartSavesItAndLeaves) {
  game::UIEndGame& screen = ShowEnd(true, 25.7f);
  Continue(screen);
  // Taken after Continue, because that save already changes the stored text. Compared with an
  // earlier copy, the check below could pass without the claim having saved.
  const std::string afterContinue = Saved();  // the level advance saves
  Click(screen.BtnOnClaimRewards);
  EXPECT_FALSE(screen.BtnOnClaimRewards->interactable);
  EXPECT_FALSE(screen.adsButton->interactable);
  // The reward was 25.7 and only its whole part is paid, so 25 coins are expected.
  Simulate(2.5f);
  EXPECT_EQ(Record().Coins, 25);
  EXPECT_EQ(screen.PaidCoins(), 25) << "what a run's summary reports";
  EXPECT_EQ(leaves, 1);
  EXPECT_NE(Saved(), afterContinue) << "the paid coins reach the store at once";
  EXPECT_NE(Saved().find("\"Coins\": 25"), std::string::npos) << Saved();
  EXPECT_EQ(Param(*LastEvent("coin_earned"), "placement"), "EndGame");
}

TEST_F(EndGameTest, NoRewardIsPaidTwice) {
  // The normal claim while the video plays: the video's reward pays nothing more.
  game::UIEndGame& screen = ShowEnd(true, 25.0f);
  Continue(screen);
  OneZone(screen, 2.0f);
  Click(screen.adsButton);
  // The normal claim comes while the video is still running. The ad alone would pay 50 and both
  // together 75, so 25 shows that the first completed claim wins.
  Click(screen.BtnOnClaimRewards);
  Simulate(5.0f);
  EXPECT_EQ(Record().Coins, 25);
  EXPECT_EQ(leaves, 1);
  EXPECT_EQ(CountEvents("roulette_claim_success"), 0);

  // The ad claim pressed twice: one payment.
  Reboot({});
  game::UIEndGame& again = ShowEnd(true, 25.0f);
  Continue(again);
  OneZone(again, 2.0f);
  Click(again.adsButton);
  // Two payments would give 100 coins; 50 means that the second press was ignored.
  Click(again.adsButton);
  Simulate(5.0f);
  EXPECT_EQ(Record().Coins, 50);
  EXPECT_EQ(leaves, 1);
  EXPECT_EQ(CountEvents("roulette_claim_success"), 1);
  EXPECT_EQ(CountEvents("coin_earned"), 1);
}

// The last two numbers are expected results: how far RealLevelMap moves, and how often the screen
// has left by the end of Continue. A won level has not left yet, because its claim panel is still
// open.
struct ContinueCase {
  const char* name;
  bool win;
  bool bonus;
  int advance;
  int leaves;
};

TEST_F(EndGameTest, ContinueAdvancesAWonLevelOnceALostNormalLevelNeverAndABonusLevelAlways) {
  const std::vector<ContinueCase> cases = {
      {"won normal", true, false, 1, 0},
      {"lost normal", false, false, 0, 1},
      {"won bonus", true, true, 1, 0},
      {"lost bonus", false, true, 1, 1},
  };
  for (const ContinueCase& c : cases) {
    Reboot({});
    SCOPED_TRACE(c.name);
    game::QB_LevelManager* levels = game::QB_LevelManager::Instance(*world);
    ASSERT_NE(levels->currentMap, nullptr);
    // The type is written straight into the current map, so the case does not depend on which
    // level the boot has loaded.
    levels->currentMap->masterData.LevelType = c.bonus ? "Bonus" : "Normal";
    const int realLevel = Record().RealLevelMap;
    game::UIEndGame& screen = ShowEnd(c.win, 30.0f);
    Continue(screen);
    // Called directly and not by a click, so the guard against a second advance is tested whatever
    // state the button is in.
    screen.OnContinue();  // a second continue never advances again
    EXPECT_EQ(Record().RealLevelMap, realLevel + c.advance);
    EXPECT_EQ(leaves, c.leaves);
    // Reads the panel's own flag. A lost level hides the whole screen, so a check through the
    // hierarchy would be false there even if the panel had been opened.
    EXPECT_EQ(screen.claimRewardPanel->IsActiveSelf(), c.win);
    // Continue by itself pays nothing; the coins wait for a claim.
    EXPECT_EQ(Record().Coins, 0);
  }
}

// A point at which the application quits, with the level advance and the coins that must have been
// kept by then. The reward is 30.6, so a win keeps 30.
struct QuitCase {
  const char* name;
  bool win;
  int presses;  // 0: the result panel, 1: continued to the claim panel, 2: the claim's coins in flight
  int advance;
  int coins;
};

TEST_F(EndGameTest, ClosingTheGameOnTheEndScreenKeepsTheLevelAndItsCoins) {
  const std::vector<QuitCase> cases = {
      {"won, closed on the result panel", true, 0, 1, 30},
      {"won, closed on the claim panel", true, 1, 1, 30},
      {"won, closed while the coins fly", true, 2, 1, 30},
      {"lost, closed on the result panel", false, 0, 0, 0},
  };
  for (const QuitCase& c : cases) {
    Reboot({});
    SCOPED_TRACE(c.name);
    const int realLevel = Record().RealLevelMap;
    game::UIEndGame& screen = ShowEnd(c.win, 30.6f);
    if (c.presses >= 1) Continue(screen);
    // Builds on the step above: a case with two presses has continued first and then claims. The
    // single step leaves the coins still in flight when the quit is raised.
    if (c.presses >= 2) {
      Click(screen.BtnOnClaimRewards);
      Steps(1);
    }
    // The quit has to settle whatever is still open. On the result panel that is both the advance
    // and the coins; after Continue the level has already advanced and must not move again.
    world->RaiseApplicationQuit();
    Simulate(2.5f);  // a flight that lands after the close pays nothing more
    EXPECT_EQ(Record().RealLevelMap, realLevel + c.advance);
    EXPECT_EQ(Record().Coins, c.coins);
    EXPECT_NE(Saved().find("\"Coins\": " + std::to_string(c.coins)), std::string::npos) << Saved();
    EXPECT_NE(Saved().find("\"RealLevelMap\": " + std::to_string(realLevel + c.advance)), std::string::npos) << Saved();
  }

  // Closed after the claim has paid and the screen has gone: nothing more.
  Reboot({});
  const int realLevel = Record().RealLevelMap;
  game::UIEndGame& screen = ShowEnd(true, 30.0f);
  Continue(screen);
  Click(screen.BtnOnClaimRewards);
  Simulate(2.5f);
  // Makes sure that the claim has really finished. A quit that settled again would give 60 coins
  // and a second level.
  ASSERT_EQ(leaves, 1);
  world->RaiseApplicationQuit();
  Steps(1);
  EXPECT_EQ(Record().Coins, 30);
  EXPECT_EQ(Record().RealLevelMap, realLevel + 1);
}

// The reward is displayed as "+12" but not credited, and the roulette is never reported as shown.
TEST_F(EndGameTest, ALostLevelShowsTheRewardOnlyAndReportsTheFailure) {
  game::UIEndGame& screen = ShowEnd(false, 12.0f);
  EXPECT_TRUE(screen.loseBanner->IsActiveInHierarchy());
  EXPECT_FALSE(screen.winBanner->IsActiveInHierarchy());
  EXPECT_EQ(screen.earnedCoinTxt->text, "+12");
  EXPECT_EQ(CountEvents("game_fail"), 1);
  EXPECT_EQ(CountEvents("roulette_show"), 0);
  Continue(screen);
  Simulate(1.0f);
  EXPECT_EQ(Record().Coins, 0);
}

// A win adds 20%, so the fifth fills the bar. The record then moves on to the next item and
// returns to 0 percent, while the board still shows 100% for the item just finished.
TEST_F(EndGameTest, FiveWonLevelsFillTheBarAndOpenTheRewardPopupLater) {
  const std::vector<std::string> labels = {"20%", "40%", "60%", "80%", "100%"};
  for (size_t i = 0; i < labels.size(); ++i) {
    SCOPED_TRACE(labels[i]);
    game::UIEndGame& screen = ShowEnd(true, 10.0f);
    Continue(screen);
    EXPECT_TRUE(screen.progressionBoard->IsActiveInHierarchy());
    EXPECT_EQ(screen.progressionItemName->text, "Rifle");
    EXPECT_EQ(screen.progressionPercentText->text, labels[i]);
    if (i + 1 < labels.size()) {
      Simulate(1.2f);
      // After 1.2 seconds the fill has reached its target: the second win, at index 1, gives 0.4.
      EXPECT_NEAR(screen.progressionIcon->fillAmount, 0.2f * static_cast<float>(i + 1), 1e-5f);
      EXPECT_FALSE(IsShowed(GUI_UIProgressionCompleteHandler));
      Click(screen.BtnOnClaimRewards);
      // The claim has to finish and hide the screen before the loop can show it for the next win.
      Simulate(2.5f);
      continue;
    }
    EXPECT_EQ(Record().currentProgressionIndex, 1);
    EXPECT_EQ(Record().currentProgressionPercent, 0.0f);
    EXPECT_TRUE(Record().IsInventoryItemDoneProgression("G01"));
    EXPECT_NE(Saved().find("\"currentProgressionIndex\": 1"), std::string::npos);
    EXPECT_FALSE(screen.BtnIncreaseUnlockProgress->GetNode().IsActiveSelf());
    // Brackets the popup's delay: still closed after 1.4 seconds, open by 1.6.
    Simulate(1.4f);
    EXPECT_FALSE(IsShowed(GUI_UIProgressionCompleteHandler));
    Simulate(0.2f);
    ASSERT_TRUE(IsShowed(GUI_UIProgressionCompleteHandler));
    guitest::RecordingScreen* popup = Popup(GUI_UIProgressionCompleteHandler);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->shows.size(), 1u);
    ASSERT_EQ(popup->shows[0].size(), 1u);
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so the
    // assertion below can report it.
    const auto* row = std::any_cast<const game::GunConfig*>(&popup->shows[0][0]);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ((*row)->ID, "G01");
  }
  // The next weapon is on the board from the next win.
  Click(Screen<game::UIEndGame>(GUI_UIEndGameHandler)->BtnOnClaimRewards);
  Simulate(2.5f);
  game::UIEndGame& screen = ShowEnd(true, 10.0f);
  Continue(screen);
  EXPECT_EQ(screen.progressionItemName->text, "Shuriken");
  EXPECT_EQ(screen.progressionPercentText->text, "20%");
}

// The win gives 20% and one ad another 20%, so two quick clicks must end at 40% and not 60%. The
// next win then reaches 60%, where a second grant would make it 80%.
TEST_F(EndGameTest, TheExtraProgressionAdAddsAStepOncePerScreenObject) {
  game::UIEndGame& screen = ShowEnd(true, 10.0f);
  Continue(screen);
  Click(screen.BtnIncreaseUnlockProgress);
  Click(screen.BtnIncreaseUnlockProgress);
  Simulate(3.0f);
  EXPECT_EQ(screen.progressionPercentText->text, "40%");
  EXPECT_NEAR(Record().currentProgressionPercent, 0.4f, 1e-6f);
  EXPECT_TRUE(screen.isCheckClick);
  EXPECT_FALSE(screen.BtnIncreaseUnlockProgress->GetNode().IsActiveSelf());
  EXPECT_NE(Saved().find("\"currentProgressionPercent\": 0.4"), std::string::npos) << Saved();

  // The same screen object on the next win: no second grant.
  Click(screen.BtnOnClaimRewards);
  Simulate(2.5f);
  game::UIEndGame& next = ShowEnd(true, 10.0f);
  // The rest of the test depends on this: the manager shows the same object again, so the
  // isCheckClick flag set earlier is still on it.
  ASSERT_EQ(&next, &screen);
  Continue(next);
  EXPECT_FALSE(next.BtnIncreaseUnlockProgress->GetNode().IsActiveSelf());
  // The button's node is inactive by now, so the method is called directly to test its own guard.
  next.IncreaseUnlockProgress();
  Simulate(3.0f);
  EXPECT_EQ(next.progressionPercentText->text, "60%");
  EXPECT_NEAR(Record().currentProgressionPercent, 0.6f, 1e-6f);
}

TEST_F(EndGameTest, WithoutAVideoBothAdButtonsOpenTheNoticeAndNothingChanges) {
  Reboot({.rewardedVideos = false});
  game::UIEndGame& screen = ShowEnd(true, 25.0f);
  Continue(screen);
  // Read after Continue, which has already added the win's own step, so that any later change
  // could come only from the ad button.
  const float percent = Record().currentProgressionPercent;
  Click(screen.adsButton);
  Simulate(2.0f);
  guitest::RecordingScreen* dialog = Popup(GUI_UIDialogHandler);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->shows.size(), 1u);
  ASSERT_EQ(dialog->shows[0].size(), 5u);
  EXPECT_EQ(std::any_cast<game::DialogType>(dialog->shows[0][0]), game::DialogType::OK);
  EXPECT_EQ(std::any_cast<std::string>(dialog->shows[0][1]), "Notice");
  EXPECT_EQ(std::any_cast<std::string>(dialog->shows[0][2]), game::kNoAdsMessage);
  EXPECT_TRUE(screen.roulette->IsRolling());
  EXPECT_TRUE(screen.adsButton->interactable);
  EXPECT_TRUE(screen.BtnOnClaimRewards->interactable);
  EXPECT_EQ(Record().Coins, 0);
  EXPECT_EQ(leaves, 0);

  // The notice is closed before the other ad button is tried. The popup object stays the same, so
  // its record grows from one show to two.
  gui->HideGUI(GUI_UIDialogHandler);
  Simulate(0.5f);
  Click(screen.BtnIncreaseUnlockProgress);
  Simulate(2.0f);
  EXPECT_EQ(dialog->shows.size(), 2u);
  EXPECT_EQ(Record().currentProgressionPercent, percent);
  // The flag stays clear and the button stays visible, so a failed ad does not use up the one
  // grant.
  EXPECT_FALSE(screen.isCheckClick);
  EXPECT_TRUE(screen.BtnIncreaseUnlockProgress->GetNode().IsActiveSelf());
}

// A state before the purchase and the result expected after it. With 500 coins the price of 150
// leaves 350; with 10 coins the upgrade goes through an ad and the 10 stay; at level 16 the card
// reads MAX and nothing changes.
struct UpgradeCase {
  const char* name;
  int coins;
  int damageLevel;
  const char* price;  // on the damage card
  int newDamageLevel;
  int coinsAfter;
  const char* buyType;  // in the success event; empty for none
};

TEST_F(EndGameTest, DamageUpgradeByCoinByAdAndAtMax) {
  const std::vector<UpgradeCase> cases = {
      {"coin", 500, 1, "150", 2, 350, "Coin"},
      {"ad", 10, 1, "150", 2, 10, "Ads"},
      {"max", 500, 16, "MAX", 16, 500, ""},
  };
  for (const UpgradeCase& c : cases) {
    Reboot({});
    SCOPED_TRACE(c.name);
    // Coins and level are set before the screen opens, so the card is first drawn from them.
    Record().Coins = c.coins;
    Record().LevelAddDamage = c.damageLevel;
    game::UIEndGame& screen = ShowEnd(true, 10.0f);
    Continue(screen);
    EXPECT_EQ(screen.dmgUpgradeItem->priceText->text, c.price);
    ASSERT_FALSE(screen.dmgUpgradeItem->upgradeBtns.empty());
    Click(screen.dmgUpgradeItem->upgradeBtns.front());
    Simulate(2.0f);
    EXPECT_EQ(Record().LevelAddDamage, c.newDamageLevel);
    EXPECT_EQ(Record().Coins, c.coinsAfter);
    // At the maximum there is no success event to inspect, so the case ends before the lookup
    // below.
    if (std::string(c.buyType).empty()) {
      EXPECT_EQ(CountEvents("upgrade_popup_claim_success"), 0);
      continue;
    }
    const platform::AnalyticsEvent* success = LastEvent("upgrade_popup_claim_success");
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(Param(*success, "upgrade_type"), "Damage");
    EXPECT_EQ(Param(*success, "upgrade_level"), "2");
    EXPECT_EQ(Param(*success, "buy_type"), c.buyType);
    EXPECT_EQ(Param(*success, "placement"), "EndGame");
    EXPECT_NE(Saved().find("\"LevelAddDamage\": 2"), std::string::npos);
    EXPECT_EQ(screen.dmgUpgradeItem->currentLevelText->text, "2");
  }
}

// The screen allows one purchase by ad across its cards. Spending it on damage takes
// countToUseAdsBuy to 0, and the speed card turns from Ads to Unavailable although the 10 coins
// have not changed.
TEST_F(EndGameTest, AfterTheOneAdPurchaseAnUnaffordableUpgradeIsUnavailable) {
  Record().Coins = 10;
  game::UIEndGame& screen = ShowEnd(true, 10.0f);
  Continue(screen);
  EXPECT_EQ(screen.speedUpgradeItem->buyType, game::BuyType::Ads);
  Click(screen.dmgUpgradeItem->upgradeBtns.front());
  Simulate(2.0f);
  ASSERT_EQ(Record().LevelAddDamage, 2);
  EXPECT_EQ(screen.countToUseAdsBuy, 0);
  EXPECT_EQ(screen.speedUpgradeItem->buyType, game::BuyType::Unavailable);
  EXPECT_FALSE(screen.speedUpgradeItem->upgradeBtns.front()->interactable);
  // Clicking the disabled button must have no effect, so the rate of fire stays at level 1.
  Click(screen.speedUpgradeItem->upgradeBtns.front());
  Simulate(2.0f);
  EXPECT_EQ(Record().LevelRateOfFire, 1);
}

}  // namespace
