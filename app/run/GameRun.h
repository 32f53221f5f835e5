#pragma once

#include "app/run/AutoplayBot.h"
#include "engine/core/World.h"
#include "game/services/ads/AdServices.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

namespace app {

struct Replay;

struct RunOptions {
  bool headless = false;
  bool autoplay = false;
  BotSpending botSpending = BotSpending::Thrifty;  // what the autoplay bot spends
  BotSkill botSkill = BotSkill::Player;            // how well it reads the road and steers
  int levels = 1;          // stop after this many finished levels (0: no limit)
  std::string summary;     // JSON lines of finished levels: a file, "-" for stdout, empty for none
  int64_t maxFrames = 0;   // 0: a generous limit per level headless, none in a window
  std::string screenshot;  // headless only: draw offscreen and write the last frame here
  std::string remoteConfig;  // remote-config source: a JSON file or URL; empty for none
  std::string events;        // analytics events as JSON lines to this file; empty for none
  std::string record;        // keep the run's seed, content fingerprint and input in this replay file
  std::string trace;         // crowd size over the distance run, a JSON line per level, to this file
};

// What a run keeps outside the World: the ad network stand-ins, which must
// outlive every component that holds them. Declare it before the World.
struct GameServices {
  Corvane::Utils::AdServices ads;
};

// What one composition of the game may vary. Everything else is the game as
// it ships: tests say what they need isolated here and nowhere else.
struct ShippedGameOptions {
  std::filesystem::path contentRoot;
  // Saves, caches, analytics: the player's data folder. Empty: nothing is
  // written anywhere (screenshots).
  std::filesystem::path dataFolder;
  // The player's store in memory even with a data folder (tests that need a
  // clean record every time).
  bool memoryStore = false;
  uint64_t seed = 1;
  // A window: the wall clock drives real time and ads wait for the player.
  bool windowed = false;
  RunOptions run;
  // Every finished level as one JSON line (may be null).
  std::ostream* summaryOut = nullptr;
  // A short line per finished level for the player's terminal (may be null).
  std::ostream* progressOut = nullptr;
  // Every finished level's crowd-by-distance trace as one JSON line (may be null).
  std::ostream* traceOut = nullptr;
  // Recording: every input event and pause of the run is kept here (may be
  // null). Playback: the recorded input drives the game in place of the
  // window and the bot (may be null). Either way real time advances with the
  // frame step, also in a window, so the run plays the same each time.
  Replay* record = nullptr;
  const Replay* replay = nullptr;
  engine::LoggerOptions log;
  // Problems the player must see even with a quiet log (a damaged save set
  // aside): the app prints them on stderr.
  std::function<void(const std::string&)> notice;
};

// The game exactly as `play`, `run` and the end-to-end tests start it: the
// World with a file-backed store, the loading screen, then (one step a frame)
// the event wiring, the outside services and their stand-ins, sound, the game
// scene and its screens, every hook and reader, the level recorder and, with
// autoplay, the bot. The single composition root of the game.
class ShippedGame {
 public:
  explicit ShippedGame(ShippedGameOptions options);
  // Raises the application quit if the run has not, so every save point runs.
  ~ShippedGame();
  ShippedGame(const ShippedGame&) = delete;
  ShippedGame& operator=(const ShippedGame&) = delete;

  engine::World& GetWorld() { return *world; }
  const ShippedGameOptions& Options() const { return options; }
  // Levels whose reward is in the balance (the summary line went out).
  int LevelsFinished() const { return levelsFinished; }
  // The loading screen is gone and the whole game is up.
  bool IsLoaded() const { return loaded; }

 private:
  ShippedGameOptions options;
  GameServices services;  // outlives the World
  std::unique_ptr<engine::World> world;
  int levelsFinished = 0;
  bool loaded = false;
};

// The World options a composition uses: file-backed store in the data folder
// unless asked otherwise.
engine::WorldOptions ShippedWorldOptions(const ShippedGameOptions& options);

// The steps that bring the game up in an existing World, in order; the
// loading screen runs one per frame. `levelsFinished` counts the recorder's
// levels. The screen preview runs them all at once.
std::vector<std::function<void()>> GameInstallSteps(engine::World& world, const ShippedGameOptions& options,
                                                    GameServices& services, int& levelsFinished);
void InstallGame(engine::World& world, const ShippedGameOptions& options, GameServices& services,
                 int& levelsFinished);

// Frames a headless run may take when the caller gives no limit.
int64_t DefaultFrameLimit(const RunOptions& options);

}  // namespace app
