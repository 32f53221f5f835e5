#pragma once

#include "engine/core/SceneSingleton.h"
#include "engine/math/MathTypes.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {
class World;
}

namespace game {

// What the game core tells the rest of the game: sound, tracking, the
// frame-rate counter, the screens, the crowd label and the run's
// bookkeeping. The core raises these and knows nothing of who listens; the
// composition root and the scene builder subscribe the listeners. Every event
// has a name for logs and the wiring test.
namespace events {

// Sound catalogue.
struct StopRunningSound { static constexpr std::string_view kName = "StopRunningSound"; };
struct PlayRunningSound { static constexpr std::string_view kName = "PlayRunningSound"; };
struct PlayBackgroundMusic { static constexpr std::string_view kName = "PlayBackgroundMusic"; };
struct StopBackgroundMusic { static constexpr std::string_view kName = "StopBackgroundMusic"; };
struct PlayApplauseSound { static constexpr std::string_view kName = "PlayApplauseSound"; };
// The long-shot routine at a level of 0..3 (0 silences the crowd's gunfire).
struct PlayLongShootSound {
  static constexpr std::string_view kName = "PlayLongShootSound";
  int volleys = 0;
};
// Individual per-gun shot sounds on (small crowd) or off.
struct SetIndependentShootingSfx {
  static constexpr std::string_view kName = "SetIndependentShootingSfx";
  bool on = false;
};
// One gun fired: "PlaySoundPistol", "PlaySoundRifle", "PlaySoundCrossbow"; the
// catalogue plays it only while individual shot sounds are on.
struct GunShot {
  static constexpr std::string_view kName = "GunShot";
  std::string_view shotSound;
};
// A bomb or barrel went off.
struct PlaySoundBoom { static constexpr std::string_view kName = "PlaySoundBoom"; };

// First-time-user tracking.
struct LogActionPhase { static constexpr std::string_view kName = "LogActionPhase"; };
struct LogActionPhase10 { static constexpr std::string_view kName = "LogActionPhase10"; };
struct LogActionPhase20 { static constexpr std::string_view kName = "LogActionPhase20"; };
struct LogActionPhase30 { static constexpr std::string_view kName = "LogActionPhase30"; };
struct LogLevelUnlock1 {
  static constexpr std::string_view kName = "LogLevelUnlock1";
  std::string result;  // "Win" / "Lose"
};
struct LogLevelUnlock2 {
  static constexpr std::string_view kName = "LogLevelUnlock2";
  std::string result;
};
struct LogActionPhaseResult { static constexpr std::string_view kName = "LogActionPhaseResult"; };
struct LogActionPhaseFail {
  static constexpr std::string_view kName = "LogActionPhaseFail";
  float progress = 0.0f;
  float playTime = 0.0f;
};

// Product tracking.
struct TrackGameStart {
  static constexpr std::string_view kName = "TrackGameStart";
  std::string booster;
};
struct TrackGameResult {
  static constexpr std::string_view kName = "TrackGameResult";
  std::string coins;
  std::string seconds;
  bool win = false;
};

// Frame-rate counter.
struct StartFpsCounting { static constexpr std::string_view kName = "StartFpsCounting"; };
struct StopFpsCounting {
  static constexpr std::string_view kName = "StopFpsCounting";
  bool withLogging = false;
};

// An enemy of the registry died (run summaries count them).
struct EnemyKilled { static constexpr std::string_view kName = "EnemyKilled"; };

// Screens. The core says what the player should see and what the screen's
// buttons do; the GUI listener (game/ui/ScreenEvents.h) picks the screens.
struct ShowMainMenu { static constexpr std::string_view kName = "ShowMainMenu"; };
struct ShowGameplayScreen {
  static constexpr std::string_view kName = "ShowGameplayScreen";
  std::function<void()> onSetting;
};
// The HUD's distance bar, 0..100.
struct GameplayProgress {
  static constexpr std::string_view kName = "GameplayProgress";
  float percent = 0.0f;
};
struct ShowSettingScreen {
  static constexpr std::string_view kName = "ShowSettingScreen";
  bool paused = false;
  std::function<void()> onClose;
};
struct HideSettingScreen { static constexpr std::string_view kName = "HideSettingScreen"; };
// The end screen replaces the HUD.
struct ShowEndScreen {
  static constexpr std::string_view kName = "ShowEndScreen";
  std::function<void()> onHome;
  bool win = false;
  float coins = 0.0f;
};
struct HideEndScreen { static constexpr std::string_view kName = "HideEndScreen"; };
// The boss's health bar and the countdown bar of its next attack, 0..100.
struct BossHealthShown {
  static constexpr std::string_view kName = "BossHealthShown";
  float percent = 0.0f;
};
struct BossCountDownShown {
  static constexpr std::string_view kName = "BossCountDownShown";
  float percent = 0.0f;
};

// The crowd-count label over the runner.
struct CrowdLabelShown {
  static constexpr std::string_view kName = "CrowdLabelShown";
  bool visible = false;
};
struct CrowdCountChanged {
  static constexpr std::string_view kName = "CrowdCountChanged";
  int count = 0;
};
struct CrowdColorChanged {
  static constexpr std::string_view kName = "CrowdColorChanged";
  int colorId = 0;
  engine::Vector4 color{1.0f};
  int count = 0;
};

}  // namespace events

// One list of handlers per event type. Raising a type that is not in the list
// does not compile, so every event the game raises is one the wiring test sees.
template <class... Events>
class EventChannels {
 public:
  template <class E>
  using Handler = std::function<void(const E&)>;

  template <class E>
  void Subscribe(Handler<E> handler) {
    Channel<E>().push_back(std::move(handler));
  }

  // Handlers run in subscription order. One subscribed while the event is
  // being delivered hears the next one.
  template <class E>
  void Raise(const E& event) const {
    const std::vector<Handler<E>>& handlers = Channel<E>();
    const size_t count = handlers.size();
    for (size_t i = 0; i < count; ++i) handlers[i](event);
  }

  template <class E>
  size_t SubscriberCount() const {
    return Channel<E>().size();
  }

  // Calls visit.template operator()<E>() for every event type, in list order.
  template <class Visit>
  static void ForEachEventType(Visit&& visit) {
    (visit.template operator()<Events>(), ...);
  }

 private:
  template <class E>
  std::vector<Handler<E>>& Channel() {
    static_assert((std::is_same_v<E, Events> || ...), "add the event to GameEvents' list");
    return std::get<std::vector<Handler<E>>>(channels);
  }
  template <class E>
  const std::vector<Handler<E>>& Channel() const {
    static_assert((std::is_same_v<E, Events> || ...), "add the event to GameEvents' list");
    return std::get<std::vector<Handler<E>>>(channels);
  }

  std::tuple<std::vector<Handler<Events>>...> channels;
};

using GameEventChannels =
    EventChannels<events::StopRunningSound, events::PlayRunningSound, events::PlayBackgroundMusic,
                  events::StopBackgroundMusic, events::PlayApplauseSound, events::PlayLongShootSound,
                  events::SetIndependentShootingSfx, events::GunShot, events::PlaySoundBoom, events::LogActionPhase,
                  events::LogActionPhase10, events::LogActionPhase20, events::LogActionPhase30,
                  events::LogLevelUnlock1, events::LogLevelUnlock2, events::LogActionPhaseResult,
                  events::LogActionPhaseFail, events::TrackGameStart, events::TrackGameResult,
                  events::StartFpsCounting, events::StopFpsCounting, events::EnemyKilled, events::ShowMainMenu,
                  events::ShowGameplayScreen, events::GameplayProgress, events::ShowSettingScreen,
                  events::HideSettingScreen, events::ShowEndScreen, events::HideEndScreen, events::BossHealthShown, events::BossCountDownShown, events::CrowdLabelShown,
                  events::CrowdCountChanged, events::CrowdColorChanged>;

// The World's game events: a scene singleton, made on first use, so a unit
// raising an event in a test without the full game simply has no listener.
class GameEvents : public engine::SceneSingleton<GameEvents>, public GameEventChannels {
 public:
  static GameEvents& Of(engine::World& world);
};

}  // namespace game
