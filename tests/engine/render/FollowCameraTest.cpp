// The follow camera: offset, easing, axis locks, switching off, losing its target.
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/render/FollowCamera.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

namespace {

// Runs a FollowCamera on one node while it follows another, and compares the eye's position with
// the target's position plus the offset. The constructor wires both nodes together, and the tests
// then move the target and let the world step, or call SnapToTarget to place the camera at once. A
// smoothTime of zero makes the camera arrive in a single step, so those tests can expect set
// coordinates. The target reference must not be used once a test has destroyed that node.
class FollowCameraTest : public testsupport::WorldFixture {
 protected:
  FollowCameraTest() : target(world->CreateNode("Target")), eye(world->CreateNode("Eye")) {
    follow = &eye.AddComponent<engine::FollowCamera>();
    follow->target = &target;
    follow->offset = {0.0f, 6.0f, -8.0f};
    follow->lookOffset = {0.0f, 0.0f, 4.0f};
  }

  // Distance left to the resting point. It reads target, so it can be used only while that node
  // exists.
  float DistanceToGoal() const { return glm::length(eye.GetPosition() - (target.GetPosition() + follow->offset)); }

  engine::Node& target;
  engine::Node& eye;
  engine::FollowCamera* follow = nullptr;
};

TEST_F(FollowCameraTest, SnapsToTheOffsetAndLooksAtTheTarget) {
  target.SetPosition({2.0f, 0.0f, 10.0f});
  follow->SnapToTarget();
  EXPECT_NEAR(DistanceToGoal(), 0.0f, 1e-5f);
  const glm::vec3 towardFocus = glm::normalize(target.GetPosition() + follow->lookOffset - eye.GetPosition());
  // Both vectors have length 1, so a dot product of 1 means they point the same way.
  EXPECT_NEAR(glm::dot(eye.Forward(), towardFocus), 1.0f, 1e-5f);
}

TEST_F(FollowCameraTest, EasesAfterAMovingTargetAndCatchesUpWhenItStops) {
  follow->smoothTime = 0.2f;
  follow->SnapToTarget();
  // The target moves on while the camera eases, so a gap has to remain. The two bounds below check
  // that there is one and that it does not run away.
  Simulate(1.0f, [&] { target.Translate({0.0f, 0.0f, 0.2f}); });
  const float lag = DistanceToGoal();
  EXPECT_GT(lag, 0.1f) << "a smoothed camera trails a running target";
  EXPECT_LT(lag, 5.0f) << "but keeps up";
  // Two seconds are ten times the smoothing time, enough for the gap to close.
  Simulate(2.0f);
  EXPECT_LT(DistanceToGoal(), 0.01f);
}

TEST_F(FollowCameraTest, LockedAxesKeepTheCamerasOwnCoordinate) {
  follow->smoothTime = 0.0f;
  follow->followX = false;
  eye.SetPosition({-3.0f, 0.0f, 0.0f});
  target.SetPosition({5.0f, 1.0f, 20.0f});
  Steps(1);
  EXPECT_FLOAT_EQ(eye.GetPosition().x, -3.0f);
  // Height and depth still follow: 1 + 6 = 7 and 20 - 8 = 12. Only x keeps the eye's own -3.
  EXPECT_FLOAT_EQ(eye.GetPosition().y, 7.0f);
  EXPECT_FLOAT_EQ(eye.GetPosition().z, 12.0f);
}

TEST_F(FollowCameraTest, SwitchedOffItLeavesTheCameraToOthers) {
  follow->smoothTime = 0.0f;
  follow->SetEnabled(false);
  eye.SetPosition({1.0f, 2.0f, 3.0f});
  target.SetPosition({0.0f, 0.0f, 50.0f});
  Steps(5);
  // Exact equality, because a disabled component must not write the position at all.
  EXPECT_EQ(eye.GetPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
  follow->SetEnabled(true);
  Steps(1);
  EXPECT_NEAR(DistanceToGoal(), 0.0f, 1e-4f);
}

TEST_F(FollowCameraTest, ADestroyedTargetIsDroppedAndTheCameraStays) {
  follow->smoothTime = 0.0f;
  Steps(1);
  // Taken after one step, when the camera already stands at its goal, so later movement could come
  // only from losing the target.
  const glm::vec3 before = eye.GetPosition();
  world->Destroy(target);
  Steps(3);
  // The component clears its own pointer to the destroyed node, so later steps have nothing stale
  // to read.
  EXPECT_EQ(follow->target, nullptr);
  EXPECT_EQ(eye.GetPosition(), before);
}

}  // namespace
