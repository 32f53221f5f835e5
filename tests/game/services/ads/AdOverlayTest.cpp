/*
 * Checks the on-screen side of ads: the panel with its countdown and close button, and the banner
 * strip. The helper starts an ad, the overlay shows it, and clicks on the overlay's buttons travel
 * back through the network to the helper's callbacks and events. Frames must run between an action
 * and its check, as the overlay follows the network's state.
 */
#include "game/services/ads/AdOverlay.h"

#include "AdsTestSupport.h"
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

namespace {

using adstest::AdsWorld;

TEST(AdOverlayTest, WindowedAdsWaitForTheCloseButton) {
  // The second argument asks for a world with an overlay, where an ad stays open until it is
  // closed by hand.
  AdsWorld ads(adstest::QuickAds(), true);
  ASSERT_NE(ads.services.overlay, nullptr);
  Corvane::Utils::AdOverlay& overlay = *ads.services.overlay;
  ads.helper->Initialize();
  ads.RunUntil(25.0);
  EXPECT_FALSE(overlay.IsAdPanelShown());
  int success = 0;
  ads.helper->ShowInterstitial([&success] { ++success; });
  ads.RunUntil(25.5);
  EXPECT_TRUE(overlay.IsAdPanelShown());
  // Half a second into a 5 s ad about 4.5 s remain, so the countdown rounds up.
  EXPECT_EQ(overlay.CountdownText(), "Ad ends in 5");
  ads.RunUntil(40.0);
  EXPECT_TRUE(overlay.IsAdPanelShown()) << "a windowed ad waits for the player";
  EXPECT_EQ(overlay.CountdownText(), "");
  // The ad's time ran out at about 30 s, yet success still waits for the click.
  EXPECT_EQ(success, 0);
  ASSERT_TRUE(overlay.CloseButton()->Click());
  ads.RunUntil(40.5);
  EXPECT_FALSE(overlay.IsAdPanelShown());
  EXPECT_EQ(success, 1);
  EXPECT_EQ(ads.Count("fullads_finish"), 1);
}

TEST(AdOverlayTest, RewardedCountdownAndBannerStrip) {
  AdsWorld ads(adstest::QuickAds(), true);
  Corvane::Utils::AdOverlay& overlay = *ads.services.overlay;
  ads.helper->Initialize();
  ads.RunUntil(2.0);
  int watched = 0;
  ads.helper->ShowRewardVideo(Corvane::Utils::RewardType::Ruby, [&watched] { ++watched; });
  ads.RunUntil(2.5);
  EXPECT_EQ(overlay.CountdownText(), "Reward in 20");
  overlay.CloseButton()->Click();  // closed early: no reward
  ads.RunUntil(3.0);
  EXPECT_EQ(watched, 0);
  // Two cancel events, the same as for any video closed before the minimum time.
  EXPECT_EQ(ads.Count("VideoAds_Cancel"), 2);

  EXPECT_FALSE(overlay.IsBannerShown());
  ads.helper->ShowBannerAds(Corvane::Utils::AdsBannerPosition::BOTTOM);
  ads.RunUntil(3.5);
  EXPECT_TRUE(overlay.IsBannerShown());
  overlay.BannerButton()->Click();
  ads.RunUntil(4.0);
  EXPECT_EQ(ads.Count("bannerads_click"), 1);
  ads.helper->HideBannerAds();
  ads.RunUntil(4.2);
  EXPECT_FALSE(overlay.IsBannerShown());
}

}  // namespace
