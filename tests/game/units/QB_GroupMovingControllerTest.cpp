/*
 * Checks the runner that carries the crowd along the road: its travel, its steering through
 * curves, the player's drags and the camera moves. Two inputs are kept apart: UpdateGroupMove
 * moves the runner's node along its heading, while UpdateInput shifts the anchor sideways within
 * that node. The tests call both by hand, and pointer events take effect after a world step
 * followed by UpdateInput. Init has to come first, since it sets the direction of the run and
 * clears what the last run left.
 */
#include "game/units/QB_GroupMovingController.h"

#include "engine/math/MathUtil.h"
#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "game/level/QB_CurzePoint.h"
#include "tests/game/units/UnitsFixture.h"

#include <gtest/gtest.h>

namespace unitstest {
namespace {

using engine::Vector3;

class QB_GroupMovingControllerTest : public UnitsFixture {
 protected:
  // The base fixture creates the world and the runner, so it goes first. A width of 720 pixels
  // makes drags easy to work out: 180 pixels are a quarter.
  void SetUp() override {
    UnitsFixture::SetUp();
    world->GetInput().SetScreenSize(720, 1280);
    runner->Init(false);
  }

  // Local x runs against world x here: a local -2 lies at world +2.
  float AnchorX() const { return runner->CenterOfFormation()->GetLocalPosition().x; }

  // Frames with the pointer down, moving by `dx` pixels each frame.
  void Drag(float startX, float dx, int frames) {
    engine::Input& input = world->GetInput();
    // The touch gets a frame of its own, because the first frame just records where the finger is.
    // The pointer is still down on return, so a test lifts it before dragging again.
    input.InjectPointerDown({startX, 600.0f});
    world->Step();
    runner->UpdateInput();
    float x = startX;
    for (int i = 0; i < frames; ++i) {
      x += dx;
      input.InjectPointerMove({x, 600.0f});
      world->Step();
      runner->UpdateInput();
    }
  }

  void Run(float seconds) {
    Simulate(seconds, [&] { runner->UpdateGroupMove(world->GetTime().FixedStep()); });
  }
};

TEST_F(QB_GroupMovingControllerTest, RunsTwentyUnitsInTwoSecondsOnAStraightRoad) {
  Run(2.0f);
  EXPECT_NEAR(runner->TotalTravelDistance(), 20.0f, 1e-3f);
  EXPECT_NEAR(runner->GetNode().GetPosition().z, 20.0f, 1e-3f);
  EXPECT_NEAR(runner->GetNode().GetPosition().x, 0.0f, 1e-4f);
}

TEST_F(QB_GroupMovingControllerTest, BonusLevelRunsBackwardsFacingItsStart) {
  // SetUp has already initialised a normal run, and this call replaces it. The runner then moves
  // along -z while its node still faces +z.
  runner->Init(true);
  Run(1.0f);
  EXPECT_NEAR(runner->GetNode().GetPosition().z, -10.0f, 1e-3f);
  EXPECT_GT(runner->GetNode().Forward().z, 0.999f);
}

TEST_F(QB_GroupMovingControllerTest, InitResetsTheRunAndFindsTheCoinTarget) {
  // Leave traces of a run in each value that Init is expected to reset.
  Run(0.5f);
  runner->CenterOfFormation()->SetLocalPosition({2.0f, 0.0f, 0.0f});
  runner->GetNode().SetLocalEulerAngles({0.0f, 30.0f, 0.0f});
  runner->startCurve = true;
  runner->coinPos = nullptr;
  runner->Init(false);
  EXPECT_EQ(runner->TotalTravelDistance(), 0.0f);
  EXPECT_FALSE(runner->startCurve);
  EXPECT_EQ(runner->CenterOfFormation()->GetLocalPosition(), engine::kZero);
  EXPECT_LT(engine::Distance(runner->velocity, engine::kForward), 1e-5f);
  ASSERT_NE(runner->CoinPos(), nullptr);
  EXPECT_EQ(runner->CoinPos()->GetName(), "CoinPos");
  EXPECT_TRUE(log.Contains("Init group moving"));
}

TEST_F(QB_GroupMovingControllerTest, FirstFrameOfATouchNeverMoves) {
  // The touch lands far from the middle, so an anchor that jumped to the finger would show up
  // here.
  world->GetInput().InjectPointerDown({700.0f, 600.0f});
  world->Step();
  runner->UpdateInput();
  EXPECT_EQ(AnchorX(), 0.0f);
  EXPECT_EQ(runner->touchCount, 1);
}

TEST_F(QB_GroupMovingControllerTest, DragShiftsTheAnchorByItsShareOfTheScreenWidth) {
  Drag(100.0f, 18.0f, 10);  // a quarter of the width
  EXPECT_NEAR(AnchorX(), -8.0f * 0.25f, 1e-4f);
  // Drawn on screen the crowd follows the finger: right is world +x for a camera looking along +z.
  EXPECT_NEAR(runner->CenterOfFormation()->GetPosition().x, 2.0f, 1e-4f);
  world->GetInput().InjectPointerUp({280.0f, 600.0f});
  world->Step();
  runner->UpdateInput();
  EXPECT_EQ(runner->touchCount, 0);
  // A new touch far away starts from where the anchor is.
  Drag(600.0f, -9.0f, 4);
  // Four moves of -9 pixels make -36, which is 8 x 36 / 720 = 0.4 back, from -2 to -1.6.
  EXPECT_NEAR(AnchorX(), -2.0f + 8.0f * 36.0f / 720.0f, 1e-4f);
}

TEST_F(QB_GroupMovingControllerTest, DragsStopExactlyAtTheLimits) {
  // The 600 pixels ask for a shift of about 6.67, more than the limit allows. The comparison is
  // exact because the anchor must rest on the limit itself.
  Drag(0.0f, -200.0f, 3);
  EXPECT_EQ(AnchorX(), runner->limitRight);
  world->GetInput().InjectPointerUp({0.0f, 600.0f});
  world->Step();
  runner->UpdateInput();
  Drag(0.0f, 200.0f, 3);
  EXPECT_EQ(AnchorX(), runner->limitLeft);
}

TEST_F(QB_GroupMovingControllerTest, SteeringIsTheHeadingErrorOverTheMass) {
  runner->GetNode().SetPosition(engine::kZero);
  runner->velocity = engine::kForward;
  const Vector3 steering = runner->GetSteering({10.0f, 0.0f, 0.0f});
  // The wanted heading (1, 0, 0) minus the present (0, 0, 1) is (1, 0, -1), and a mass of 10 makes
  // it (0.1, 0, -0.1).
  EXPECT_LT(engine::Distance(steering, Vector3(0.1f, 0.0f, -0.1f)), 1e-5f);
  // A target at the runner's own position has no direction. It counts as zero, so the old heading
  // alone is left to subtract.
  EXPECT_LT(engine::Distance(runner->GetSteering(engine::kZero), Vector3(0.0f, 0.0f, -0.1f)), 1e-5f);
}

TEST_F(QB_GroupMovingControllerTest, CurveMarkersSnapTheRunnerAndStraightenItsHeading) {
  engine::Node& begin = Marker("CurzePointBegin", {0.0f, 0.0f, 5.0f});
  engine::Node& end = world->CreateNode("CurveEnd");
  end.SetPosition({10.0f, 0.0f, 15.0f});
  begin.AddComponent<game::QB_CurzePoint>().endPoint = &end;
  engine::Node& exit = Marker("CurzePointEnd", {12.0f, 0.0f, 17.0f});
  exit.SetEulerAngles({0.0f, 90.0f, 0.0f});  // the road goes on along +x

  bool snapped = false;
  // At 10 units per second the marker at z = 5 is met after about half a second, which leaves some
  // 0.2 s of turning.
  Simulate(0.7f, [&] {
    // Looked at before UpdateGroupMove, since the move would carry the runner off the marker
    // again.
    if (runner->startCurve && !snapped) {
      snapped = true;
      EXPECT_LT(engine::Distance(runner->GetNode().GetPosition(), begin.GetPosition()), 1e-4f);
    }
    runner->UpdateGroupMove(world->GetTime().FixedStep());
  });
  EXPECT_TRUE(snapped);
  ASSERT_TRUE(runner->startCurve);
  EXPECT_EQ(runner->curveEndPointPos, end.GetPosition());
  EXPECT_GT(runner->velocity.x, 0.3f);  // turning toward the end point

  // The end marker works at once: the runner jumps to its position and takes its forward axis, +x
  // after a yaw of 90 degrees, as the exact heading.
  runner->OnTriggerEnter(ColliderOf(exit));
  EXPECT_FALSE(runner->startCurve);
  EXPECT_EQ(runner->GetNode().GetPosition(), exit.GetPosition());
  EXPECT_LT(engine::Distance(runner->velocity, engine::kRight), 1e-5f);
}

TEST_F(QB_GroupMovingControllerTest, CoinTargetShiftFollowsTheCoinButton) {
  struct Case {
    float cornerX;
    float shift;
  };
  // The outer cases fit -x - 1.7: a corner at -1 gives -0.7 and one at -3 gives 1.3. The corners
  // from -2.6 to -2.5 give no shift at all.
  for (const Case& c : {Case{-1.0f, -0.7f}, Case{-2.5f, 0.0f}, Case{-2.55f, 0.0f}, Case{-2.6f, 0.0f},
                        Case{-3.0f, 1.3f}}) {
    EXPECT_FLOAT_EQ(game::QB_GroupMovingController::CoinPosShift(c.cornerX), c.shift) << c.cornerX;
  }
  const float before = runner->CoinPos()->GetLocalPosition().x;
  runner->CalculateCoinPos();  // no HUD: stays
  EXPECT_EQ(runner->CoinPos()->GetLocalPosition().x, before);
  runner->coinButtonCornerX = [](float& x) {
    x = -3.0f;
    return true;
  };
  runner->CalculateCoinPos();
  runner->CalculateCoinPos();  // adds up at every call
  // Two calls with a shift of 1.3 make 2.6.
  EXPECT_NEAR(runner->CoinPos()->GetLocalPosition().x, before + 2.6f, 1e-5f);
}

TEST_F(QB_GroupMovingControllerTest, CameraMovesForTheEndingAndBackForTheMenu) {
  engine::Node& eye = world->CreateNode("Camera");
  auto& camera = eye.AddComponent<engine::Camera>();
  auto& follow = eye.AddComponent<engine::FollowCamera>();
  follow.target = &runner->GetNode();
  engine::Node& rest = world->CreateNode("InitCamera");
  rest.SetPosition({0.0f, 9.0f, -11.0f});
  runner->camera = &camera;
  runner->cameraFollow = &follow;
  runner->initCameraTransform = &rest;

  runner->OnEnableFollowCamera(true);
  EXPECT_TRUE(follow.IsEnabled());
  runner->OnEndingCamera({3.0f, 12.0f, 40.0f});
  // Following must be off during the ending, or it would compete with the move for the camera's
  // position.
  EXPECT_FALSE(follow.IsEnabled());
  // Stops partway, so the field of view must lie between 60 and 75. This shows a gradual change,
  // not a jump.
  Simulate(0.4f);
  EXPECT_GT(camera.fieldOfView, 60.0f);
  EXPECT_LT(camera.fieldOfView, 75.0f);
  Simulate(0.5f);
  EXPECT_FLOAT_EQ(camera.fieldOfView, 75.0f);
  EXPECT_LT(engine::Distance(eye.GetPosition(), Vector3(3.0f, 12.0f, 40.0f)), 1e-4f);

  runner->ResetCamera();
  // Read without a step in between: the reset takes effect at once.
  EXPECT_FLOAT_EQ(camera.fieldOfView, 60.0f);
  EXPECT_EQ(eye.GetPosition(), rest.GetPosition());

  runner->MoveCameraIfLevelBoss();
  Simulate(0.6f);
  // From the rest position (0, 9, -11) the boss move changes just the height, to 12. The forward
  // move below brings it back to 9 and draws the camera away to z = -18.41.
  EXPECT_LT(engine::Distance(eye.GetLocalPosition(), Vector3(0.0f, 12.0f, -11.0f)), 1e-4f);
  runner->MoveCameraIfMoveDirectionForward();
  Simulate(0.6f);
  EXPECT_LT(engine::Distance(eye.GetLocalPosition(), Vector3(0.0f, 9.0f, -18.41f)), 1e-4f);
}

}  // namespace
}  // namespace unitstest
