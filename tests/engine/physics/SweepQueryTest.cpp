/*
 * Casts spheres through small scenes and checks which colliders are reported, in which order and
 * at what distance. The Cast helper turns the raw hit buffer into names and distances, so the
 * tests can compare plain lists. Scenes are built with the fixture's helpers, and their expected
 * distances follow from subtracting radii and half sizes from positions. Later tests cover the
 * overload that returns colliders alone, the filters, the buffer's size, and changes made to nodes
 * between a physics step and a cast.
 */
#include "PhysicsFixture.h"

#include <glm/gtc/quaternion.hpp>

#include <array>
#include <span>

namespace {

using physicstest::BodyKind;
using physicstest::PhysicsFixture;

struct Met {
  std::string name;
  float distance;
};

class SweepQueryTest : public PhysicsFixture {
 protected:
  // Every collider the sphere meets, nearest first.
  std::vector<Met> Cast(glm::vec3 origin, float radius, glm::vec3 direction, float maxDistance,
                        uint32_t mask = engine::Physics::kAllLayers,
                        engine::QueryTriggers triggers = engine::QueryTriggers::Collide) {
    // Room for 16 hits limits what this helper can see, so scenes must stay below that for the
    // lists to be complete.
    std::array<engine::SweepHit, 16> hits{};
    const int count = Physics().SphereCastNonAlloc(origin, radius, direction, maxDistance, std::span(hits), mask,
                                                   triggers);
    std::vector<Met> met;
    // Only the first count entries were written by the query. The rest still hold their empty
    // initial values, whose colliders must not be followed.
    for (int i = 0; i < count; ++i) {
      met.push_back({hits[size_t(i)].collider->GetNode().GetName(), hits[size_t(i)].distance});
    }
    return met;
  }

  static std::vector<std::string> Names(const std::vector<Met>& met) {
    std::vector<std::string> names;
    for (const Met& m : met) names.push_back(m.name);
    return names;
  }
};

struct ShapeCase {
  const char* name;
  glm::vec3 direction;  // from the origin, any length
  float expected;       // where a sphere of radius 0.5 first touches
};

// Adds the parameter through WithParamInterface because the fixture already brings in the test
// base class. TestWithParam would bring in a second one.
class SweepShapeTest : public SweepQueryTest, public ::testing::WithParamInterface<ShapeCase> {};

// All four shapes stand in the world for each case, so the single hit expected also shows that the
// three off the path are left out.
TEST_P(SweepShapeTest, ReportsWhereTheSphereFirstTouchesEachShape) {
  Sphere("ball", {0, 0, 5}, 0.5f, false);                                         // surface at 4.5
  Box("crate", {6, 0, 0}, {2, 2, 2}, true, BodyKind::Kinematic);                  // face at x = 5
  Make("pole", {0, 0, -7}).AddComponent<engine::CapsuleCollider>(0.5f, 4.0f);     // surface at 6.5
  Box("tilted", {-4, 0, 0}, {2, 2, 2}, false).SetRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)));
  const ShapeCase& c = GetParam();
  const std::vector<Met> met = Cast({0, 0, 0}, 0.5f, c.direction, 20.0f);
  ASSERT_EQ(met.size(), 1u) << c.name;
  EXPECT_EQ(met[0].name, c.name);
  EXPECT_NEAR(met[0].distance, c.expected, 1e-3f);
}

// Directions of length 3 and 0.1 still give distances in world units: the crate's face at 5 less
// the radius 0.5 is 4.5, not a multiple of the vector passed in.
INSTANTIATE_TEST_SUITE_P(Shapes, SweepShapeTest,
                         ::testing::Values(ShapeCase{"ball", {0, 0, 1}, 4.0f},
                                           ShapeCase{"crate", {3, 0, 0}, 4.5f},
                                           ShapeCase{"pole", {0, 0, -0.1f}, 6.0f},
                                           // A corner points at the origin: sqrt(2) from the centre.
                                           ShapeCase{"tilted", {-1, 0, 0}, 4.0f - std::sqrt(2.0f) - 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The spheres are created out of order, so the order must come from distance. The expected entries
// are about 2.23 for near, 5.6 for middle and 8.2 for far. The sphere called aside ends at x =
// 2.5, well clear of a sweep 0.3 wide, and beyond starts at 14.5, past the reach.
TEST_F(SweepQueryTest, ListsEverythingOnTheWayNearestFirst) {
  Sphere("far", {0, 0, 9}, 0.5f, true, BodyKind::Dynamic);
  Sphere("near", {0.2f, 0, 3}, 0.5f, true, BodyKind::Dynamic);
  Box("middle", {0, 0, 6}, {4, 4, 0.2f}, false);
  Sphere("aside", {3, 0, 6}, 0.5f, false);
  Sphere("beyond", {0, 0, 15}, 0.5f, false);
  const std::vector<Met> met = Cast({0, 0, 0}, 0.3f, {0, 0, 1}, 10.0f);
  EXPECT_EQ(Names(met), (std::vector<std::string>{"near", "middle", "far"}));
  for (size_t i = 1; i < met.size(); ++i) EXPECT_LT(met[i - 1].distance, met[i].distance);
}

TEST_F(SweepQueryTest, TheColliderFormListsTheSameCollidersInTheSameOrder) {
  Sphere("far", {0, 0, 9}, 0.5f, true, BodyKind::Dynamic);
  Sphere("near", {0.2f, 0, 3}, 0.5f, true, BodyKind::Dynamic);
  Box("middle", {0, 0, 6}, {4, 4, 0.2f}, false);
  // Its centre is 0.7999 off the path against a combined radius of 0.8, so contact begins only
  // about 0.013 before z = 7.5. That places it between middle and far.
  Sphere("grazed", {0.8f - 1e-4f, 0, 7.5f}, 0.5f, false);  // a tenth of a millimetre in
  Sphere("aside", {3, 0, 6}, 0.5f, false);
  const auto names = [&](glm::vec3 origin, float radius, glm::vec3 direction, float reach, size_t room) {
    std::vector<engine::Collider*> found(room);
    const int count = Physics().SphereCastNonAlloc(origin, radius, direction, reach, std::span(found));
    std::vector<std::string> listed;
    for (int i = 0; i < count; ++i) listed.push_back(found[size_t(i)]->GetNode().GetName());
    return listed;
  };
  // Several touches, a lone one, none, and a buffer too small.
  EXPECT_EQ(names({0, 0, 0}, 0.3f, {0, 0, 1}, 10.0f, 16), Names(Cast({0, 0, 0}, 0.3f, {0, 0, 1}, 10.0f)));
  // The literal list guards against both overloads being wrong in the same way.
  EXPECT_EQ(names({0, 0, 0}, 0.3f, {0, 0, 1}, 10.0f, 16),
            (std::vector<std::string>{"near", "middle", "grazed", "far"}));
  EXPECT_EQ(names({0, 0, 0}, 0.3f, {0, 0, 1}, 4.0f, 16), std::vector<std::string>{"near"});
  EXPECT_EQ(names({0, 0, 0}, 0.3f, {0, 0, -1}, 10.0f, 16), std::vector<std::string>{});
  // With room for two, the two nearest must be kept, not the first two that happen to be found.
  EXPECT_EQ(names({0, 0, 0}, 0.3f, {0, 0, 1}, 10.0f, 2), (std::vector<std::string>{"near", "middle"}));
}

TEST_F(SweepQueryTest, AFastSphereDoesNotSkipAThinWall) {
  Box("wall", {0, 1, 50}, {4, 4, 0.05f}, true, BodyKind::Kinematic);
  const std::vector<Met> met = Cast({0, 1, 0}, 0.1f, {0, 0, 1}, 250.0f);
  ASSERT_EQ(Names(met), std::vector<std::string>{"wall"});
  // The near face is half the 0.05 thickness before the centre, and the sphere stops its own
  // radius short of it: 49.875.
  EXPECT_NEAR(met[0].distance, 50.0f - 0.025f - 0.1f, 1e-3f);
}

// The sweep starts wholly inside the first sphere, as 0.5 + 0.2 is less than 1. The second is
// touched at z = 5.3, which is 4.8 from the start, so a reach of 4 misses it and 4.9 finds it.
TEST_F(SweepQueryTest, StartsTouchingAtZeroAndStopsAtItsReach) {
  Sphere("around", {0, 0, 0}, 1.0f, false);
  Sphere("past the end", {0, 0, 6}, 0.5f, false);
  const std::vector<Met> met = Cast({0, 0, 0.5f}, 0.2f, {0, 0, 1}, 4.0f);
  ASSERT_EQ(Names(met), std::vector<std::string>{"around"});
  EXPECT_FLOAT_EQ(met[0].distance, 0.0f);
  EXPECT_EQ(Names(Cast({0, 0, 0.5f}, 0.2f, {0, 0, 1}, 4.9f)), (std::vector<std::string>{"around", "past the end"}));
}

TEST_F(SweepQueryTest, HonoursTheLayerMaskTheTriggerChoiceAndTheBuffer) {
  using physicstest::Layers;
  Sphere("enemy", {0, 0, 2}, 0.5f, true, BodyKind::Dynamic).SetLayer(Layers::Enemy);
  Sphere("soldier", {0, 0, 4}, 0.5f, false, BodyKind::Dynamic).SetLayer(Layers::Agent);
  Sphere("solid enemy", {0, 0, 6}, 0.5f, false, BodyKind::Dynamic).SetLayer(Layers::Enemy);
  const uint32_t enemies = Layers::MaskOf(Layers::Enemy);
  EXPECT_EQ(Names(Cast({0, 0, 0}, 0.1f, {0, 0, 1}, 10.0f, enemies)),
            (std::vector<std::string>{"enemy", "solid enemy"}));
  // The nearest enemy is a trigger, so Ignore drops it although its layer matches.
  EXPECT_EQ(Names(Cast({0, 0, 0}, 0.1f, {0, 0, 1}, 10.0f, enemies, engine::QueryTriggers::Ignore)),
            std::vector<std::string>{"solid enemy"});
  EXPECT_EQ(Names(Cast({0, 0, 0}, 0.1f, {0, 0, 1}, 10.0f, 0u)), std::vector<std::string>{});

  // Three colliders lie on the path, but the count returned is what was written, so it can be used
  // directly as a loop bound.
  std::array<engine::SweepHit, 1> one{};
  ASSERT_EQ(Physics().SphereCastNonAlloc({0, 0, 0}, 0.1f, {0, 0, 1}, 10.0f, std::span(one)), 1);
  EXPECT_EQ(one[0].collider->GetNode().GetName(), "enemy");
}

TEST_F(SweepQueryTest, SeesCollidersMovedByCodeSinceTheLastStep) {
  engine::Node& target = Sphere("target", {0, 0, 30}, 0.5f, true, BodyKind::Kinematic);
  // Puts the target into the physics world at z = 30, beyond the casts' reach of 5. A hit
  // afterwards can only come from the new position, as no step runs in between.
  Steps(1);
  target.SetPosition({0, 0, 3});
  EXPECT_EQ(Names(Cast({0, 0, 0}, 0.1f, {0, 0, 1}, 5.0f)), std::vector<std::string>{"target"});
  target.GetComponent<engine::Collider>()->SetEnabled(false);
  EXPECT_EQ(Names(Cast({0, 0, 0}, 0.1f, {0, 0, 1}, 5.0f)), std::vector<std::string>{});
}

}  // namespace
