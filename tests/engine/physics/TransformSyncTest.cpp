/*
 * Checks that changes to nodes, colliders and bodies show up in physics without waiting for a
 * later frame. The usual pattern is to build a scene, step once so that physics holds the old
 * state, change something, and then probe a point with a tiny overlap sphere. Layer filtering and
 * body motion are instead observed after further steps, through the contact journal and through
 * positions. The last test covers how a world obtains its physics at all.
 */
#include "PhysicsFixture.h"

namespace {

using physicstest::BodyKind;
using physicstest::Journal;
using physicstest::PhysicsFixture;
using Names = std::vector<std::string>;

// Changes made by code reach the physics world within the same frame: a query
// right after them sees them.
class TransformSyncTest : public PhysicsFixture {
 protected:
  // The probe's 0.05 radius counts towards the overlap, so expected edges are the collider's own
  // edge plus 0.05.
  Names At(glm::vec3 point) { return NamesOf(Physics().OverlapSphere(point, 0.05f)); }
};

TEST_F(TransformSyncTest, MovedColliderIsFoundAtItsNewPlaceAtOnce) {
  engine::Node& coin = Sphere("coin", {0, 0, 0}, 0.5f, true);
  world->Step();
  coin.SetPosition({5, 0, 0});
  EXPECT_EQ(At({5, 0, 0}), Names{"coin"});
  // The old place is probed too, since a copy left behind there would still satisfy the check
  // above.
  EXPECT_EQ(At({0, 0, 0}), Names{});
}

TEST_F(TransformSyncTest, ReparentedColliderFollowsItsNewParent) {
  engine::Node& coin = Sphere("coin", {1, 0, 0}, 0.5f, true);
  engine::Node& target = world->CreateNode("coin target");
  target.SetPosition({0, 0, 20});
  world->Step();
  // The false keeps the local pose (1, 0, 0), so the coin jumps to z = 20 with its parent. Passing
  // true further down keeps the world pose instead.
  coin.SetParent(&target, false);
  EXPECT_EQ(At({1, 0, 20}), Names{"coin"}) << "local pose kept under the new parent";
  target.Translate({0, 0, 5});
  EXPECT_EQ(At({1, 0, 25}), Names{"coin"}) << "and carried when the parent moves";
  coin.SetParent(nullptr, true);
  // The former parent moves on to z = 30 and must no longer carry the coin.
  target.Translate({0, 0, 5});
  EXPECT_EQ(At({1, 0, 25}), Names{"coin"}) << "world pose kept when detached";
}

TEST_F(TransformSyncTest, ActivationAddsAndRemovesCollidersAtOnce) {
  engine::Node& group = world->CreateNode("group");
  engine::Node& child = Sphere("child", {0, 0, 0}, 0.5f, false);
  child.SetParent(&group);
  world->Step();
  // Only the parent is switched, so the collider has to follow the state of its ancestors, not
  // just its own.
  group.SetActive(false);
  EXPECT_EQ(At({0, 0, 0}), Names{});
  group.SetActive(true);
  EXPECT_EQ(At({0, 0, 0}), Names{"child"});
}

// The probe at 0.8 reaches in to 0.75. A radius of 0.5 falls short, scale 2 makes it 1.0, and a
// radius of 0.25 at that scale is 0.5 again. The centre 0.3 then lands at 0.6, so the edge is at
// 1.1. Unscaled it would be at 0.8, short of the last probe.
TEST_F(TransformSyncTest, ScaleAndShapeChangesResizeTheCollider) {
  engine::Node& ball = Sphere("ball", {0, 0, 0}, 0.5f, false);
  world->Step();
  EXPECT_EQ(At({0.8f, 0, 0}), Names{});
  ball.SetLocalScale(glm::vec3(2.0f));
  EXPECT_EQ(At({0.8f, 0, 0}), Names{"ball"});
  ball.GetComponent<engine::SphereCollider>()->SetRadius(0.25f);
  EXPECT_EQ(At({0.8f, 0, 0}), Names{});
  ball.GetComponent<engine::SphereCollider>()->SetCenter({0.3f, 0, 0});
  EXPECT_EQ(At({1.05f, 0, 0}), Names{"ball"}) << "the centre is scaled with the node too";
}

TEST_F(TransformSyncTest, ALayerChangeRefiltersContactsFromTheNextStep) {
  // The two overlap from the start, so only this ignored layer pair keeps the journal empty in the
  // first step.
  Physics().IgnoreLayerCollision(physicstest::Layers::Bullet, physicstest::Layers::Agent);
  engine::Node& bullet = Sphere("bullet", {0, 0, 0}, 0.2f, true, BodyKind::Kinematic);
  bullet.SetLayer(physicstest::Layers::Bullet);
  engine::Node& unit = Sphere("unit", {0, 0, 0}, 0.5f, false, BodyKind::Dynamic);
  unit.SetLayer(physicstest::Layers::Agent);
  world->Step();
  EXPECT_TRUE(journal.empty());
  unit.SetLayer(physicstest::Layers::Enemy);
  world->Step();
  EXPECT_EQ(journal, (Journal{"bullet trigger unit", "unit trigger bullet"}));
}

TEST_F(TransformSyncTest, ABodyAddedOrRemovedTakesItsCollidersAlong) {
  // A collider first static, then moving with a body added to its parent.
  engine::Node& carrier = world->CreateNode("carrier");
  engine::Node& box = Box("box", {0, 0, 0}, {1, 1, 1}, false);
  box.SetParent(&carrier);
  auto& body = carrier.AddComponent<engine::Rigidbody>();
  body.SetUseGravity(false);
  EXPECT_EQ(ColliderOf(box).GetAttachedRigidbody(), &body);
  body.SetVelocity({2, 0, 0});
  Simulate(1.0f);
  EXPECT_NEAR(box.GetPosition().x, 2.0f, 1e-3f);

  body.SetEnabled(false);
  EXPECT_EQ(ColliderOf(box).GetAttachedRigidbody(), nullptr);
  // A body still driving the box at 2 units a second would carry it to about 4.
  Simulate(1.0f);
  EXPECT_NEAR(box.GetPosition().x, 2.0f, 1e-3f) << "static again";
}

TEST_F(TransformSyncTest, WorldsHaveTheirPhysicsByDefaultOrOnDemand) {
  EXPECT_NE(engine::Physics::Find(*world), nullptr);
  engine::WorldOptions options = testsupport::QuietWorldOptions();
  // Leaves the world without physics, so that adding a collider is what has to create it.
  options.installPhysics = false;
  engine::World bare(options);
  EXPECT_EQ(bare.GetPhysics(), nullptr);
  engine::Node& node = bare.CreateNode("ball");
  node.AddComponent<engine::SphereCollider>(0.5f);
  ASSERT_NE(engine::Physics::Find(bare), nullptr) << "the first collider installs it";
  EXPECT_EQ(NamesOf(engine::Physics::Of(bare).OverlapSphere({0, 0, 0}, 0.1f)), Names{"ball"});
  EXPECT_EQ(NamesOf(Physics().OverlapSphere({0, 0, 0}, 0.1f)), Names{}) << "the two worlds do not see each other";
}

}  // namespace
