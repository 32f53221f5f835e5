/*
 * Checks the offer of a bonus level by clicking its two buttons in a running game. Open swaps the
 * menu for the popup, then a test clicks, lets time pass and reads which screens are up, the
 * player record and the saved text. Playing needs a rewarded video and keeps the level, while
 * skipping moves the record on and rebuilds the menu with a new crowd.
 */
#include "game/core/QB_GameConstants.h"
#include "game/ui/screens/RewardedGuard.h"
#include "game/ui/screens/UIBonusLevel.h"
#include "game/ui/screens/UIDialog.h"
#include "tests/game/ui/screens/ScreenFixture.h"

#include <stdexcept>
#include <string>

namespace {

namespace GUI = DUroreduvi::GUI;
using game::UIBonusLevel;

class BonusLevelTest : public screentest::ScreenFixture {
 protected:
  // The offer over the built level, with the menu put away behind it.
  UIBonusLevel& Open() {
    // The menu is put away first, so seeing it later proves that a button of the popup brought it
    // back.
    gui->HideGUI(GUI::GUI_UIMainMenuHandler);
    gui->ShowGUI(GUI::GUI_UIBonusLevelHandler);
    Steps(1);
    UIBonusLevel* screen = Screen<UIBonusLevel>(GUI::GUI_UIBonusLevelHandler);
    // gtest reports a throw as this test's failure, where a null would crash the run.
    if (screen == nullptr) throw std::runtime_error("the BonusLevel popup was not built");
    EXPECT_TRUE(IsShowed(GUI::GUI_UIBonusLevelHandler));
    EXPECT_FALSE(IsShowed(GUI::GUI_UIMainMenuHandler));
    return *screen;
  }
};

TEST_F(BonusLevelTest, PlayShowsTheVideoAndItsRewardOpensTheMenu) {
  ASSERT_TRUE(Ads().IsRewardVideoAvailable());
  UIBonusLevel& screen = Open();
  const int level = Record().LevelMap;
  Click(screen.playButton);
  Simulate(0.5f);
  // Nothing before the video has been watched.
  EXPECT_TRUE(IsShowed(GUI::GUI_UIBonusLevelHandler));
  EXPECT_FALSE(IsShowed(GUI::GUI_UIMainMenuHandler));
  // Half a second was still inside the video; this makes two seconds, by when the reward must have
  // arrived.
  Simulate(1.5f);
  EXPECT_FALSE(IsShowed(GUI::GUI_UIBonusLevelHandler));
  EXPECT_TRUE(IsShowed(GUI::GUI_UIMainMenuHandler));
  EXPECT_EQ(Record().LevelMap, level);  // the bonus level is the one played
}

TEST_F(BonusLevelTest, PlayWithoutAVideoShowsTheNoticeAndKeepsTheOffer) {
  // This has to come before Open, so that the popup opens in the game that has no videos.
  Boot({.rewardedVideos = false});
  ASSERT_FALSE(Ads().IsRewardVideoAvailable());
  UIBonusLevel& screen = Open();
  Click(screen.playButton);
  Simulate(2.0f);
  EXPECT_TRUE(IsShowed(GUI::GUI_UIDialogHandler));
  EXPECT_TRUE(IsShowed(GUI::GUI_UIBonusLevelHandler));
  EXPECT_FALSE(IsShowed(GUI::GUI_UIMainMenuHandler));
  auto* notice = Screen<game::UIDialog>(GUI::GUI_UIDialogHandler);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->sContent, game::kNoAdsMessage);
}

TEST_F(BonusLevelTest, SkipAdvancesAndSavesTheLevelAndBuildsItOnTheMenu) {
  UIBonusLevel& screen = Open();
  const int level = Record().LevelMap;
  const int realLevel = Record().RealLevelMap;
  Click(screen.skipButton);
  Steps(2);
  EXPECT_FALSE(IsShowed(GUI::GUI_UIBonusLevelHandler));
  // LevelMap need only differ, while RealLevelMap must grow by exactly one.
  EXPECT_NE(Record().LevelMap, level);
  EXPECT_EQ(Record().RealLevelMap, realLevel + 1);
  // Reading the store directly shows that the skip wrote the record out and did not just change it
  // in memory.
  const std::string saved = world->GetStore().GetString("MarchFireUserData");
  EXPECT_NE(saved.find("\"RealLevelMap\": " + std::to_string(realLevel + 1)), std::string::npos) << saved;
  EXPECT_EQ(Manager().CurrentState(), game::QB_GameConstants::MAINMENU);
  EXPECT_TRUE(IsShowed(GUI::GUI_UIMainMenuHandler));
  EXPECT_FALSE(Manager().Soldiers().empty());  // the next level's crowd stands at its start
}

}  // namespace
