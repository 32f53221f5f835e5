/*
 * Checks how FrameDriver turns a step count or wall time into World frames. The windowed test
 * replaces clock, event pump and sleep with hooks that share a few local counters, so timing is
 * scripted and no real time passes. A renderer owned by the World logs the frame number at each
 * draw.
 */
#include "support/WorldFixture.h"

#include "engine/core/FrameDriver.h"

#include <memory>
#include <vector>

namespace {

// Counts the pictures drawn and the frame each was drawn in.
class CountingRenderer : public engine::SceneRenderer {
 public:
  explicit CountingRenderer(engine::World& world) : world(world) {}
  void Render() override { drawnAtFrame.push_back(world.GetTime().frameCount); }
  engine::World& world;
  std::vector<int64_t> drawnAtFrame;
};

TEST(FrameDriverTest, HeadlessRunsFixedStepsUntilToldToStop) {
  engine::World world(testsupport::QuietWorldOptions());
  EXPECT_EQ(engine::FrameDriver::RunHeadless(world, 120), 120);
  EXPECT_NEAR(world.GetTime().time, 2.0, 1e-4);
  // The world already stands at frame 120, so the condition ends the run after 30 more, far below
  // the limit of 1000.
  const int64_t ran =
      engine::FrameDriver::RunHeadless(world, 1000, [&] { return world.GetTime().frameCount < 150; });
  EXPECT_EQ(ran, 30);
}

TEST(FrameDriverTest, WindowedTurnsWallTimeIntoCappedStepsAndDrawsOnceAfterTheCatchUp) {
  engine::World world(testsupport::QuietWorldOptions());
  auto counting = std::make_unique<CountingRenderer>(world);
  // Taken before the pointer is moved into the world, since `counting` is empty afterwards.
  CountingRenderer& drawn = *counting;
  world.SetRenderer(std::move(counting));
  // Wall time seen at each iteration: smooth 30 fps, then a two-second stall,
  // then a fast monitor that is not yet due a step.
  const std::vector<double> wall = {0.0, 1.0 / 30, 2.0 / 30, 2.0 / 30 + 2.0, 2.0 / 30 + 2.0 + 0.004};
  size_t clockReads = 0;
  int iterations = 0;
  std::vector<double> sleeps;
  std::vector<int64_t> framesAfterIteration;
  engine::WindowedLoopHooks hooks;
  // The index stops at the last entry, so extra clock reads see time stand still instead of
  // running past the vector.
  hooks.wallSeconds = [&] { return wall[std::min(clockReads++, wall.size() - 1)]; };
  hooks.pumpEvents = [&] {
    // The pump opens an iteration, so it records what the previous one left; the fifth call
    // records the fourth result and then ends the loop.
    if (iterations > 0) framesAfterIteration.push_back(world.GetTime().frameCount);
    return ++iterations <= 4;
  };
  hooks.sleepSeconds = [&](double seconds) { sleeps.push_back(seconds); };

  const int64_t frames = engine::FrameDriver::RunWindowed(world, hooks, 5);
  EXPECT_EQ(framesAfterIteration, (std::vector<int64_t>{2, 4, 9, 9}))
      << "two steps per 30 fps frame; a stall is capped at five; 4 ms is not a whole step";
  EXPECT_EQ(frames, 9);
  EXPECT_EQ(drawn.drawnAtFrame, (std::vector<int64_t>{2, 4, 9}))
      << "one picture per iteration that stepped, after its last step; none while no step is due";
  ASSERT_EQ(sleeps.size(), 1u);
  EXPECT_GT(sleeps[0], 0.0);
  EXPECT_LT(sleeps[0], 1.0 / 60);
}

}  // namespace
