#pragma once

#include "game/services/ads/AdServices.h"

#include <cstdint>
#include <iosfwd>
#include <string>

namespace engine {
class World;
}

namespace app {

struct RunOptions {
  bool headless = false;
  bool autoplay = false;
  int levels = 1;          // stop after this many finished levels (0: no limit)
  std::string summary;     // JSON lines of finished levels: a file, "-" for stdout, empty for none
  int64_t maxFrames = 0;   // 0: a generous limit per level headless, none in a window
  std::string screenshot;  // headless only: draw offscreen and write the last frame here
  std::string remoteConfig;  // remote-config source: a JSON file or URL; empty for none
  std::string events;        // analytics events as JSON lines to this file; empty for none
};

// What a run ended with.
struct RunResult {
  int levelsFinished = 0;
  int64_t frames = 0;
  bool hitFrameLimit = false;
};

// What a run keeps outside the World: the ad network stand-ins, which must
// outlive every component that holds them. Declare it before the World.
struct GameServices {
  Corvane::Utils::AdServices ads;
};

// Builds the game's scene in the World with its services, sound and screens,
// and with autoplay the bot; every finished level goes to `summaryOut` (may
// be null) as one JSON line. `windowed` makes ads wait for the player.
void InstallGame(engine::World& world, const RunOptions& options, bool windowed, GameServices& services,
                 std::ostream* summaryOut, int& levelsFinished);

// The same game brought up behind the loading screen, as a player starts it:
// the screen shows its bar, the game is built, and the screen goes.
void InstallGameBehindLoadingScreen(engine::World& world, const RunOptions& options, bool windowed,
                                    GameServices& services, std::ostream* summaryOut, int& levelsFinished);

// Frames a headless run may take when the caller gives no limit.
int64_t DefaultFrameLimit(const RunOptions& options);

}  // namespace app
