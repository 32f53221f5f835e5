#pragma once

namespace engine {

// Turns wall-clock time into a whole number of fixed simulation steps for the
// windowed loop. When more than the catch-up cap is due, the whole backlog is
// dropped, so a stall (a dragged
// window, a breakpoint) slows the game down instead of spiralling.
class FixedStepLoop {
 public:
  explicit FixedStepLoop(int maxCatchUpSteps = 5) : maxCatchUpSteps(maxCatchUpSteps) {}

  // Adds elapsed wall time and returns how many steps of `step` seconds to run now.
  int Advance(double wallSeconds, double step);

  double Accumulated() const { return accumulator; }
  int MaxCatchUpSteps() const { return maxCatchUpSteps; }

 private:
  int maxCatchUpSteps;
  double accumulator = 0.0;
};

}  // namespace engine
