#include "engine/core/FixedStepLoop.h"

namespace engine {

int FixedStepLoop::Advance(double wallSeconds, double step) {
  if (step <= 0.0) return 0;
  if (wallSeconds > 0.0) accumulator += wallSeconds;
  // The step comes from a float; a hair of slack keeps a 30 fps wall frame at
  // exactly two 60 fps steps.
  constexpr double kSlack = 1e-7;
  int steps = 0;
  while (accumulator + kSlack >= step && steps < maxCatchUpSteps) {
    accumulator -= step;
    ++steps;
  }
  if (accumulator < 0.0) accumulator = 0.0;
  if (accumulator + kSlack >= step) accumulator = 0.0;  // over the cap: the backlog is dropped
  return steps;
}

}  // namespace engine
