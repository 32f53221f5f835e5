/*
 * Runs the real analytics and remote-config services together with the ad helper and reads the
 * result back from disk. Remote values are written to a file, fetched, and handed to the helper
 * when the fetch completes; one interstitial and one rewarded video are then shown. The events
 * file must hold the funnel in order, along with an impression that did not pass through the hub.
 * Handlers have to be connected before the start-up call, and the world has to go before the
 * services it points at.
 */
#include "AdsTestSupport.h"
#include "game/services/startup/FirebaseManager.h"
#include "platform/analytics/AnalyticsService.h"
#include "platform/remoteconfig/DependencyChecker.h"
#include "platform/remoteconfig/RemoteConfigService.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// A file that is missing or cannot be opened gives an empty list, because the first getline
// already fails.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Cuts the event name out of a JSON line without parsing it, which works as long as name is the
// first key. The head is 9 characters long, so for ad_impression the closing quote is found at 22
// and 13 characters are taken. Any other line gives an empty name.
std::string NameOf(const std::string& line) {
  const std::string head = R"({"name":")";
  if (line.rfind(head, 0) != 0) return {};
  return line.substr(head.size(), line.find('"', head.size()) - head.size());
}

// The whole path: remote pacing values arrive through the remote-config
// fetch, the funnel goes through the hub to the analytics service's events
// file, and impressions go straight to it.
TEST(AdsEndToEndTest, RemotePacingAndTheFunnelReachTheEventsFile) {
  testsupport::TempFolder folder("mf-ads-e2e");
  folder.Create();
  const auto remote = folder.Path() / "remote.json";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the fetch reads it.
  std::ofstream(remote) << R"({"delayBeforeFirstInterstitial": 2, "delayBetweenInterstitial": 4,
                              "delayBetweenRewardedVieoAndInterstitial": 5, "maxSessionBetweenInterstitial": 1})";
  const auto eventsFile = folder.Path() / "events.jsonl";

  // Declared before the services and so destroyed after them by default, which is why the world is
  // reset by hand at the end.
  adstest::AdsWorld ads;
  engine::World& world = *ads.world;
  platform::DependencyChecker checker;
  platform::AnalyticsServiceOptions analyticsOptions;
  analyticsOptions.eventsFile = eventsFile;
  platform::AnalyticsService analytics(analyticsOptions, world.GetLog());
  platform::RemoteConfigOptions remoteOptions;
  remoteOptions.source = remote.string();
  platform::RemoteConfigService remoteConfig(remoteOptions, world.GetLog(), world.GetDispatcher(),
                                             [&world] { return world.GetTime().realtimeSinceStartup; });
  // Each default differs from its remote value, so a key that was not fetched shows up in the
  // checks below.
  remoteConfig.SetDefaultsFromJson(R"({"delayBeforeFirstInterstitial": 20, "delayBetweenInterstitial": 20,
                                       "delayBetweenRewardedVieoAndInterstitial": 15, "maxSessionBetweenInterstitial": 3})");

  auto& firebase = world.CreateNode("Firebase").AddComponent<Corvane::Utils::FirebaseManager>();
  Corvane::Utils::FirebaseServices services;
  services.dependencyChecker = &checker;
  services.analytics = &analytics;
  services.remoteConfig = &remoteConfig;
  firebase.SetServices(services);
  // Connected before Init, so that the end of the fetch cannot be missed. InitAdsConfig then
  // copies the fetched values into the helper.
  firebase.onRemoteConfigFetchComplete.Add([&ads](bool) { ads.helper->InitAdsConfig(); });
  firebase.Init();
  ads.helper->Initialize();

  ads.RunUntil(2.5);
  ASSERT_EQ(ads.helper->delayBeforeFirstInterstitial, 2) << "remote values replace the defaults";
  EXPECT_EQ(ads.helper->delayBetweenInterstitial, 4);
  EXPECT_EQ(ads.helper->delayBetweenRewardedVieoAndInterstitial, 5);
  EXPECT_EQ(ads.helper->maxSessionBetweenInterstitial, 1);

  // With a maximum of 1 session no trigger is held, so this one goes ahead. The ad closes at about
  // 7.5 s, before the video is requested at 9 s; that runs for 20 s and is over by 31 s.
  ads.helper->ShowInterstitial();
  ads.RunUntil(9.0);
  ads.helper->ShowRewardVideo(Corvane::Utils::RewardType::Ruby, [] {});
  ads.RunUntil(31.0);
  world.Step();

  std::vector<std::string> names;
  std::string impression;
  for (const std::string& line : ReadLines(eventsFile)) {
    const std::string name = NameOf(line);
    // Keeps the first impression, which belongs to the interstitial because it is shown first.
    if (name == "ad_impression" && impression.empty()) impression = line;
    names.push_back(name);
  }
  EXPECT_EQ(adstest::Only(names, {"FullAds_Show_Enter", "fullads_show_ready", "fullads_user_all_show", "fullads_show",
                                  "fullads_finish", "videoads_show_enter", "VideoAds_Request", "videoads_show",
                                  "videoads_show_end", "videoads_finish"}),
            (std::vector<std::string>{"FullAds_Show_Enter", "fullads_show_ready", "fullads_user_all_show", "fullads_show",
                                      "fullads_finish", "videoads_show_enter", "VideoAds_Request", "videoads_show",
                                      "videoads_show_end", "videoads_finish"}));
  ASSERT_FALSE(impression.empty());
  EXPECT_NE(impression.find(R"("ad_platform":"ironSource")"), std::string::npos) << impression;
  EXPECT_NE(impression.find(R"("ad_unit_name":"interstitial")"), std::string::npos) << impression;
  EXPECT_EQ(impression.find("accumulated_count"), std::string::npos) << "impressions bypass the hub";
  ads.world.reset();  // before the services the scene still points at
}

}  // namespace
