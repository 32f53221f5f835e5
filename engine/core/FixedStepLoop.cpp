#include "engine/core/FixedStepLoop.h"

namespace engine {

int FixedStepLoop::Advance(double wallSeconds, double step) {
  if (step <= 0.0) return 0;
  if (wallSeconds > 0.0) accumulator += wallSeconds;
  int steps = 0;
  while (accumulator >= step && steps < maxCatchUpSteps) {
    accumulator -= step;
    ++steps;
  }
  if (steps == maxCatchUpSteps && accumulator >= step) {
    // Keep the fractional remainder only; the rest of the backlog is dropped.
    while (accumulator >= step) accumulator -= step;
  }
  return steps;
}

}  // namespace engine
