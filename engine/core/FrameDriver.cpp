/*
 * Runs World frames, either back to back up to a limit or paced by a wall clock through
 * FixedStepLoop.
 */
#include "engine/core/FrameDriver.h"

#include "engine/core/FixedStepLoop.h"
#include "engine/core/World.h"

namespace engine {

int64_t FrameDriver::RunHeadless(World& world, int64_t maxFrames, const std::function<bool()>& keepGoing) {
  int64_t frames = 0;
  while (frames < maxFrames && (!keepGoing || keepGoing())) {
    world.Step();
    ++frames;
  }
  return frames;
}

int64_t FrameDriver::RunWindowed(World& world, const WindowedLoopHooks& hooks, int maxCatchUpSteps) {
  FixedStepLoop loop(maxCatchUpSteps);
  int64_t frames = 0;
  double last = hooks.wallSeconds();
  while (hooks.pumpEvents()) {
    const double now = hooks.wallSeconds();
    const double step = world.GetTime().FixedStep();
    const int steps = loop.Advance(now - last, step);
    last = now;
    // Only the last step of a catch-up draws: a slow GPU drops pictures, not game time.
    for (int i = 0; i < steps; ++i) {
      // With a 1/60 s step and 1/30 s elapsed, steps is 2: the first Tick passes draw false, the
      // second true.
      world.Tick(static_cast<float>(step), /*draw=*/i + 1 == steps);
      ++frames;
    }
    // Waits only the rest of a step: 0.006 s when 0.010 of 0.016 is banked.
    if (steps == 0 && hooks.sleepSeconds) hooks.sleepSeconds(step - loop.Accumulated());
  }
  return frames;
}

}  // namespace engine
