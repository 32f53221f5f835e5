/*
 * Tests the rules shared by units: taking damage, being reset, steering toward the crowd's anchor,
 * falling, freezing and switching parts on or off. MakeUnit builds a unit with a body, a collider
 * and a shadow child, and runs Init on it. Most tests then call one method and read the hit points
 * or the body's velocity back at once. Those about falling, pausing and freezing also step the
 * world, to see where the unit really ends up.
 */
#include "game/units/QB_CharacterController.h"

#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/game/units/UnitsFixture.h"

#include <gtest/gtest.h>

namespace unitstest {
namespace {

using engine::Vector3;

// The base rules with a unit that only counts its deaths.
class CountingUnit : public game::QB_CharacterController {
 public:
  // How often the base class asked for the death check.
  int checks = 0;
  // Only counts, so a unit whose hit points run out stays in place and can still be inspected.
  void CheckDead() override { ++checks; }
};

class QB_CharacterControllerTest : public UnitsFixture {
 protected:
  // The body, collider and Shadow child are in place before the unit is added and Init runs; later
  // tests reach all three through the unit itself.
  CountingUnit& MakeUnit(Vector3 at = engine::kZero) {
    engine::Node& node = world->CreateNode("Unit");
    node.SetPosition(at);
    auto& body = node.AddComponent<engine::Rigidbody>();
    // Without gravity, any vertical motion comes from the unit's own code or from a velocity that
    // a test sets.
    body.SetUseGravity(false);
    node.AddComponent<engine::SphereCollider>(0.3f);
    world->CreateNode("Shadow", &node);
    auto& unit = node.AddComponent<CountingUnit>();
    unit.Init();
    return unit;
  }
};

TEST_F(QB_CharacterControllerTest, DamageAboveZeroSubtractsOnceAndDeadUnitsIgnoreMore) {
  CountingUnit& unit = MakeUnit();
  EXPECT_FLOAT_EQ(unit.hp, 3.0f);
  unit.TakeDamage(100.0f);
  // Hit points are not clamped at zero: 3 - 100 leaves -97. The second hit must change neither the
  // hit points nor the count of checks.
  EXPECT_FLOAT_EQ(unit.hp, -97.0f);
  EXPECT_EQ(unit.checks, 1);
  EXPECT_TRUE(unit.IsDead());
  unit.TakeDamage(5.0f);
  EXPECT_FLOAT_EQ(unit.hp, -97.0f);
  EXPECT_EQ(unit.checks, 1);
}

TEST_F(QB_CharacterControllerTest, InitRestoresHitPointsRotationAndCrowdMembership) {
  CountingUnit& unit = MakeUnit();
  // Puts the unit in a worn state and runs Init a second time, so Init must reset everything and
  // not rely on a fresh object.
  unit.hp = -4.0f;
  unit.isDropDown = true;
  unit.GetNode().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
  unit.Init();
  EXPECT_FLOAT_EQ(unit.hp, 3.0f);
  EXPECT_FALSE(unit.IsDropDown());
  EXPECT_LT(engine::Angle(unit.GetNode().GetLocalRotation(), engine::kIdentityRotation), 1e-3f);
  // The manager, through each of the faces a unit uses.
  EXPECT_EQ(unit.runState, manager);
  EXPECT_EQ(unit.crowdRoster, manager);
  EXPECT_EQ(unit.enemyRegistry, manager);
  EXPECT_EQ(unit.levelEnd, manager);
  EXPECT_EQ(unit.crowdAnchor, runner->CenterOfFormation());
}

TEST_F(QB_CharacterControllerTest, SteeringPullsTowardTheAnchorBelowFiveUnitsPerSecond) {
  struct Case {
    float moveSpeed;
    float steer;
  };
  // Below a moveSpeed of 5 the unit steers at its full speed, from 5 upward at half of it, so 4.9
  // gives 4.9 but 5 gives 2.5. The unit stands at x = -4, so the pull is along +x. Velocity is
  // read before any step, so units left from earlier cases cannot push this one.
  for (const Case& c : {Case{4.9f, 4.9f}, Case{5.0f, 2.5f}, Case{6.0f, 3.0f}, Case{3.0f, 3.0f}}) {
    CountingUnit& unit = MakeUnit({-4.0f, 0.0f, 0.0f});
    unit.moveSpeed = c.moveSpeed;
    unit.UpdateGroupToLocalCenter();
    const Vector3 velocity = unit.GetRigidbody()->GetVelocity();
    EXPECT_NEAR(velocity.x, c.steer, 1e-4f) << "moveSpeed " << c.moveSpeed;
    EXPECT_NEAR(velocity.z, 0.0f, 1e-5f);
  }
}

TEST_F(QB_CharacterControllerTest, UnitOnTheAnchorGetsZeroVelocity) {
  CountingUnit& unit = MakeUnit(runner->CenterOfFormation()->GetPosition());
  // On the anchor there is no direction to steer in. The old velocity must be replaced by exactly
  // zero, not left running.
  unit.GetRigidbody()->SetVelocity({1.0f, 0.0f, 1.0f});
  unit.UpdateGroupToLocalCenter();
  EXPECT_EQ(unit.GetRigidbody()->GetVelocity(), engine::kZero);
}

TEST_F(QB_CharacterControllerTest, DroppingUnitLeavesItsParentAndFallsWhateverTheSteering) {
  CountingUnit& unit = MakeUnit({2.0f, 1.0f, 3.0f});
  // Joins the crowd while keeping its world position, so the drop has a parent to leave.
  unit.GetNode().SetParent(crowd, true);
  unit.moveSpeed = 3.0f;
  unit.StartDropDown();
  EXPECT_EQ(unit.GetNode().GetParent(), nullptr);
  EXPECT_EQ(unit.GetNode().GetPosition(), Vector3(2.0f, 1.0f, 3.0f));
  unit.GetRigidbody()->SetKinematic(true);  // only the fall moves it here
  world->Step();                            // from now on every frame is one fixed step
  // Steering is called on each frame as well, to show that it has no effect during a fall: x stays
  // at 2 and the velocity at zero.
  Steps(60, [&] {
    unit.UpdateGroupToLocalCenter();
    unit.UpdateDropDown();
  });
  // 3 x 3 units per second, for sixty frames of the fixed step.
  EXPECT_NEAR(unit.GetNode().GetPosition().y, 1.0f - 9.0f, 1e-3f);
  EXPECT_NEAR(unit.GetNode().GetPosition().x, 2.0f, 1e-4f);
  EXPECT_EQ(unit.GetRigidbody()->GetVelocity(), engine::kZero);
}

TEST_F(QB_CharacterControllerTest, PausedBodyIgnoresSteeringUntilResumed) {
  CountingUnit& unit = MakeUnit({-3.0f, 0.0f, 0.0f});
  unit.moveSpeed = 3.0f;
  unit.FreezeResetPosition();
  unit.PauseRigibody(true);
  EXPECT_TRUE(unit.GetRigidbody()->IsKinematic());
  // Steering goes on while the body is kinematic, but must not move it.
  Steps(30, [&] { unit.UpdateGroupToLocalCenter(); });
  EXPECT_NEAR(unit.GetNode().GetPosition().x, -3.0f, 1e-5f);
  unit.PauseRigibody(false);
  Steps(30, [&] { unit.UpdateGroupToLocalCenter(); });
  // Thirty frames at 3 units per second cover about 1.5 units, from -3 to roughly -1.5. The bound
  // of -2 leaves room for a slow start.
  EXPECT_GT(unit.GetNode().GetPosition().x, -2.0f);
}

TEST_F(QB_CharacterControllerTest, ResetFreezeKeepsTheUnitOnTheGroundPlaneAndUpright) {
  CountingUnit& unit = MakeUnit({0.0f, 0.5f, 0.0f});
  unit.FreezeResetPosition();
  unit.GetRigidbody()->SetVelocity({2.0f, 5.0f, 1.0f});
  // The upward speed and the spin must both be blocked, while motion along x and z stays free. In
  // half a second the unit can cover about 1 unit in x and 0.5 in z; the bounds below ask for
  // about half of that.
  unit.GetRigidbody()->SetAngularVelocity({3.0f, 0.0f, 3.0f});
  Simulate(0.5f);
  const Vector3 at = unit.GetNode().GetPosition();
  EXPECT_NEAR(at.y, 0.5f, 1e-4f);
  EXPECT_GT(at.x, 0.5f);
  EXPECT_GT(at.z, 0.2f);
  EXPECT_LT(engine::Angle(unit.GetNode().GetRotation(), engine::kIdentityRotation), 0.01f);

  unit.FreezeAllPosition();
  // With all axes frozen, a newly set velocity must not move the unit either.
  unit.GetRigidbody()->SetVelocity({2.0f, 0.0f, 1.0f});
  Simulate(0.5f);
  EXPECT_NEAR(unit.GetNode().GetPosition().x, at.x, 1e-4f);
}

TEST_F(QB_CharacterControllerTest, SpeedsFollowTheLevelMultiplier) {
  CountingUnit& unit = MakeUnit();
  // A unit that was never initialised starts at 5, whatever the level multiplier is.
  EXPECT_FLOAT_EQ(CountingUnit().moveSpeed, 5.0f);
  manager->SpeedMultiplier = 2.0f;
  unit.Move();
  // Move gives 6 at a multiplier of 2. SetSpeed multiplies its argument in the same way, 1.5 * 2 =
  // 3, and also stops the body.
  EXPECT_FLOAT_EQ(unit.moveSpeed, 6.0f);
  unit.GetRigidbody()->SetVelocity({1.0f, 0.0f, 0.0f});
  unit.SetSpeed(1.5f);
  EXPECT_FLOAT_EQ(unit.moveSpeed, 3.0f);
  EXPECT_EQ(unit.GetRigidbody()->GetVelocity(), engine::kZero);
}

TEST_F(QB_CharacterControllerTest, ColliderShadowAndColourSwitches) {
  CountingUnit& unit = MakeUnit();
  unit.EnableCollider(false);
  EXPECT_FALSE(unit.collider->IsEnabled());
  unit.EnableShadow(false);
  EXPECT_FALSE(unit.shadow->IsActiveSelf());
  unit.EnableShadow(true);
  EXPECT_TRUE(unit.shadow->IsActiveSelf());
  // The ID is -1 until a colour is given, and then comes from that colour entry.
  EXPECT_EQ(unit.ID(), -1);
  unit.ChangeColor(tables.teamColors[4]);
  EXPECT_EQ(unit.ID(), 4);
}

}  // namespace
}  // namespace unitstest
