#pragma once

// The whole game scene in a test World on a 1080 x 1920 screen, with the
// screens registered, the telemetry and ad stand-ins installed and helpers that
// press real buttons through injected pointer events.

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/log/LogCapture.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/SoundManager.h"
#include "game/content/GameScene.h"
#include "game/core/QB_Manager.h"
#include "game/data/GSystem.h"
#include "game/data/UserData.h"
#include "game/services/TelemetryServices.h"
#include "game/services/ads/AdHelper.h"
#include "game/services/ads/AdServices.h"
#include "game/services/startup/GameInitialManager.h"
#include "game/ui/QB_GUIManager.h"
#include "game/ui/screens/GameScreens.h"
#include "platform/analytics/AnalyticsService.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace screentest {

namespace GUI = DUroreduvi::GUI;

inline engine::WorldOptions ScreenWorldOptions(uint64_t seed = 1) {
  engine::WorldOptions options = testsupport::QuietWorldOptions(seed);
  if (const char* dir = std::getenv("MF_CONTENT_DIR")) options.contentRoot = dir;
  return options;
}

// Ads that answer quickly: a rewarded video loads in 0.2 s and plays 1 s; an
// interstitial loads in 0.2 s and plays 1 s. Fill 0 means no video ever loads.
inline platform::AdNetworkConfig QuickTestAds(float rewardedFill) {
  platform::AdNetworkConfig config;
  config.interstitial.loadLatency = 0.2f;
  config.interstitial.watchTime = 1.0f;
  config.rewarded.fillRate = rewardedFill;
  config.rewarded.loadLatency = 0.2f;
  config.rewarded.watchTime = 1.0f;
  config.rewarded.retryDelay = 1000.0f;
  config.banner.loadLatency = 0.2f;
  return config;
}

struct ScreenSetup {
  bool rewardedVideos = true;  // false: the network never fills a rewarded video
  uint64_t seed = 1;
};

class ScreenFixture : public ::testing::Test {
 protected:
  // Builds the scene; tests that need another setup call Boot again first thing.
  void SetUp() override { Boot({}); }
  void TearDown() override { world.reset(); }

  void Boot(const ScreenSetup& setup) {
    world.reset();
    world = std::make_unique<engine::World>(ScreenWorldOptions(setup.seed));
    log = &world->GetLog().AddCapture();
    world->GetInput().SetScreenSize(1080, 1920);
    scene.emplace(game::BuildGameScene(*world));
    gui = GUI::QB_GUIManager::Instance(*world);
    if (gui != nullptr) game::RegisterGameScreens(*gui);
    world->CreateNode("SoundManager").AddComponent<game::SoundManager>();

    game::TelemetryOptions telemetryOptions;
    telemetryOptions.seed = setup.seed;
    telemetry = game::InstallTelemetryServices(*world, telemetryOptions);

    Corvane::Utils::AdServicesOptions adOptions;
    adOptions.seed = setup.seed;
    adOptions.adConfig = QuickTestAds(setup.rewardedVideos ? 1.0f : 0.0f);
    ads = Corvane::Utils::InstallAdServices(*world, adOptions);
    if (telemetry.gameInitial != nullptr && ads.adHelper != nullptr) {
      Corvane::Utils::AdHelper* helper = ads.adHelper;
      telemetry.gameInitial->initializeAds = [helper] { helper->Initialize(); };
      telemetry.gameInitial->initAdsConfig = [helper] { helper->InitAdsConfig(); };
    }
    // Start-up, the first level built and the ads loaded.
    Simulate(1.5f);
  }

  void Steps(int frames) {
    for (int i = 0; i < frames; ++i) world->Step();
  }
  void Simulate(float seconds) { Steps(static_cast<int>(std::lround(seconds / world->GetTime().FixedStep()))); }

  game::QB_Manager& Manager() { return scene->manager; }
  game::UserData& Record() { return *game::GSystem::Instance(*world)->userData; }
  Corvane::Utils::AdHelper& Ads() { return *ads.adHelper; }

  template <class T>
  T* Screen(int id) {
    return gui != nullptr ? gui->GetGUI<T>(id) : nullptr;
  }
  bool IsShowed(int id) { return gui != nullptr && gui->IsShowed(id); }

  // Whether a press at the button's centre would reach it: active, interactable
  // and on screen.
  static bool Clickable(const engine::Button& button) {
    return button.interactable && button.GetNode().IsActiveInHierarchy();
  }
  static glm::vec2 CentreOf(const engine::Node& node) {
    const auto* rect = node.GetComponent<engine::RectTransform>();
    if (rect == nullptr) return glm::vec2(0.0f);
    const auto corners = rect->GetScreenCorners();
    return 0.5f * (corners[0] + corners[2]);
  }
  // A tap at the button's centre: pointer down one frame, up the next. The
  // press goes to whatever is on top there, as a player's would.
  void Click(const engine::Button& button) { TapAt(CentreOf(button.GetNode())); }
  void Click(const engine::Button* button) {
    ASSERT_NE(button, nullptr);
    Click(*button);
  }
  void TapAt(glm::vec2 pixel) {
    world->GetInput().InjectPointerDown(pixel);
    world->Step();
    world->GetInput().InjectPointerUp(pixel);
    world->Step();
  }

  // Product and funnel events as the analytics stand-in received them.
  const std::vector<platform::AnalyticsEvent>& Events() { return telemetry.host->analytics->Events(); }
  const platform::AnalyticsEvent* LastEvent(const std::string& name) {
    const auto& events = Events();
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (it->name == name) return &*it;
    }
    return nullptr;
  }
  int CountEvents(const std::string& name) {
    int count = 0;
    for (const auto& event : Events()) count += event.name == name ? 1 : 0;
    return count;
  }

  std::unique_ptr<engine::World> world;
  engine::LogCapture* log = nullptr;
  std::optional<game::GameScene> scene;
  GUI::QB_GUIManager* gui = nullptr;
  game::TelemetryServices telemetry;
  Corvane::Utils::AdServices ads;
};

}  // namespace screentest
