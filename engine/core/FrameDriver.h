#pragma once

#include <cstdint>
#include <functional>

namespace engine {

class World;

// What a windowed run needs from its platform: events, the wall clock and a way
// to wait. The window backend provides these; tests provide fakes.
struct WindowedLoopHooks {
  std::function<bool()> pumpEvents;          // handles window events; false ends the loop
  std::function<double()> wallSeconds;       // a monotonic clock
  std::function<void(double)> sleepSeconds;  // waits when no step is due yet
};

// Drives a World frame after frame.
class FrameDriver {
 public:
  // Headless: fixed steps as fast as the machine allows, until maxFrames frames
  // ran or keepGoing (checked before each frame) says stop. Returns frames run.
  static int64_t RunHeadless(World& world, int64_t maxFrames, const std::function<bool()>& keepGoing = {});

  // Windowed: wall time becomes whole fixed steps through FixedStepLoop, with at
  // most `maxCatchUpSteps` per iteration so a stall slows the game instead of
  // freezing it. The steps of one iteration draw once, after the last of them.
  // Returns frames run.
  static int64_t RunWindowed(World& world, const WindowedLoopHooks& hooks, int maxCatchUpSteps = 5);
};

}  // namespace engine
