/*
 * Drives the world's input with injected events and reads back the polled state. Events wait until
 * world->Step() takes its sample, so the tests inject, step, then check. The down and up flags
 * last one frame, while the held state lasts from press to release.
 */
#include "support/WorldFixture.h"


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
  // Both events land in one sample, so the down and up flags are set together while the held state
  // already reads false.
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
  // The key is already held, so a repeated down event must not raise the down flag a second time.
  world->Step();
  EXPECT_FALSE(In().GetKeyDown(engine::KeyCode::Space));
  EXPECT_TRUE(In().GetKey(engine::KeyCode::Space));
  In().InjectKeyUp(engine::KeyCode::Space);
  world->Step();
  EXPECT_FALSE(In().GetKey(engine::KeyCode::Space));
}

TEST_F(InputTest, ScreenSizeChangesAtTheNextFrameAndIsNeverZero) {
  In().SetScreenSize(0, -3);
  EXPECT_EQ(In().ScreenWidth(), 720) << "a resize waits for the sample like any event";
  world->Step();
  // Both requested sizes, 0 and -3, are raised to 1, so code that divides by width or height meets
  // no zero.
  EXPECT_EQ(In().ScreenWidth(), 1);
  EXPECT_EQ(In().ScreenHeight(), 1);
  In().SetScreenSize(1080, 1920);
  world->Step();
  EXPECT_EQ(In().ScreenWidth(), 1080);
  EXPECT_EQ(In().ScreenHeight(), 1920);
}

}  // namespace
