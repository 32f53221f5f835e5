#include "support/WorldFixture.h"

#include "engine/core/FixedStepLoop.h"

namespace {

using testsupport::WorldFixture;

class InputTest : public WorldFixture {
 protected:
  engine::Input& In() { return world->GetInput(); }
};

TEST_F(InputTest, PressHoldReleaseAcrossFrames) {
  In().InjectPointerDown({100, 200});
  EXPECT_FALSE(In().GetPointer()) << "injected input waits for the next frame's sample";
  world->Step();
  EXPECT_TRUE(In().GetPointerDown());
  EXPECT_TRUE(In().GetPointer());
  EXPECT_EQ(In().PointerPosition(), glm::vec2(100, 200));

  In().InjectPointerMove({150, 210});
  world->Step();
  EXPECT_FALSE(In().GetPointerDown());
  EXPECT_TRUE(In().GetPointer());
  EXPECT_EQ(In().PointerPosition(), glm::vec2(150, 210));

  In().InjectPointerUp({160, 210});
  world->Step();
  EXPECT_TRUE(In().GetPointerUp());
  EXPECT_FALSE(In().GetPointer());
  world->Step();
  EXPECT_FALSE(In().GetPointerUp());
}

TEST_F(InputTest, ATapWithinOneFrameIsStillSeen) {
  In().InjectPointerDown({5, 5});
  In().InjectPointerUp({5, 5});
  world->Step();
  EXPECT_TRUE(In().GetPointerDown());
  EXPECT_TRUE(In().GetPointerUp());
  EXPECT_FALSE(In().GetPointer());
}

TEST_F(InputTest, KeysGoDownOncePerPress) {
  In().InjectKeyDown(engine::KeyCode::Space);
  world->Step();
  EXPECT_TRUE(In().GetKeyDown(engine::KeyCode::Space));
  EXPECT_FALSE(In().GetKeyDown(engine::KeyCode::Escape));
  In().InjectKeyDown(engine::KeyCode::Space);  // auto-repeat while held
  world->Step();
  EXPECT_FALSE(In().GetKeyDown(engine::KeyCode::Space));
  EXPECT_TRUE(In().GetKey(engine::KeyCode::Space));
  In().InjectKeyUp(engine::KeyCode::Space);
  world->Step();
  EXPECT_FALSE(In().GetKey(engine::KeyCode::Space));
}

TEST_F(InputTest, ScreenSizeIsNeverZero) {
  In().SetScreenSize(0, -3);
  EXPECT_EQ(In().ScreenWidth(), 1);
  EXPECT_EQ(In().ScreenHeight(), 1);
  In().SetScreenSize(720, 1280);
  EXPECT_EQ(In().ScreenWidth(), 720);
}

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
      {1.0, 5},          // a one-second stall: capped at five, backlog dropped
      {0.95 * step, 1},  // the kept fraction (< one step) plus this makes one
  };
  engine::FixedStepLoop loop(5);
  for (const Case& c : cases) EXPECT_EQ(loop.Advance(c.wall, step), c.expectedSteps) << "wall " << c.wall;
  EXPECT_LT(loop.Accumulated(), step);
}

}  // namespace
