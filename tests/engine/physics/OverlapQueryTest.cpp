/*
 * Checks what the overlap queries report for sphere and box regions: filtering by layer mask and
 * trigger flag, distance to each shape's surface, rotation of the query box, and the bounded form
 * that fills a caller's buffer. The tests place nodes and query at once, without stepping the
 * world. Name lists are compared in order, so a query has to report colliders in the order they
 * were created, not by distance.
 */
#include "PhysicsFixture.h"

#include <glm/gtc/quaternion.hpp>

#include <array>

namespace {

using physicstest::BodyKind;
using physicstest::PhysicsFixture;
using Names = std::vector<std::string>;

class OverlapQueryTest : public PhysicsFixture {
 protected:
  engine::Node& On(engine::Node& node, int layer) {
    node.SetLayer(layer);
    return node;
  }
};

// The expected names must stand in the order the test body creates the nodes, because the vectors
// are compared element by element.
struct MaskCase {
  const char* name;
  uint32_t mask;
  engine::QueryTriggers triggers;
  Names expected;
};

class OverlapMaskTest : public OverlapQueryTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(OverlapMaskTest, FindsTheCollidersOnTheMaskedLayers) {
  using physicstest::Layers;
  On(Sphere("prop", {0, 0, 1}, 0.5f, false), Layers::Default);
  On(Sphere("enemy", {1, 0, 0}, 0.5f, true, BodyKind::Dynamic), Layers::Enemy);
  On(Sphere("soldier", {-1, 0, 0}, 0.5f, false, BodyKind::Dynamic), Layers::Agent);
  // The near surface is 1 - 0.1 = 0.9 from the query centre, so the radius of 1 reaches it.
  On(Sphere("bullet", {0, 0, -1}, 0.1f, true, BodyKind::Kinematic), Layers::Bullet);
  // Shares the Agent layer but lies 9 units away; a query that applied the mask without the
  // distance would report it.
  On(Sphere("far soldier", {9, 0, 0}, 0.5f, false, BodyKind::Dynamic), Layers::Agent);
  const MaskCase& c = GetParam();
  EXPECT_EQ(NamesOf(Physics().OverlapSphere({0, 0, 0}, 1.0f, c.mask, c.triggers)), c.expected);
}

// SolidsOnly keeps the full mask, so only the trigger flag removes enemy and bullet. The last
// argument names each instance after its case; gtest needs those names unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Masks, OverlapMaskTest,
    ::testing::Values(
        MaskCase{"Everything", engine::Physics::kAllLayers, engine::QueryTriggers::Collide,
                 {"prop", "enemy", "soldier", "bullet"}},
        MaskCase{"EnemyOnly", engine::Layers::MaskOf(physicstest::Layers::Enemy), engine::QueryTriggers::Collide, {"enemy"}},
        MaskCase{"EnemyAndAgent",
                 engine::Layers::MaskOf(physicstest::Layers::Enemy) | engine::Layers::MaskOf(physicstest::Layers::Agent),
                 engine::QueryTriggers::Collide,
                 {"enemy", "soldier"}},
        MaskCase{"SolidsOnly", engine::Physics::kAllLayers, engine::QueryTriggers::Ignore, {"prop", "soldier"}},
        MaskCase{"NoLayer", 0u, engine::QueryTriggers::Collide, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OverlapQueryTest, SphereQueriesMeetEveryShapeAtItsSurface) {
  Sphere("ball", {3, 0, 0}, 1.0f, false);
  Box("crate", {0, 0, 3}, {2, 2, 2}, false);
  // The height includes the round caps, so the core runs from y -1.5 to 1.5 and the side surface
  // is 3 - 0.5 = 2.5 from the origin.
  Make("pole", {-3, 0, 0}).AddComponent<engine::CapsuleCollider>(0.5f, 4.0f);
  // Each shape's nearest surface point is 2 units from the origin.
  EXPECT_EQ(NamesOf(Physics().OverlapSphere({0, 0, 0}, 1.95f)), Names{});
  EXPECT_EQ(NamesOf(Physics().OverlapSphere({0, 0, 0}, 2.05f)), (Names{"ball", "crate"}))
      << "the pole's surface is 2.5 away";
  // At y 1 the centre is still level with the pole's core, so the pole stays 2.5 away and 2.55
  // reaches it.
  EXPECT_EQ(NamesOf(Physics().OverlapSphere({0, 1, 0}, 2.55f)), (Names{"ball", "crate", "pole"}));
}

TEST_F(OverlapQueryTest, BoxQueriesHonourTheirRotation) {
  Sphere("ahead", {0, 0, 1.8f}, 0.1f, false);
  Sphere("aside", {1.8f, 0, 0}, 0.1f, false);
  const glm::vec3 halfExtents(0.5f, 1.0f, 2.0f);
  EXPECT_EQ(NamesOf(Physics().OverlapBox({0, 0, 0}, halfExtents)), Names{"ahead"});
  const glm::quat quarterTurn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  // The quarter turn lays the 2.0 half extent along x, so 1.8 falls inside, while z shrinks to 0.5
  // and loses the other ball.
  EXPECT_EQ(NamesOf(Physics().OverlapBox({0, 0, 0}, halfExtents, quarterTurn)), Names{"aside"});
  const glm::quat eighthTurn = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
  // In the turned box's axes each ball sits about 1.27 along both x and z, well past the 0.5 half
  // extent even with its radius of 0.1.
  EXPECT_EQ(NamesOf(Physics().OverlapBox({0, 0, 0}, halfExtents, eighthTurn)), Names{})
      << "diagonal: both points lie outside the turned box";
}

TEST_F(OverlapQueryTest, TheBoundedFormFillsTheBufferWithTheFirstCollidersOnly) {
  // A blast of radius 3.5 over 60 units, with the 50-slot buffer a bomb carries.
  for (int i = 0; i < 60; ++i) {
    engine::Node& unit = Sphere("u" + std::to_string(i), {0.05f * float(i), 0, 0}, 0.3f, false, BodyKind::Dynamic);
    unit.SetLayer(physicstest::Layers::Agent);
  }
  Sphere("rock", {0, 0, 0}, 0.3f, false);
  std::array<engine::Collider*, 50> hits{};
  const uint32_t agents = engine::Layers::MaskOf(physicstest::Layers::Agent);
  // The units span x 0 to 2.95 and the query covers -2 to 5, so all 60 qualify and only the buffer
  // size limits the count.
  const int count = Physics().OverlapSphereNonAlloc({1.5f, 0, 0}, 3.5f, hits, agents);
  ASSERT_EQ(count, 50);
  for (int i = 0; i < count; ++i) EXPECT_EQ(hits[size_t(i)]->GetNode().GetName(), "u" + std::to_string(i));

  std::array<engine::Collider*, 4> small{};
  small.fill(nullptr);
  // About ten units reach this small sphere, yet the span offers two slots; the return value is
  // the number written, not the number found.
  EXPECT_EQ(Physics().OverlapSphereNonAlloc({0, 0, 0}, 0.2f, std::span(small).first(2), agents), 2);
  EXPECT_EQ(small[2], nullptr) << "nothing is written past the span";
  EXPECT_EQ(Physics().OverlapBoxNonAlloc({100, 0, 0}, {1, 1, 1}, small), 0);
}

TEST_F(OverlapQueryTest, InactiveAndDisabledCollidersAreNotFound) {
  // All three share one place and size, so only their active and enabled states can tell them
  // apart.
  engine::Node& hidden = Sphere("hidden", {0, 0, 0}, 0.5f, false);
  engine::Node& off = Sphere("off", {0, 0, 0}, 0.5f, false);
  Sphere("on", {0, 0, 0}, 0.5f, false);
  hidden.SetActive(false);
  ColliderOf(off).SetEnabled(false);
  EXPECT_EQ(NamesOf(Physics().OverlapSphere({0, 0, 0}, 1.0f)), Names{"on"});
}

}  // namespace
