/*
 * Drives rigid bodies through whole simulated scenes and checks where they end, how fast they move
 * and which contacts they report. The scenes cover gravity, frozen axes, kinematic switches,
 * teleports, parenting, sleep, forces, compound bodies and repeatability. Most tests build nodes
 * with the fixture's helpers, step the world with an optional callback that steers or moves nodes
 * each frame, then compare with a hand calculation at 60 steps per second. Contacts reach the
 * tests through the recorder on each node, as counts or as journal lines. Tests that need other
 * physics settings replace the world's physics before they create any node.
 */
#include "PhysicsFixture.h"

#include "engine/random/RandomSource.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace {

using physicstest::BodyKind;
using physicstest::Journal;
using physicstest::PhysicsFixture;

using engine::RigidbodyConstraints;

class RigidbodyTest : public PhysicsFixture {
 protected:
  // A soldier: a dynamic upright capsule with its feet at the node, on the
  // "Agent" layer, locked to the ground plane and upright.
  engine::Node& Soldier(const std::string& name, glm::vec3 position) {
    engine::Node& node = Make(name, position, BodyKind::Dynamic);
    node.SetLayer(physicstest::Layers::Agent);
    node.AddComponent<engine::CapsuleCollider>(0.3f, 1.0f, glm::vec3(0.0f, 0.5f, 0.0f));
    auto& body = Body(node);
    // With gravity on, staying at y 0 depends entirely on the frozen height, so a constraint that
    // leaks shows up as sinking.
    body.SetUseGravity(true);
    body.SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    return node;
  }

  // The box is 1 thick and centred at -0.5, which puts its top face at y 0.
  engine::Node& Ground() { return Box("ground", {0, -0.5f, 0}, {200, 1, 200}, false); }
};

TEST_F(RigidbodyTest, GravityPullsADynamicBodyOntoTheGround) {
  Ground();
  engine::Node& crate = Box("crate", {0, 3, 0}, {1, 1, 1}, false, BodyKind::Dynamic);
  Body(crate).SetUseGravity(true);
  Simulate(0.25f);
  // The fall is 0.5 * 9.81 * 0.25² = 0.31, so y is about 2.69. The tolerance covers the difference
  // between 15 discrete steps and the exact curve.
  EXPECT_NEAR(crate.GetPosition().y, 3.0f - 0.5f * 9.81f * 0.25f * 0.25f, 0.05f) << "free fall";
  Simulate(2.0f);
  EXPECT_NEAR(crate.GetPosition().y, 0.5f, 0.03f) << "then it rests on the ground";
  EXPECT_NEAR(glm::length(Body(crate).GetVelocity()), 0.0f, 0.05f);
}

TEST_F(RigidbodyTest, APackedCrowdPushesApartButNeverLeavesThePlaneOrTips) {
  Ground();
  engine::Node& wall = Box("wall", {0, 1, 4.0f}, {20, 2, 1}, false);
  engine::RandomSource random(7);
  std::vector<engine::Node*> crowd;
  for (int i = 0; i < 40; ++i) {
    // Forty circles of radius 0.3 cover about 11.3 square metres, but the square they start in has
    // 4, so the crowd begins deeply overlapped.
    crowd.push_back(&Soldier("s" + std::to_string(i), {random.Range(-1.0f, 1.0f), 0.0f, random.Range(-1.0f, 1.0f)}));
  }
  // Every soldier is steered every frame towards an anchor behind the wall.
  const glm::vec3 anchor(0.0f, 0.0f, 10.0f);
  // The anchor lies beyond the wall, so the direction does not shrink to zero before it is
  // normalized. The upward 2 m/s is written on purpose: the frozen height has to discard it every
  // frame.
  Simulate(4.0f, [&] {
    for (engine::Node* soldier : crowd) {
      glm::vec3 direction = anchor - soldier->GetPosition();
      direction.y = 0.0f;
      Body(*soldier).SetVelocity(glm::normalize(direction) * 3.0f + glm::vec3(0.0f, 2.0f, 0.0f));
    }
  });
  float closest = 100.0f;
  for (size_t i = 0; i < crowd.size(); ++i) {
    const glm::vec3 p = crowd[i]->GetPosition();
    // Compared exactly, since a locked height should not be touched at all rather than be
    // corrected back to nearly zero.
    EXPECT_EQ(p.y, 0.0f) << crowd[i]->GetName() << " left the ground plane";
    EXPECT_EQ(crowd[i]->GetRotation(), glm::quat(1, 0, 0, 0)) << crowd[i]->GetName() << " tipped";
    // The wall's face is at z 3.5, so a soldier just touching it stands at 3.2. The limit of 3.4
    // tolerates up to 0.2 of penetration under the crowd's pressure.
    EXPECT_LT(p.z, wall.GetPosition().z - 0.5f - 0.1f) << crowd[i]->GetName() << " went into the wall";
    for (size_t j = i + 1; j < crowd.size(); ++j) {
      closest = std::min(closest, glm::length(p - crowd[j]->GetPosition()));
    }
  }
  // Touching centres are 0.6 apart, so this accepts an overlap of up to 0.15.
  EXPECT_GT(closest, 0.45f) << "capsules of radius 0.3 keep each other apart (a little give is allowed)";
  EXPECT_GT(Recorder(*crowd.front()).collisions, 0) << "they touch each other";
}

TEST_F(RigidbodyTest, VelocityAlongFrozenAxesIsDropped) {
  engine::Node& node = Sphere("ball", {0, 0, 0}, 0.5f, false, BodyKind::Dynamic);
  auto& body = Body(node);
  body.SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezePositionZ);
  body.SetVelocity({1, 5, -2});
  // Read before any step: the frozen components are removed when the velocity is written, not
  // during simulation.
  EXPECT_EQ(body.GetVelocity(), glm::vec3(1, 0, 0));
  Simulate(1.0f);
  EXPECT_NEAR(node.GetPosition().x, 1.0f, 1e-3f);
  EXPECT_EQ(node.GetPosition().y, 0.0f);
  EXPECT_EQ(node.GetPosition().z, 0.0f);
}

TEST_F(RigidbodyTest, MakingABodyKinematicPausesItAndDynamicAgainResumesIt) {
  engine::Node& node = Sphere("soldier", {0, 0, 0}, 0.5f, false, BodyKind::Dynamic);
  auto& body = Body(node);
  body.SetVelocity({2, 0, 0});
  Simulate(0.5f);
  EXPECT_NEAR(node.GetPosition().x, 1.0f, 1e-3f);

  body.SetKinematic(true);
  // A kinematic body stores the written velocity without moving by it. After resuming, 4 m/s for
  // 0.5 s adds 2 to the 1 already covered, which gives 3.
  Simulate(0.5f, [&] { body.SetVelocity({4, 0, 0}); });  // steering goes on during the pause
  EXPECT_NEAR(node.GetPosition().x, 1.0f, 1e-3f) << "paused";
  EXPECT_EQ(body.GetVelocity(), glm::vec3(4, 0, 0)) << "the last steering is kept";

  body.SetKinematic(false);
  Simulate(0.5f);
  EXPECT_NEAR(node.GetPosition().x, 3.0f, 1e-3f) << "resumed with the velocity written during the pause";
}

TEST_F(RigidbodyTest, AKinematicBodyMovedByCodePushesDynamicOnesAside) {
  engine::Node& pusher = Box("pusher", {-1.5f, 0, 0}, {1, 1, 1}, false, BodyKind::Kinematic);
  engine::Node& ball = Sphere("ball", {0, 0, 0}, 0.5f, false, BodyKind::Dynamic);
  // The box's front face travels from x -1.0 to 1.0. The ball's radius is 0.5, so its centre must
  // end near 1.5 or beyond.
  Simulate(1.0f, [&] { pusher.Translate({2.0f / 60.0f, 0, 0}); });
  EXPECT_NEAR(pusher.GetPosition().x, 0.5f, 1e-3f);
  EXPECT_GT(ball.GetPosition().x, 1.4f) << "the ball was pushed ahead of the box";
  // The exact journal also demands a single contact for the whole push; a ball that bounced off
  // and was caught again would add lines.
  EXPECT_EQ(journal, (Journal{"pusher collision ball", "ball collision pusher"}));
}

TEST_F(RigidbodyTest, AVelocityWrittenWhileTheBodyChangesShapeIsKept) {
  engine::Node& node = Sphere("unit", {0, 0, 0}, 0.5f, false, BodyKind::Dynamic);
  auto& shield = node.AddComponent<engine::BoxCollider>(glm::vec3(0.5f));
  Body(node).SetVelocity({1, 0, 0});
  world->Step();
  shield.SetEnabled(false);  // the body is rebuilt on the next step
  // Written between the shape change and the step that rebuilds the body, so the rebuild must
  // carry over this value and not the older one along x.
  Body(node).SetVelocity({0, 0, 2});
  EXPECT_EQ(Body(node).GetVelocity(), glm::vec3(0, 0, 2));
  Simulate(0.5f);
  EXPECT_NEAR(node.GetPosition().z, 1.0f, 1e-3f);
  // Only the first step ran with the old velocity, hence a single 1/60 of travel along x.
  EXPECT_NEAR(node.GetPosition().x, 1.0f / 60.0f, 1e-3f);
}

TEST_F(RigidbodyTest, MovingADynamicBodyByCodeTeleportsItAndKeepsItsVelocity) {
  engine::Node& node = Sphere("unit", {0, 0, 0}, 0.5f, false, BodyKind::Dynamic);
  Body(node).SetVelocity({0, 0, 3});
  world->Step();
  // The step before this had already moved the body 0.05 along z. The teleport sets z back to 0,
  // so one second at 3 m/s ends at 3.
  node.SetPosition({10, 0, 0});
  Simulate(1.0f);
  EXPECT_NEAR(node.GetPosition().x, 10.0f, 1e-4f);
  EXPECT_NEAR(node.GetPosition().z, 3.0f, 1e-2f);
}

TEST_F(RigidbodyTest, ChildBodiesAreCarriedByTheirMovingParent) {
  // The crowd lives under a runner that code moves forward; each soldier also
  // has its own velocity.
  engine::Node& runner = world->CreateNode("runner");
  // Parented to the runner, so the world position combines the runner's 10 along z with the
  // soldier's own 1 along x. Counting the parent's movement twice, or missing it, would show in z.
  engine::Node& soldier = Make("soldier", {0, 0, 0}, BodyKind::Dynamic, &runner);
  soldier.AddComponent<engine::SphereCollider>(0.3f);
  Body(soldier).SetVelocity({1, 0, 0});
  Simulate(1.0f, [&] { runner.Translate({0, 0, 10.0f / 60.0f}); });
  EXPECT_NEAR(soldier.GetPosition().z, 10.0f, 1e-3f);
  EXPECT_NEAR(soldier.GetPosition().x, 1.0f, 1e-3f);
  EXPECT_NEAR(soldier.GetLocalPosition().z, 0.0f, 1e-3f) << "its offset from the runner stays small";
}

TEST_F(RigidbodyTest, WithSleepAllowedBodiesAtRestSleepAndSteeredBodiesNeverDo) {
  engine::PhysicsSettings settings;
  settings.allowSleeping = true;
  // The settings are handed over when the physics is constructed, so the replacement comes before
  // the ground and boxes are made.
  world->SetPhysics(std::make_unique<engine::Physics>(*world, settings));
  Ground();
  engine::Node& resting = Box("resting", {0, 0.5f, 0}, {1, 1, 1}, false, BodyKind::Dynamic);
  engine::Node& steered = Box("steered", {5, 0.5f, 0}, {1, 1, 1}, false, BodyKind::Dynamic);
  // Even a zero velocity counts as a write and keeps the body awake; what matters is the call, not
  // the value.
  Simulate(4.0f, [&] { Body(steered).SetVelocity({0, 0, 0}); });
  EXPECT_TRUE(Body(resting).IsSleeping());
  EXPECT_FALSE(Body(steered).IsSleeping()) << "a velocity written every frame keeps it awake";

  Body(resting).SetVelocity({3, 0, 0});
  // Checked before the next step, because writing a velocity wakes a sleeping body immediately.
  EXPECT_FALSE(Body(resting).IsSleeping());
  Simulate(0.5f);
  EXPECT_GT(resting.GetPosition().x, 0.3f);
}

// Counterpart of the test above: the same resting box for the same four seconds, with the
// fixture's own physics left in place.
TEST_F(RigidbodyTest, ByDefaultNothingSleeps) {
  Ground();
  engine::Node& resting = Box("resting", {0, 0.5f, 0}, {1, 1, 1}, false, BodyKind::Dynamic);
  Simulate(4.0f);
  EXPECT_FALSE(Body(resting).IsSleeping());
  EXPECT_NEAR(resting.GetPosition().y, 0.5f, 0.03f) << "and a body at rest stays put";
}

TEST_F(RigidbodyTest, ForcesAndImpulsesChangeTheVelocity) {
  engine::Node& node = Sphere("ball", {0, 0, 0}, 0.5f, false, BodyKind::Dynamic);
  auto& body = Body(node);
  body.SetMass(2.0f);
  body.AddForce({0, 0, 4}, engine::ForceMode::Impulse);
  // A velocity change ignores mass, while the impulse above is divided by it. Both show in the
  // velocity before any step.
  body.AddForce({1, 0, 0}, engine::ForceMode::VelocityChange);
  EXPECT_NEAR(body.GetVelocity().z, 2.0f, 1e-5f) << "an impulse of 4 on a mass of 2";
  EXPECT_NEAR(body.GetVelocity().x, 1.0f, 1e-5f);
  body.AddForce({0, 6, 0}, engine::ForceMode::Force);
  world->Step();
  // 6 / 2 = 3 m/s² acting for 1/60 s gives 0.05 m/s.
  EXPECT_NEAR(body.GetVelocity().y, 3.0f / 60.0f, 1e-4f) << "a force acts over the step";

  body.SetKinematic(true);
  // Would add 50 m/s to a dynamic body of this mass, so an impulse that slipped through could not
  // hide in the tolerance.
  body.AddForce({100, 0, 0}, engine::ForceMode::Impulse);
  EXPECT_NEAR(body.GetVelocity().x, 1.0f, 1e-5f) << "kinematic bodies ignore forces";
}

TEST_F(RigidbodyTest, CollidersOnChildNodesFormOneBody) {
  engine::Node& ground = Box("ground", {0, -0.5f, 0}, {200, 1, 200}, false);
  engine::Node& truck = Make("truck", {0, 2, 0}, BodyKind::Dynamic);
  Body(truck).SetUseGravity(true);
  engine::Node& front = world->CreateNode("front", &truck);
  front.SetLocalPosition({0, 0, 1.0f});
  // Only this child gets a recorder; the back box is heard through the truck's and the ground's
  // entries.
  front.AddComponent<physicstest::ContactRecorder>(journal);
  auto& frontBox = front.AddComponent<engine::BoxCollider>(glm::vec3(1.0f));
  engine::Node& back = world->CreateNode("back", &truck);
  back.SetLocalPosition({0, 0, -1.0f});
  back.AddComponent<engine::BoxCollider>(glm::vec3(1.0f));
  // A collider without a body on its own node belongs to the one on its parent, and this holds
  // before the first step.
  EXPECT_EQ(frontBox.GetAttachedRigidbody(), &Body(truck));

  Simulate(2.0f);
  EXPECT_NEAR(truck.GetPosition().y, 0.5f, 0.05f) << "both boxes rest on the ground, carried by one body";
  EXPECT_NEAR(front.GetPosition().z - back.GetPosition().z, 2.0f, 1e-3f);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "front collision ground"), 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "truck collision ground"), 2)
      << "the body's node hears about each of its colliders";
  // The other side of a contact is named by the node that holds the collider, not by the body's
  // node, so the ground can tell the two boxes apart.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "ground collision front"), 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "ground collision back"), 1);
  (void)ground;
}

TEST_F(RigidbodyTest, TheSolidBroadphaseGrowsPastItsCapacity) {
  engine::PhysicsSettings settings;
  // The 150 crates and the ground exceed 64 more than twice over, so the broadphase has to grow
  // while it already holds bodies.
  settings.broadphaseCapacity = 64;
  world->SetPhysics(std::make_unique<engine::Physics>(*world, settings));
  Ground();
  std::vector<engine::Node*> crates;
  for (int i = 0; i < 150; ++i) {
    crates.push_back(&Box("crate" + std::to_string(i), {float(i % 15) * 1.5f, 1.0f, float(i / 15) * 1.5f}, {1, 1, 1},
                          false, BodyKind::Dynamic));
    Body(*crates.back()).SetUseGravity(true);
  }
  Simulate(4.0f);
  for (engine::Node* crate : crates) {
    // A crate lost while growing would miss the ground and keep falling from its start at 1.0, so
    // the height check covers every crate.
    EXPECT_NEAR(crate->GetPosition().y, 0.5f, 0.1f) << crate->GetName() << " should have settled on the ground";
  }
  EXPECT_TRUE(log.Contains("broadphase grown"));
}

// Uses plain TEST because each run builds and destroys a world of its own; the second run also
// shows that nothing carries over from the first.
TEST(RigidbodyDeterminismTest, TwoWorldsStepTheSameCrowdTheSameWay) {
  auto run = [] {
    engine::World world(testsupport::QuietWorldOptions());
    std::vector<engine::Node*> crowd;
    for (int i = 0; i < 60; ++i) {
      engine::Node& node = world.CreateNode("s" + std::to_string(i));
      // Neighbours start 0.4 apart with radius 0.3, so the separation of overlapping bodies is
      // part of what must repeat.
      node.SetPosition({0.4f * float(i % 8), 0.0f, 0.4f * float(i / 8)});
      auto& body = node.AddComponent<engine::Rigidbody>();
      body.SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
      node.AddComponent<engine::CapsuleCollider>(0.3f, 1.0f);
      crowd.push_back(&node);
    }
    for (int frame = 0; frame < 120; ++frame) {
      for (engine::Node* node : crowd) {
        // Steering depends on the current position, so a difference in one step feeds into the
        // following ones instead of fading.
        node->GetComponent<engine::Rigidbody>()->SetVelocity(-0.5f * node->GetPosition());
      }
      world.Step();
    }
    std::vector<glm::vec3> positions;
    for (engine::Node* node : crowd) positions.push_back(node->GetPosition());
    return positions;
  };
  // Exact float equality, with no tolerance: the same steps in the same order must give identical
  // positions.
  EXPECT_EQ(run(), run());
}

TEST_F(RigidbodyTest, AHeightLockedBodyGetsNoContactFromTheFloorItRestsOn) {
  engine::Node& ground = Ground();
  engine::Node& soldier = Soldier("soldier", {0, 0, 0});
  // The control case: it also rests on the ground from the start but is free to move in height, so
  // it must report the contact the soldier does not.
  engine::Node& crate = Box("crate", {3, 0.5f, 0}, {1, 1, 1}, false, BodyKind::Dynamic);
  Body(crate).SetUseGravity(true);
  Simulate(0.5f);
  EXPECT_EQ(Recorder(soldier).collisions, 0) << "the floor cannot push a height-locked body anywhere";
  EXPECT_EQ(Recorder(crate).collisions, 1) << "a free body rests on the floor with a contact";
  // The ground's single contact is the crate's; a second would mean the soldier's pair was
  // reported from this side.
  EXPECT_EQ(Recorder(ground).collisions, 1);
}

}  // namespace
