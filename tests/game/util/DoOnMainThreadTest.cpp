/*
 * Tests a queue that carries work from other threads to the main one, and a label that shows the
 * smoothed frame rate. Both do their work while the world steps.
 */
#include "game/util/DoOnMainThread.h"

#include "game/util/FpsDisplay.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class DoOnMainThreadTest : public testsupport::WorldFixture {};

TEST_F(DoOnMainThreadTest, WorkFromAnotherThreadRunsOnTheMainThreadInTheNextFrame) {
  auto& dispatcher = game::DoOnMainThread::Ensure(*world);
  EXPECT_EQ(&game::DoOnMainThread::Ensure(*world), &dispatcher);
  const auto mainThread = std::this_thread::get_id();
  std::vector<std::string> ran;
  std::thread worker([&] {
    dispatcher.QueueOnMainThread([&] {
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      ran.push_back("first");
      // Queued while draining: runs in the same frame.
      dispatcher.QueueOnMainThread([&] { ran.push_back("second"); });
    });
  });
  // Joining first makes sure the work is queued before the check, so an empty list means that it
  // is waiting for a frame and did not run on the worker.
  worker.join();
  EXPECT_TRUE(ran.empty());
  Steps(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

TEST_F(DoOnMainThreadTest, TheFrameRateLabelSmoothsTheFrameTime) {
  auto& canvasNode = world->CreateNode("Canvas");
  canvasNode.AddComponent<engine::Canvas>();
  auto& display = game::FpsDisplay::Create(*world, canvasNode);
  Steps(10);
  EXPECT_EQ(display.fpsTxt->text, "") << "hidden until asked";
  display.isShow = true;
  Steps(1);
  // The ten hidden frames added nothing. The first shown frame moves the average a tenth of the
  // way from 0 to 1/60 s.
  EXPECT_NEAR(display.deltaTime, 0.1f / 60.0f, 1e-6f);
  // Each frame leaves nine tenths of the remaining error, so after 300 frames the average has
  // settled at 1/60 s.
  Steps(300);
  EXPECT_NEAR(display.fps, 60.0f, 0.01f);
  EXPECT_NEAR(display.msec, 1000.0f / 60.0f, 0.01f);
  EXPECT_EQ(display.fpsTxt->text, "60");
}

}  // namespace
