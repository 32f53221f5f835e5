/*
 * Tests the way from the opening menu into play, and the guard around rewarded videos, directly on
 * the shared fixture. The guard tests pass ShowRewardedOrNotice a callback that counts rewards,
 * once with a video ready and once with a network that never fills one.
 */
#include "game/core/QB_GameConstants.h"
#include "game/ui/screens/RewardedGuard.h"
#include "game/ui/screens/UIDialog.h"
#include "game/ui/screens/UIMainMenu.h"
#include "tests/game/ui/screens/ScreenFixture.h"

namespace {

using screentest::GUI::GUI_UIMainMenuHandler;
using screentest::ScreenFixture;

TEST_F(ScreenFixture, TheGameOpensOnTheMenuAndATapOnItStartsPlay) {
  ASSERT_TRUE(IsShowed(GUI_UIMainMenuHandler));
  EXPECT_EQ(Manager().CurrentState(), game::QB_GameConstants::MAINMENU);
  auto* menu = Screen<game::UIMainMenu>(GUI_UIMainMenuHandler);
  ASSERT_NE(menu, nullptr);
  Click(menu->tapToPlay);
  Steps(2);
  EXPECT_EQ(Manager().CurrentState(), game::QB_GameConstants::PLAYING);
  EXPECT_FALSE(IsShowed(GUI_UIMainMenuHandler));
}

TEST_F(ScreenFixture, TheRewardedGuardShowsTheVideoAndPaysOnlyFromItsReward) {
  ASSERT_TRUE(Ads().IsRewardVideoAvailable());
  int rewards = 0;
  EXPECT_TRUE(game::ShowRewardedOrNotice(*world, [&rewards] { ++rewards; }));
  EXPECT_EQ(rewards, 0);  // nothing before the video has been watched
  // The video lasts 1 s, so 3 s is ample for the reward and would also expose a second payment.
  Simulate(3.0f);
  EXPECT_EQ(rewards, 1);
}

TEST_F(ScreenFixture, WithoutAVideoTheGuardOpensTheNoticeInstead) {
  // SetUp has already built a world with videos. Boot destroys that one first, so nothing taken
  // from it may be used afterwards.
  Boot({.rewardedVideos = false});
  ASSERT_FALSE(Ads().IsRewardVideoAvailable());
  int rewards = 0;
  EXPECT_FALSE(game::ShowRewardedOrNotice(*world, [&rewards] { ++rewards; }));
  Simulate(3.0f);
  EXPECT_EQ(rewards, 0);
  ASSERT_TRUE(IsShowed(screentest::GUI::GUI_UIDialogHandler));
  auto* dialog = Screen<game::UIDialog>(screentest::GUI::GUI_UIDialogHandler);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->sTitle, "Notice");
  EXPECT_EQ(dialog->sContent, "No ads available, please try again later!");
}

}  // namespace
