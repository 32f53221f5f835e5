/*
 * Assembles a playable game inside a World and joins parts that do not call each other directly.
 * InstallGame builds the scene, then sound, telemetry and ads, and last the level recorder; the
 * ads need telemetry's network answer, and the wiring needs both. The Connect helpers fill hooks
 * with lambdas that forward to those services. Most of these lambdas hold plain references or
 * pointers and own nothing, so their targets must live as long as the hooks can fire.
 * InstallGameBehindLoadingScreen puts the same assembly into a load step, and DefaultFrameLimit
 * works out a frame budget.
 */
#include "app/run/GameRun.h"

#include "app/run/AutoplayBot.h"
#include "app/run/LevelRecorder.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "game/audio/SoundManager.h"
#include "game/content/GameScene.h"
#include "game/core/QB_Manager.h"
#include "game/data/GSystem.h"
#include "game/level/QB_GameOptions.h"
#include "game/services/TelemetryServices.h"
#include "game/services/abtest/ABTestManager.h"
#include "game/services/ads/AdHelper.h"
#include "game/services/analytics/AnalyticService.h"
#include "game/services/notifications/NotificationManager.h"
#include "game/services/startup/FirebaseManager.h"
#include "game/services/startup/GameInitialManager.h"
#include "game/ui/screens/LoadingController.h"
#include "game/services/tracking/FTUETracking.h"
#include "game/services/tracking/GameTrackingManager.h"
#include "game/services/tracking/ProductTracking.h"
#include "game/util/FPSCounter.h"
#include "game/ui/QB_GUIManager.h"
#include "game/ui/screens/GameScreens.h"

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace app {

namespace {

// The game manager asks for sounds through hooks; the catalogue plays them.
void ConnectSound(game::QB_Manager& manager, game::SoundManager& sound) {
  // Each assignment fills one slot, so setting the same slot again later replaces what is wired
  // here. The lambdas keep a reference to the sound manager, which must still exist whenever the
  // game manager fires one of them.
  game::QB_ManagerHooks& hooks = manager.Hooks();
  hooks.playBackgroundMusic = [&sound] { sound.PlayBGSound(); };
  hooks.stopBackgroundMusic = [&sound] { sound.StopBGSound(); };
  hooks.playRunningSound = [&sound] { sound.PlayRunningSound(); };
  hooks.stopRunningSound = [&sound] { sound.StopRunningSound(); };
  hooks.playApplauseSound = [&sound] { sound.PlayAppClauseSound(); };
  hooks.playLongShootSound = [&sound](int volleys) { sound.PlayLongShootSound(volleys); };
  hooks.setIndependentShootingSfx = [&sound](bool on) { sound.enableIndependenceShootingSFX = on; };
}

// While an ad is on screen the game is silent.
void ConnectAdSound(Corvane::Utils::AdHelper& ads, game::SoundManager& sound) {
  // Each show handler has its close counterpart; dropping one of a pair would tell the sound
  // manager about only half of an ad's time on screen.
  ads.onShowIs.Add([&sound] { sound.OnShowIs(); });
  ads.onCloseIS.Add([&sound] { sound.OnCloseIS(); });
  ads.onShowRv.Add([&sound] { sound.OnShowRv(); });
  ads.onCloseRV.Add([&sound] { sound.OnCloseRV(); });
  ads.onBannerClick.Add([&sound] { sound.OnBannerClick(); });
  ads.onBannerLeft.Add([&sound] { sound.OnBannerLeft(); });
}

// The game manager's tracking and frame-rate hooks.
void ConnectTracking(game::QB_Manager& manager, const game::TelemetryServices& telemetry) {
  game::QB_ManagerHooks& hooks = manager.Hooks();
  // Without a tracking manager these hooks are left as they were. The lambdas capture the manager
  // and look up ftueTracking and productTracking only when fired, so both must be set by then, not
  // already at wiring time.
  if (telemetry.tracking != nullptr) {
    game::GameTrackingManager& tracking = *telemetry.tracking;
    hooks.logActionPhase = [&tracking] { tracking.ftueTracking->LogActionPhase(); };
    hooks.logActionPhase10 = [&tracking] { tracking.ftueTracking->LogActionPhase10(); };
    hooks.logActionPhase20 = [&tracking] { tracking.ftueTracking->LogActionPhase20(); };
    hooks.logActionPhase30 = [&tracking] { tracking.ftueTracking->LogActionPhase30(); };
    hooks.logLevelUnlock1 = [&tracking](const std::string& result) { tracking.ftueTracking->LogLevelUnlock1(result); };
    hooks.logLevelUnlock2 = [&tracking](const std::string& result) { tracking.ftueTracking->LogLevelUnlock2(result); };
    hooks.logActionPhaseResult = [&tracking] { tracking.ftueTracking->LogActionPhaseResult(); };
    hooks.logActionPhaseFail = [&tracking](float progress, float playTime) {
      tracking.ftueTracking->LogActionPhaseFail(progress, playTime);
    };
    hooks.trackGameStart = [&tracking](const std::string& booster) { tracking.productTracking->TrackGameStart(booster); };
    hooks.trackGameResult = [&tracking](const std::string& coins, const std::string& seconds, bool win) {
      tracking.productTracking->TrackGameResult(coins, seconds, win);
    };
  }
  // Checked apart from tracking, so frame counting is wired even when there is no tracking
  // manager.
  if (telemetry.fpsCounter != nullptr) {
    game::FPSCounter& fps = *telemetry.fpsCounter;
    hooks.startFpsCounting = [&fps] { fps.StartCounting(); };
    hooks.stopFpsCounting = [&fps](bool withLogging) { fps.StopCounting(withLogging); };
  }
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

}  // namespace

void InstallGame(engine::World& world, const RunOptions& options, bool windowed, GameServices& services,
                 std::ostream* summaryOut, int& levelsFinished) {
  // Comes first because the instance lookups below search this World for what the scene provides.
  // They may still yield null, and each block that depends on one is then skipped.
  game::BuildGameScene(world);
  if (auto* gui = DUroreduvi::GUI::QB_GUIManager::Instance(world)) game::RegisterGameScreens(*gui);
  game::SoundManager& sound = world.CreateNode("SoundManager").AddComponent<game::SoundManager>();
  game::QB_Manager* manager = game::QB_Manager::Instance(world);
  if (manager != nullptr) ConnectSound(*manager, sound);

  // The start-up manager brings the ads up 0.1 s in and hands them the remote
  // pacing values once remote config has arrived.
  game::TelemetryOptions telemetryOptions;
  // Folder and seed come from the World's own options, and the ads below take the same seed, so
  // one setting governs both.
  telemetryOptions.writableFolder = world.GetOptions().writableFolder;
  telemetryOptions.eventsFile = options.events;
  telemetryOptions.remoteConfigSource = options.remoteConfig;
  telemetryOptions.seed = world.GetOptions().seed;
  // Must precede the ads and the Connect calls below, which all read from this result.
  const game::TelemetryServices telemetry = game::InstallTelemetryServices(world, telemetryOptions);

  Corvane::Utils::AdServicesOptions adOptions;
  adOptions.seed = world.GetOptions().seed;
  adOptions.windowed = windowed;
  // Captured by value, since this local ends with InstallGame while the ads may ask about the
  // network at any later time.
  adOptions.hasNetworkConnection = [telemetry] { return telemetry.IsInternetReachable(); };
  services.ads = Corvane::Utils::InstallAdServices(world, adOptions);
  Corvane::Utils::AdHelper* adHelper = services.ads.adHelper;
  // The start-up manager calls these two during its own start, so they have to be in place before
  // its first frames run. If either side is absent, nothing is assigned.
  if (telemetry.gameInitial != nullptr && adHelper != nullptr) {
    telemetry.gameInitial->initializeAds = [adHelper] { adHelper->Initialize(); };
    telemetry.gameInitial->initAdsConfig = [adHelper] { adHelper->InitAdsConfig(); };
  }
  if (adHelper != nullptr) ConnectAdSound(*adHelper, sound);
  // Writes to the same hook object as ConnectSound but to different slots, so neither undoes the
  // other.
  if (manager != nullptr) ConnectTracking(*manager, telemetry);
  if (game::GSystem* system = game::GSystem::Instance(world)) ConnectRecord(*system, telemetry, adHelper);
  if (game::QB_GameOptions* gameOptions = game::QB_GameOptions::Instance(world)) {
    gameOptions->SetRemoteConfig(telemetry.firebase);
    // Nested because the hook forwards the loaded rules to analytics; without that service the
    // options still get their remote config but no hook.
    if (Corvane::Utils::AnalyticService* analytics = telemetry.analytics) {
      gameOptions->SetRemoteConfigLoadedHook(
          [analytics](const std::string& rules) { analytics->OnFirebaseRemoteConfigLoaded(rules); });
    }
  }

  engine::Node& driver = world.CreateNode("[Run]");
  LevelRecorder& recorder = driver.AddComponent<LevelRecorder>();
  // The caller's counter is captured by reference and must outlive the recorder. It rises even
  // when there is no output stream. Flushing after each line lets a reader follow the run and
  // keeps finished levels on record if it stops early.
  recorder.onLevelFinished = [summaryOut, &levelsFinished](const LevelSummary& summary) {
    levelsFinished += 1;
    if (summaryOut != nullptr) *summaryOut << SummaryLine(summary) << '\n' << std::flush;
  };
  // The recorder cannot see kills by watching the game state, so this hook is its only source for
  // that count.
  if (game::QB_Manager* manager = game::QB_Manager::Instance(world)) {
    manager->Hooks().onEnemyKilled = [&recorder] { recorder.CountEnemyKill(); };
  }
  if (options.autoplay) driver.AddComponent<AutoplayBot>();
}

void InstallGameBehindLoadingScreen(engine::World& world, const RunOptions& options, bool windowed,
                                    GameServices& services, std::ostream* summaryOut, int& levelsFinished) {
  // The loading screen is the only thing created now; the game itself waits for startLoad, which
  // therefore has to be assigned before the controller begins its load.
  engine::Node& loading = world.Instantiate(engine::Prefab("LoadingScreen", &game::LoadingController::Build));
  auto* controller = loading.GetComponent<game::LoadingController>();
  engine::Node* screen = &loading;
  // The whole game comes up in one step (its parts start together); the
  // screen then shows the full bar a moment and goes.
  controller->startLoad = [&world, options, windowed, &services, summaryOut, &levelsFinished,
                           screen](const std::string&) -> std::unique_ptr<game::SceneLoadOperation> {
    // Options are copied into both lambdas because they run after this function has returned. The
    // World, the services and the counter are captured by reference, so the caller must keep them
    // alive until the load has run, and the counter beyond that.
    std::vector<std::function<void()>> steps;
    steps.emplace_back([&world, options, windowed, &services, summaryOut, &levelsFinished] {
      InstallGame(world, options, windowed, services, summaryOut, levelsFinished);
    });
    // The step list is moved into the operation, which then owns it. The second argument is the
    // closing action: it destroys the loading node through the pointer taken above.
    return std::make_unique<game::StepwiseSceneLoad>(std::move(steps), [&world, screen] { world.Destroy(*screen); });
  };
}

// The budget scales with the level count at 60 * 60 * 5 = 18,000 frames each, five minutes at 60
// frames per second. Three levels give 54,000 frames. Zero, meaning no level limit, still gets a
// finite budget of 100 levels, 1,800,000 frames. The constant is 64-bit, so the product is
// computed in 64 bits too.
int64_t DefaultFrameLimit(const RunOptions& options) {
  // Five minutes of play per level (menus and end screens included) is far
  // more than any shipped level takes; a run stuck somewhere stops there.
  constexpr int64_t kFramesPerLevel = 60 * 60 * 5;
  return options.levels > 0 ? kFramesPerLevel * options.levels : kFramesPerLevel * 100;
}

}  // namespace app
