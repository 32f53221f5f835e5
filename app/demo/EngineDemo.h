#pragma once

#include <cstdint>
#include <string>

namespace engine {
class World;
}

namespace app {

// A small scene that exercises the engine runtime headless: a spawner routine
// takes marchers from a pool, they run down a lane while a tween sways the
// lane's gate, and marchers past the end return to the pool. It stands in for
// the game in the README's play command until the game scenes exist, and the
// end-to-end tests use it to check that the binary runs deterministically.
struct EngineDemoResult {
  int64_t frames = 0;
  int spawned = 0;
  int despawned = 0;
  int active = 0;
  double simulatedSeconds = 0.0;
  uint64_t checksum = 0;  // of every marcher's final position; equal seeds give equal sums

  std::string ToJson() const;
};

void BuildEngineDemo(engine::World& world, int marchers);
EngineDemoResult ReadEngineDemo(engine::World& world);

}  // namespace app
