#include "engine/core/FixedStepLoop.h"

#include <gtest/gtest.h>

namespace {

TEST(FixedStepLoopTest, TurnsWallTimeIntoCappedWholeSteps) {
  constexpr double step = 1.0 / 60.0;
  struct Case {
    double wall;
    int expectedSteps;
  };
  // Each case continues from the previous one's leftover time.
  const Case cases[] = {
      {0.5 * step, 0},   // not a whole step yet
      {0.6 * step, 1},   // 1.1 steps: one, 0.1 left
      {2.0 * step, 2},   // 2.1 steps: two
      {1.0, 5},          // a one-second stall: capped at five, the backlog dropped
      {0.95 * step, 0},  // so nothing is owed from before
      {0.1 * step, 1},
      {1.0 / 30.0, 2},   // a 30 fps wall frame is exactly two steps
  };
  engine::FixedStepLoop loop(5);
  for (const Case& c : cases) EXPECT_EQ(loop.Advance(c.wall, step), c.expectedSteps) << "wall " << c.wall;
  EXPECT_LT(loop.Accumulated(), step);
}

}  // namespace
