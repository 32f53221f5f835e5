#include "app/run/GameRun.h"

#include "app/run/AutoplayBot.h"
#include "app/run/LevelRecorder.h"
#include "app/run/Replay.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/SoundManager.h"
#include "game/content/GameScene.h"
#include "game/core/GameEvents.h"
#include "game/core/QB_Manager.h"
#include "game/data/GSystem.h"
#include "game/tables/QB_GameOptions.h"
#include "game/level/QB_LevelManager.h"
#include "game/services/TelemetryServices.h"
#include "game/services/abtest/ABTestManager.h"
#include "game/services/ads/AdHelper.h"
#include "game/services/analytics/AnalyticService.h"
#include "game/services/notifications/NotificationManager.h"
#include "game/services/startup/FirebaseManager.h"
#include "game/services/startup/GameInitialManager.h"
#include "game/services/tracking/FTUETracking.h"
#include "game/services/tracking/GameTrackingManager.h"
#include "game/services/tracking/ProductTracking.h"
#include "game/ui/QB_GUIManager.h"
#include "game/ui/screens/GameScreens.h"
#include "game/ui/screens/LoadingController.h"
#include "game/ui/screens/UIGameplay.h"
#include "game/units/QB_GroupMovingController.h"
#include "game/util/CheckScreenAPI.h"
#include "game/services/tracking/FPSCounter.h"
#include "platform/ads/AdMediationNetwork.h"

#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace app {

namespace {

namespace events = game::events;

// The catalogue as the game's one sound manager; null before it exists.
game::SoundManager* SoundOf(engine::World& world) {
  return dynamic_cast<game::SoundManager*>(DUroreduvi::Sound::SoundManagerBase::Instance(world));
}

game::GameTrackingManager* TrackingOf(engine::World& world) {
  game::GameTrackingManager* tracking = engine::SceneSingleton<game::GameTrackingManager>::Instance(world);
  return tracking != nullptr && tracking->ftueTracking && tracking->productTracking ? tracking : nullptr;
}

// Subscribes a handler that reaches its listener through the World when the
// event happens, so the order the parts come up in does not matter and a
// part that is gone is simply not told.
template <class E, class Find, class Act>
void Route(engine::World& world, Find find, Act act) {
  game::GameEvents::Of(world).Subscribe<E>([&world, find, act](const E& event) {
    if (auto* listener = find(world)) act(*listener, event);
  });
}

// What the game core tells sound, tracking and the frame-rate counter.
void ConnectGameEvents(engine::World& world) {
  using game::SoundManager;
  Route<events::StopRunningSound>(world, SoundOf, [](SoundManager& s, const auto&) { s.StopRunningSound(); });
  Route<events::PlayRunningSound>(world, SoundOf, [](SoundManager& s, const auto&) { s.PlayRunningSound(); });
  Route<events::PlayBackgroundMusic>(world, SoundOf, [](SoundManager& s, const auto&) { s.PlayBGSound(); });
  Route<events::StopBackgroundMusic>(world, SoundOf, [](SoundManager& s, const auto&) { s.StopBGSound(); });
  Route<events::PlayApplauseSound>(world, SoundOf, [](SoundManager& s, const auto&) { s.PlayAppClauseSound(); });
  Route<events::PlayLongShootSound>(world, SoundOf,
                                    [](SoundManager& s, const auto& e) { s.PlayLongShootSound(e.volleys); });
  Route<events::SetIndependentShootingSfx>(world, SoundOf,
                                           [](SoundManager& s, const auto& e) { s.enableIndependenceShootingSFX = e.on; });
  Route<events::GunShot>(world, SoundOf, [](SoundManager& s, const auto& e) { s.PlayGunShot(e.shotSound); });
  Route<events::PlaySoundBoom>(world, SoundOf, [](SoundManager& s, const auto&) { s.PlaySoundBoom(); });

  using game::GameTrackingManager;
  Route<events::LogActionPhase>(world, TrackingOf,
                                [](GameTrackingManager& t, const auto&) { t.ftueTracking->LogActionPhase(); });
  Route<events::LogActionPhase10>(world, TrackingOf,
                                  [](GameTrackingManager& t, const auto&) { t.ftueTracking->LogActionPhase10(); });
  Route<events::LogActionPhase20>(world, TrackingOf,
                                  [](GameTrackingManager& t, const auto&) { t.ftueTracking->LogActionPhase20(); });
  Route<events::LogActionPhase30>(world, TrackingOf,
                                  [](GameTrackingManager& t, const auto&) { t.ftueTracking->LogActionPhase30(); });
  Route<events::LogLevelUnlock1>(world, TrackingOf,
                                 [](GameTrackingManager& t, const auto& e) { t.ftueTracking->LogLevelUnlock1(e.result); });
  Route<events::LogLevelUnlock2>(world, TrackingOf,
                                 [](GameTrackingManager& t, const auto& e) { t.ftueTracking->LogLevelUnlock2(e.result); });
  Route<events::LogActionPhaseResult>(
      world, TrackingOf, [](GameTrackingManager& t, const auto&) { t.ftueTracking->LogActionPhaseResult(); });
  Route<events::LogActionPhaseFail>(world, TrackingOf, [](GameTrackingManager& t, const auto& e) {
    t.ftueTracking->LogActionPhaseFail(e.progress, e.playTime);
  });
  Route<events::TrackGameStart>(world, TrackingOf,
                                [](GameTrackingManager& t, const auto& e) { t.productTracking->TrackGameStart(e.booster); });
  Route<events::TrackGameResult>(world, TrackingOf, [](GameTrackingManager& t, const auto& e) {
    t.productTracking->TrackGameResult(e.coins, e.seconds, e.win);
  });

  const auto fpsOf = [](engine::World& w) { return game::FPSCounter::Instance(w); };
  Route<events::StartFpsCounting>(world, fpsOf, [](game::FPSCounter& f, const auto&) { f.StartCounting(); });
  Route<events::StopFpsCounting>(world, fpsOf,
                                 [](game::FPSCounter& f, const auto& e) { f.StopCounting(e.withLogging); });
}

// While an ad is on screen the game is silent.
void ConnectAdSound(Corvane::Utils::AdHelper& ads, engine::World& world) {
  auto tell = [&world](void (game::SoundManager::*call)()) {
    return [&world, call] {
      if (game::SoundManager* sound = SoundOf(world)) (sound->*call)();
    };
  };
  ads.onShowIs.Add(tell(&game::SoundManager::OnShowIs));
  ads.onCloseIS.Add(tell(&game::SoundManager::OnCloseIS));
  ads.onShowRv.Add(tell(&game::SoundManager::OnShowRv));
  ads.onCloseRV.Add(tell(&game::SoundManager::OnCloseRV));
  ads.onBannerClick.Add(tell(&game::SoundManager::OnBannerClick));
  ads.onBannerLeft.Add(tell(&game::SoundManager::OnBannerLeft));
}

// The player record's start-up wait and housekeeping reach the services.
void ConnectRecord(game::GSystem& system, const game::TelemetryServices& telemetry, Corvane::Utils::AdHelper* ads) {
  game::GSystemHooks& hooks = system.Hooks();
  // The pointer is captured by value because the variable ends with its if statement. The flag
  // behind it is read on every call, so start-up finishing after this wiring is still noticed.
  if (Corvane::Utils::GameInitialManager* initial = telemetry.gameInitial) {
    hooks.isStartupInitialised = [initial] { return initial->isInitial; };
  }
  if (game::ABTestManager* abTest = telemetry.abTest) hooks.isABTestInit = [abTest] { return abTest->init; };
  if (ads != nullptr) {
    hooks.isBannerReady = [ads] { return ads->IsBannerReady(); };
    hooks.showBannerBottom = [ads] { ads->ShowBannerAds(Corvane::Utils::AdsBannerPosition::BOTTOM); };
  }
  if (game::GameTrackingManager* tracking = telemetry.tracking) {
    hooks.trackAppNewSession = [tracking](const game::UserData&) { tracking->productTracking->TrackAppNewSession(); };
  }
  if (Corvane::Utils::AnalyticService* analytics = telemetry.analytics) {
    // Getter and setter go to the same analytics global, so a status written through one hook is
    // what the other reads back.
    hooks.getConnectionStatus = [analytics] { return analytics->Globals().connection; };
    hooks.setConnectionStatus = [analytics](const std::string& value) { analytics->Globals().connection = value; };
  }
  // The parameter refers to a local of InstallGame, which is gone by the time the hook runs; the
  // lambda therefore carries its own copy.
  const game::TelemetryServices services = telemetry;
  hooks.isInternetReachable = [services] { return services.IsInternetReachable(); };
  if (game::NotificationManager* notifications = telemetry.notifications) {
    hooks.cancelAllNotifications = [notifications] { notifications->CancelAllNotification(); };
  }
}

// The world x of the gameplay HUD's coin button's first corner, on the plane
// of the crowd's coin point as the game camera sees it: where the coins the
// crowd picks up should fly to.
bool CoinButtonCornerX(engine::World& world, const engine::Node* coinPoint, float& worldX) {
  auto* gui = DUroreduvi::GUI::QB_GUIManager::Instance(world);
  auto* hud = gui != nullptr ? gui->GetGUI<game::UIGameplay>(DUroreduvi::GUI::GUI_UIGameplayHandler) : nullptr;
  engine::Camera* camera = engine::Camera::Main(world);
  if (hud == nullptr || hud->GetRectCoinButton() == nullptr || camera == nullptr || coinPoint == nullptr) return false;
  const engine::Input& input = world.GetInput();
  const glm::vec2 screen(static_cast<float>(input.ScreenWidth()), static_cast<float>(input.ScreenHeight()));
  if (screen.x <= 0.0f || screen.y <= 0.0f) return false;
  const glm::vec2 corner = hud->GetRectCoinButton()->GetScreenCorners()[0];
  const engine::Ray ray = camera->ScreenPointToRay(corner, screen);
  const glm::vec3 forward = camera->GetNode().Forward();
  const float along = glm::dot(ray.direction, forward);
  if (along <= 1e-4f) return false;
  const float distance = glm::dot(coinPoint->GetPosition() - ray.origin, forward) / along;
  worldX = ray.origin.x + ray.direction.x * distance;
  return true;
}

// Readers and callbacks the scene's parts take from the services and screens.
void ConnectScene(engine::World& world, const game::GameScene& scene, const game::TelemetryServices& telemetry) {
  if (Corvane::Utils::FirebaseManager* firebase = telemetry.firebase) {
    // "enableBonusLevel" / "enableBossLevel" as remote config has them.
    scene.levelManager.readRemoteFlag = [firebase](std::string_view key, bool fallback) {
      return firebase->GetBoolValueRemoteConfig(key, fallback);
    };
  }
  const engine::Node* coinPoint = scene.groupMoving.CoinPos();
  scene.groupMoving.coinButtonCornerX = [&world, coinPoint](float& x) { return CoinButtonCornerX(world, coinPoint, x); };
  if (auto* gui = DUroreduvi::GUI::QB_GUIManager::Instance(world)) {
    if (game::CheckScreenAPI* checkScreen = telemetry.checkScreen) {
      gui->applyGraphicsSetting = [checkScreen] { checkScreen->SettingEffect(); };
    }
  }
}

// A recorded run and its replay read the recording's clock, advanced by the
// run's real time, wherever the game reads the time of day.
void ConnectReplayClock(engine::World& world, const Replay& replay, const game::TelemetryServices& telemetry) {
  const auto now = [&world, &replay] { return ReplayLocalTime(replay, world.GetTime().realtimeSinceStartup); };
  game::GSystem::Instance(world)->Hooks().dayOfMonth = [now] { return now().tm_mday; };
  if (game::GameTrackingManager* tracking = telemetry.tracking) {
    tracking->productTracking->SetLocalClock([now] {
      const std::tm parts = now();
      return std::pair<int, int>(parts.tm_hour, parts.tm_min);
    });
  }
}

}  // namespace

engine::WorldOptions ShippedWorldOptions(const ShippedGameOptions& options) {
  engine::WorldOptions world;
  world.seed = options.seed;
  world.virtualRealTime = !options.windowed || options.record != nullptr || options.replay != nullptr;
  world.contentRoot = options.contentRoot;
  world.writableFolder = options.dataFolder;
  world.persistentStore = !options.dataFolder.empty() && !options.memoryStore;
  world.log = options.log;
  // A save that cannot be used as it is (set aside, read-only, a bad field)
  // is the player's business: it reaches the terminal even with a quiet log.
  world.storeNotice = options.notice;
  return world;
}

std::vector<std::function<void()>> GameInstallSteps(engine::World& world, const ShippedGameOptions& options,
                                                    GameServices& services, int& levelsFinished) {
  // Shared by the steps: what the services step made, for the scene step.
  auto telemetry = std::make_shared<game::TelemetryServices>();
  std::vector<std::function<void()>> steps;

  // 1. The game's events and tables. Listeners are found when an event
  //    happens, so the wiring can come first.
  steps.emplace_back([&world] {
    ConnectGameEvents(world);
    game::GameTables::Of(world);
  });

  // 2. The outside services and their stand-ins, the game options, the ads
  //    and the sound catalogue. The start-up manager brings the ads up 0.1 s
  //    in and hands them the remote pacing values once remote config arrived.
  steps.emplace_back([&world, options, &services, telemetry] {
    game::TelemetryOptions telemetryOptions;
    telemetryOptions.writableFolder = world.GetOptions().writableFolder;
    telemetryOptions.eventsFile = options.run.events;
    telemetryOptions.remoteConfigSource = options.run.remoteConfig;
    telemetryOptions.seed = world.GetOptions().seed;
    *telemetry = game::InstallTelemetryServices(world, telemetryOptions);

    auto& gameOptions = world.CreateNode("QB_GameOptions").AddComponent<game::QB_GameOptions>();
    gameOptions.SetRemoteConfig(telemetry->firebase);
    if (Corvane::Utils::AnalyticService* analytics = telemetry->analytics) {
      gameOptions.SetRemoteConfigLoadedHook(
          [analytics](const std::string& rules) { analytics->OnFirebaseRemoteConfigLoaded(rules); });
    }

    Corvane::Utils::AdServicesOptions adOptions;
    adOptions.seed = world.GetOptions().seed;
    adOptions.windowed = options.windowed && !options.run.autoplay;
    const game::TelemetryServices reach = *telemetry;
    adOptions.hasNetworkConnection = [reach] { return reach.IsInternetReachable(); };
    if (Corvane::Utils::GameInitialManager* initial = telemetry->gameInitial) {
      adOptions.startupBannerActive = [initial] {
        return !initial->InitSettingData() || initial->InitSettingData()->is_banner_active;
      };
    }
    services.ads = Corvane::Utils::InstallAdServices(world, adOptions);
    Corvane::Utils::AdHelper* adHelper = services.ads.adHelper;
    if (telemetry->gameInitial != nullptr && adHelper != nullptr) {
      telemetry->gameInitial->initializeAds = [adHelper] { adHelper->Initialize(); };
      telemetry->gameInitial->initAdsConfig = [adHelper] { adHelper->InitAdsConfig(); };
    }
    if (adHelper != nullptr) ConnectAdSound(*adHelper, world);
    world.CreateNode("SoundManager").AddComponent<game::SoundManager>();
  });

  // 3. The game scene and its screens with every reader they take, then the
  //    run's own recorder and, with autoplay, the bot: all in one step, so
  //    nothing of the scene runs a frame unconnected.
  steps.emplace_back([&world, options, &services, telemetry, &levelsFinished] {
    game::GameScene scene = game::BuildGameScene(world);
    if (auto* gui = DUroreduvi::GUI::QB_GUIManager::Instance(world)) game::RegisterGameScreens(*gui);
    ConnectScene(world, scene, *telemetry);
    ConnectRecord(*game::GSystem::Instance(world), *telemetry, services.ads.adHelper);
    if (const Replay* clock = options.replay != nullptr ? options.replay : options.record) {
      ConnectReplayClock(world, *clock, *telemetry);
    }

    engine::Node& driver = world.CreateNode("[Run]");
    LevelRecorder& recorder = driver.AddComponent<LevelRecorder>();
    std::ostream* summaryOut = options.summaryOut;
    std::ostream* progressOut = options.progressOut;
    std::ostream* traceOut = options.traceOut;
    recorder.keepTrace = traceOut != nullptr;
    recorder.onLevelFinished = [summaryOut, progressOut, traceOut, &levelsFinished, telemetry](const LevelSummary& summary) {
      levelsFinished += 1;
      // The end of a level is the analytics' save point between pauses.
      telemetry->FlushAnalytics();
      if (summaryOut != nullptr) *summaryOut << SummaryLine(summary) << '\n' << std::flush;
      if (progressOut != nullptr) *progressOut << ProgressLine(summary) << '\n' << std::flush;
      if (traceOut != nullptr) *traceOut << TraceLine(summary) << '\n' << std::flush;
    };
    game::GameEvents::Of(world).Subscribe<events::EnemyKilled>(
        [&recorder](const events::EnemyKilled&) { recorder.CountEnemyKill(); });
    // A replay's input already holds the bot's presses and drags.
    if (options.run.autoplay && options.replay == nullptr) {
      AutoplayBot& bot = driver.AddComponent<AutoplayBot>();
      bot.spending = options.run.botSpending;
      bot.skill = options.run.botSkill;
      bot.SeedSkill(options.seed);
      const platform::AdMediationNetwork* network = services.ads.network.get();
      bot.adOnScreen = [network] { return network != nullptr && network->Showing().has_value(); };
    }
  });
  return steps;
}

void InstallGame(engine::World& world, const ShippedGameOptions& options, GameServices& services,
                 int& levelsFinished) {
  for (const std::function<void()>& step : GameInstallSteps(world, options, services, levelsFinished)) step();
}

ShippedGame::ShippedGame(ShippedGameOptions chosen) : options(std::move(chosen)) {
  world = std::make_unique<engine::World>(ShippedWorldOptions(options));
  engine::World& w = *world;
  // On a node of its own from the first frame, in recorded runs and replays alike.
  ReplayRecorder& replayRecorder = w.CreateNode("[Replay]").AddComponent<ReplayRecorder>();
  if (options.record != nullptr) replayRecorder.Attach(*options.record);
  if (options.replay != nullptr) PlayReplayInto(w, *options.replay);
  w.GetLog().Info("Content folder: {}, data folder: {}",
      options.contentRoot.string(), (options.dataFolder.empty() ? std::string("none") : options.dataFolder.string()));
  engine::Node& loading = w.Instantiate(engine::Prefab("LoadingScreen", &game::LoadingController::Build));
  auto* controller = loading.GetComponent<game::LoadingController>();
  engine::Node* screen = &loading;
  controller->startLoad = [this, &w, screen](const std::string&) -> std::unique_ptr<game::SceneLoadOperation> {
    return std::make_unique<game::StepwiseSceneLoad>(GameInstallSteps(w, options, services, levelsFinished),
                                                     [this, &w, screen] {
                                                       loaded = true;
                                                       w.Destroy(*screen);
                                                       // Everything is up: the start-up resume.
                                                       w.RaiseApplicationStarted();
                                                     });
  };
}

ShippedGame::~ShippedGame() {
  if (world) world->RaiseApplicationQuit();
  // The renderer's GL objects go while the caller's context still exists;
  // the World goes before the services its components hold.
  world.reset();
}

int64_t DefaultFrameLimit(const RunOptions& options) {
  // Five minutes of play per level (menus and end screens included) is far
  // more than any shipped level takes; a run stuck somewhere stops there.
  // --levels 0 plays until the game is closed (or a quit signal arrives).
  constexpr int64_t kFramesPerLevel = 60 * 60 * 5;
  return options.levels > 0 ? kFramesPerLevel * options.levels : std::numeric_limits<int64_t>::max();
}

}  // namespace app
