// Upright spheres and capsules locked to the ground plane (the crowd) keep
// each other apart outside Bullet; these tests hold that path to the same
// behaviour as any other solid pair.
#include "PhysicsFixture.h"

#include "engine/random/RandomSource.h"

#include <glm/geometric.hpp>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <functional>

namespace {

using physicstest::BodyKind;
using physicstest::Journal;
using physicstest::PhysicsFixture;
using physicstest::Layers;
using engine::RigidbodyConstraints;

// Height and all rotation are frozen, which leaves sliding in x and z. The handover cases below
// take a body out of this state by dropping one flag, by making it kinematic or by tilting its
// node.
constexpr RigidbodyConstraints kLocked = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation;

// Builds soldiers through the fixture's Make, so gravity is off and each one journals its
// contacts. Overlap is judged by horizontal distance alone, because the height of these bodies is
// frozen.
class LockedRoundTest : public PhysicsFixture {
 protected:
  // A soldier: feet at the node, an upright capsule of radius `radius`.
  engine::Node& Soldier(const std::string& name, glm::vec3 position, float radius = 0.3f) {
    engine::Node& node = Make(name, position, BodyKind::Dynamic);
    node.SetLayer(Layers::Agent);
    // The capsule is 1.0 tall in total and centred at 0.5, so it spans y 0 to 1. With radius 0.3
    // its core segment runs from y 0.3 to 0.7, and the expected heights in the tests below rest on
    // those two numbers.
    node.AddComponent<engine::CapsuleCollider>(radius, 1.0f, glm::vec3(0.0f, 0.5f, 0.0f));
    Body(node).SetConstraints(kLocked);
    return node;
  }

  static float Flat(const engine::Node& a, const engine::Node& b) {
    glm::vec3 d = b.GetPosition() - a.GetPosition();
    // Height is dropped so that a pair standing on different levels is still measured by its
    // ground distance.
    d.y = 0.0f;
    return glm::length(d);
  }

  // Deepest overlap among the bodies, all of radius `radius`.
  static float DeepestOverlap(const std::vector<engine::Node*>& crowd, float radius) {
    // Starting from zero means a crowd with gaps everywhere reports 0 and not a negative overlap.
    float deepest = 0.0f;
    for (size_t i = 0; i < crowd.size(); ++i) {
      for (size_t j = i + 1; j < crowd.size(); ++j) {
        // Two soldiers of radius 0.3 whose centres are 0.5 apart overlap by 0.6 - 0.5 = 0.1.
        deepest = std::max(deepest, 2.0f * radius - Flat(*crowd[i], *crowd[j]));
      }
    }
    return deepest;
  }

  // Steers both towards each other every frame for `seconds`; returns the
  // deepest overlap seen after any step.
  float DriveTogether(engine::Node& a, engine::Node& b, float speed, float seconds, float reach) {
    float deepest = 0.0f;
    // Steps are 1/60 s, so 2 seconds make 120 of them. Rounding keeps a product that lands just
    // below a whole number from losing a frame.
    const int frames = static_cast<int>(std::lround(seconds * 60.0f));
    for (int i = 0; i < frames; ++i) {
      // The nodes must not share a position, since normalizing a zero vector gives no usable
      // direction. For a raised pair the direction has a vertical part, which the frozen height
      // keeps from moving either body.
      const glm::vec3 towards = glm::normalize(b.GetPosition() - a.GetPosition());
      Body(a).SetVelocity(towards * speed);
      Body(b).SetVelocity(-towards * speed);
      world->Step();
      // `reach` is the horizontal distance at which the pair touches. A caller that passes 0 gets
      // 0 back, as it then cares only about where the bodies end up.
      deepest = std::max(deepest, reach - Flat(a, b));
    }
    return deepest;
  }
};

TEST_F(LockedRoundTest, TwoSoldiersDrivenIntoEachOtherStopAtTouchingDistance) {
  struct Case {
    const char* name;
    float radiusA, radiusB;
    float heightB;  // b stands on a step; cores still overlap in height
  };
  for (const Case& c : {Case{"equal", 0.3f, 0.3f, 0.0f}, Case{"unequal", 0.3f, 0.5f, 0.0f},
                        Case{"raised", 0.3f, 0.3f, 0.15f}}) {
    SCOPED_TRACE(c.name);
    engine::Node& a = Soldier(std::string("a_") + c.name, {0, 0, 0}, c.radiusA);
    // Surfaces start about 1.4 apart for equal radii and close at 6 units per second, so they
    // touch after roughly a quarter of a second and press for the rest of the two seconds. The 0.1
    // in z keeps the approach off the x axis.
    engine::Node& b = Soldier(std::string("b_") + c.name, {2.0f, c.heightB, 0.1f}, c.radiusB);
    const float reach = c.radiusA + c.radiusB;
    const float deepest = DriveTogether(a, b, 3.0f, 2.0f, reach);
    EXPECT_NEAR(Flat(a, b), reach, 0.02f) << "they end apart by the sum of their radii";
    EXPECT_LT(deepest, 0.02f) << "and never overlap by more than a hair on the way";
    // Compared exactly: a push with even a tiny vertical part would show here.
    EXPECT_EQ(a.GetPosition().y, 0.0f);
    EXPECT_NEAR(b.GetPosition().y, c.heightB, 1e-6f);
    // The next case starts at the same spots, so this pair has to leave the simulation first.
    a.SetActive(false);
    b.SetActive(false);
  }
}

TEST_F(LockedRoundTest, SpheresAndCapsulesAtDifferentHeightsMeetWhereTheirShapesDo) {
  // A sphere of radius 0.3 whose centre is 0.4 above the capsule's core top:
  // they meet when the horizontal distance is sqrt(0.6² - 0.4²).
  engine::Node& soldier = Soldier("soldier", {0, 0, 0});
  // 0.7 is the top of the soldier's core and 0.4 the height above it.
  engine::Node& ball = Make("ball", {2, 0.7f + 0.4f, 0}, BodyKind::Dynamic);
  ball.AddComponent<engine::SphereCollider>(0.3f);
  Body(ball).SetConstraints(kLocked);
  DriveTogether(soldier, ball, 2.0f, 2.0f, 0.0f);
  // sqrt(0.2) is about 0.447, clearly less than the 0.6 that two bodies at equal height would
  // keep. A path that compared only radii on the ground plane would fail here.
  EXPECT_NEAR(Flat(soldier, ball), std::sqrt(0.36f - 0.16f), 0.02f);

  // Above the capsule altogether: they pass.
  engine::Node& high = Make("high", {3, 2.0f, 0}, BodyKind::Dynamic);
  high.AddComponent<engine::SphereCollider>(0.3f);
  Body(high).SetConstraints(kLocked);
  soldier.SetActive(false);
  engine::Node& runner = Soldier("runner", {0, 0, 0});
  Simulate(1.0f, [&] { Body(runner).SetVelocity({3, 0, 0}); });
  // A free run of 3 units ends right beneath the ball at x = 3, so the limit allows for 0.1 of
  // lost travel.
  EXPECT_GT(runner.GetPosition().x, 2.9f) << "it ran on under the ball";
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "runner collision high"), 0);
}

TEST_F(LockedRoundTest, APackedGroupSpreadsUntilNobodyOverlaps) {
  engine::RandomSource random(3);
  std::vector<engine::Node*> crowd;
  // Sixty discs of radius 0.3 cover about 17 square units but start inside a square of 1 by 1, so
  // nearly all of them have to travel to get free.
  for (int i = 0; i < 60; ++i) {
    crowd.push_back(&Soldier("s" + std::to_string(i), {random.Range(-0.5f, 0.5f), 0, random.Range(-0.5f, 0.5f)}));
  }
  // A distance of zero gives no direction to push along, so the pair has to be parted some other
  // way.
  crowd.push_back(&Soldier("twin", crowd.front()->GetPosition()));  // exactly on top of another
  // The twin alone guarantees this with its overlap of 0.6, whatever the random layout is.
  ASSERT_GT(DeepestOverlap(crowd, 0.3f), 0.5f);
  Simulate(2.0f);
  EXPECT_LT(DeepestOverlap(crowd, 0.3f), 0.01f);
  for (engine::Node* soldier : crowd) EXPECT_EQ(soldier->GetPosition().y, 0.0f) << soldier->GetName();
}

TEST_F(LockedRoundTest, ASteeredCrowdStaysApart) {
  engine::RandomSource random(5);
  std::vector<engine::Node*> crowd;
  for (int i = 0; i < 80; ++i) {
    crowd.push_back(&Soldier("s" + std::to_string(i), {random.Range(-3.0f, 3.0f), 0, random.Range(-3.0f, 3.0f)}));
  }
  // Collected over many frames, so a brief squeeze counts as much as a lasting one.
  float deepest = 0.0f;
  Simulate(3.0f, [&] {
    for (engine::Node* soldier : crowd) {
      glm::vec3 towards = -soldier->GetPosition();
      towards.y = 0.0f;
      const float length = glm::length(towards);
      // At the very middle the direction is undefined and the division would blow up, so a soldier
      // that has arrived is told to stand still.
      Body(*soldier).SetVelocity(length > 1e-4f ? towards / length * 2.5f : glm::vec3(0.0f));
    }
    // Random placement may start soldiers inside each other. The first 60 frames are left out so
    // that the limit judges the steering and not the initial layout.
    if (world->GetTime().frameCount > 60) deepest = std::max(deepest, DeepestOverlap(crowd, 0.3f));
  });
  EXPECT_LT(deepest, 0.1f) << "a crowd pressing on its middle keeps its soldiers apart";
}

// Pushing bodies out of an overlap mends a position; it gives them no speed
// to keep. Bodies that code moves by position (the enemies walking at the
// crowd) never have their velocity set again, so a push they kept would carry
// them off for good.
TEST_F(LockedRoundTest, BodiesPushedOutOfAnOverlapKeepNoSpeed) {
  engine::Node& a = Soldier("a", {0, 0, 0});
  engine::Node& b = Soldier("b", {0.3f, 0, 0});
  engine::Node& c = Soldier("c", {0.15f, 0, 0.2f});
  Simulate(1.0f);
  const std::vector<engine::Node*> group{&a, &b, &c};
  EXPECT_LT(DeepestOverlap(group, 0.3f), 0.01f) << "they came apart";
  const glm::vec3 settled = b.GetPosition();
  for (engine::Node* node : group) {
    EXPECT_LT(glm::length(Body(*node).GetVelocity()), 0.01f) << node->GetName() << " keeps drifting";
  }
  Simulate(1.0f);
  EXPECT_LT(glm::length(b.GetPosition() - settled), 0.01f) << "and stay where the push left them";
}

// An enemy walked by position (as game code moves it) through a standing pack
// towards a kinematic soldier still gets there at its own pace and touches it.
TEST_F(LockedRoundTest, ABodyWalkedThroughAPackReachesAKinematicOneAndTouchesIt) {
  engine::Node& target = Soldier("target", {0, 0, 10.0f});
  Body(target).SetKinematic(true);
  std::vector<engine::Node*> pack;
  for (int i = 0; i < 4; ++i) {
    pack.push_back(&Soldier("pack" + std::to_string(i), {0.2f * float(i % 2) - 0.1f, 0, 2.0f + 0.5f * float(i)}));
  }
  std::vector<glm::vec3> standing;
  for (engine::Node* node : pack) standing.push_back(node->GetPosition());
  engine::Node& chaser = Soldier("chaser", {0, 0, 0});
  constexpr float kSpeed = 4.0f;
  auto touched = [&] { return std::count(journal.begin(), journal.end(), "chaser collision target"); };
  int frames = 0;
  while (touched() == 0 && frames < 300) {
    // The pack stands where it is; the chaser walks straight at the soldier.
    for (size_t i = 0; i < pack.size(); ++i) pack[i]->SetPosition(standing[i]);
    glm::vec3 towards = target.GetPosition() - chaser.GetPosition();
    towards.y = 0.0f;
    chaser.SetPosition(chaser.GetPosition() + glm::normalize(towards) * kSpeed * world->GetTime().FixedStep());
    world->Step();
    ++frames;
  }
  ASSERT_EQ(touched(), 1) << "no contact after " << frames << " frames, " << Flat(chaser, target)
                          << " m away, drifting at " << glm::length(Body(chaser).GetVelocity()) << " m/s";
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "target collision chaser"), 1);
  // 9.4 m to touching distance at 4 m/s is 141 frames; the pack may cost a few.
  EXPECT_LT(frames, 170) << "it lost its pace to the pushes";
  EXPECT_LT(glm::length(Body(chaser).GetVelocity()), 0.5f) << "it kept a speed of its own from them";
}

// A deeper blob needs more passes to hand its pressure on; past the crowd
// size in the settings it gets them, and holds its shape better for it.
TEST_F(LockedRoundTest, ABigCrowdGetsMorePassesAndHoldsItsShape) {
  auto deepestPressed = [this](int crowdSize) {
    engine::PhysicsSettings settings;
    settings.separationCrowd = crowdSize;
    world->SetPhysics(std::make_unique<engine::Physics>(*world, settings));
    std::vector<engine::Node*> crowd;
    for (int i = 0; i < 400; ++i) {
      crowd.push_back(&Soldier("s" + std::to_string(i), {0.62f * float(i % 20) - 6.0f, 0, 0.62f * float(i / 20) - 6.0f}));
    }
    float deepest = 0.0f;
    Simulate(3.0f, [&] {
      for (engine::Node* soldier : crowd) {
        glm::vec3 towards = -soldier->GetPosition();
        towards.y = 0.0f;
        const float length = glm::length(towards);
        Body(*soldier).SetVelocity(length > 1e-4f ? towards / length * 2.5f : glm::vec3(0.0f));
      }
      if (world->GetTime().frameCount % 30 == 0) deepest = std::max(deepest, DeepestOverlap(crowd, 0.3f));
    });
    for (engine::Node* soldier : crowd) world->Destroy(*soldier);
    world->Step();
    return deepest;
  };
  const float fourPasses = deepestPressed(0);
  const float scaled = deepestPressed(50);  // 4 x sqrt(400 / 50): 12 passes
  EXPECT_LT(scaled, 0.75f * fourPasses) << "four passes: " << fourPasses << " m";
  EXPECT_LT(scaled, 0.1f);
}

TEST_F(LockedRoundTest, EachPairEntersOnceUntilItSeparatesAndAgainOnReentry) {
  engine::Node& a = Soldier("a", {0, 0, 0});
  engine::Node& b = Soldier("b", {1.0f, 0, 0});
  // A positive speed drives the two together and a negative one parts them, since b gets the
  // opposite sign.
  auto drive = [&](float speed, float seconds) {
    Simulate(seconds, [&] {
      Body(a).SetVelocity({speed, 0, 0});
      Body(b).SetVelocity({-speed, 0, 0});
    });
  };
  // The gap of 1.0 - 0.6 = 0.4 closes at 2 units per second, so they touch after 0.2 s and press
  // for the remaining 0.8 s without another entry.
  drive(1.0f, 1.0f);
  EXPECT_EQ(journal, (Journal{"a collision b", "b collision a"})) << "once, however long they press together";

  // This refers to the recorder's own copy, which the next contact overwrites, so it is checked
  // before the pair is driven together again.
  const engine::Collision& onA = Recorder(a).lastCollision;
  EXPECT_EQ(onA.collider, &ColliderOf(b));
  EXPECT_EQ(onA.node, &b);
  EXPECT_EQ(onA.rigidbody, &Body(b));
  EXPECT_EQ(onA.thisCollider, &ColliderOf(a));
  ASSERT_EQ(onA.contactCount, 1u);
  EXPECT_NEAR(onA.GetContact(0).normal.x, -1.0f, 1e-3f) << "from b towards a";
  // Both cores run from y 0.3 to 0.7, and the middle of that shared stretch is 0.5.
  EXPECT_NEAR(onA.GetContact(0).point.y, 0.5f, 1e-3f) << "halfway up the cores they share";
  EXPECT_NEAR(onA.GetContact(0).point.x, 0.5f * (a.GetPosition().x + b.GetPosition().x), 0.05f);
  // 1 - (-1) = 2. These are the velocities before the contact slowed the pair down.
  EXPECT_NEAR(onA.relativeVelocity.x, 2.0f, 1e-3f) << "a's velocity minus b's, as they came in";
  EXPECT_NEAR(Recorder(b).lastCollision.GetContact(0).normal.x, 1.0f, 1e-3f);

  journal.clear();
  // Half a second at 2 units per second opens a gap of about 1.0, which the following one-second
  // drive closes in half its time.
  drive(-1.0f, 0.5f);
  EXPECT_TRUE(journal.empty()) << "parting reports nothing";
  drive(1.0f, 1.0f);
  EXPECT_EQ(journal, (Journal{"a collision b", "b collision a"})) << "met again";
}

TEST_F(LockedRoundTest, AWallStopsLockedSoldiersEvenWithACrowdPushingBehind) {
  // Centred at z = 3 and 1 deep, so the near face is at z = 2.5.
  Box("wall", {0, 1, 3.0f}, {20, 2, 1}, false);
  // A column of soldiers marching into the wall; the front one touches it first.
  std::vector<engine::Node*> column;
  for (int i = 0; i < 6; ++i) {
    // A spacing of 0.65 exceeds the touching distance of 0.6, so nobody overlaps at the start. The
    // alternating 0.05 in x keeps the column from being perfectly straight, which lets the pushes
    // act sideways too.
    column.push_back(&Soldier("s" + std::to_string(i), {0.05f * float(i % 2), 0, 1.5f - 0.65f * float(i)}));
  }
  float deepest = 0.0f;
  Simulate(3.0f, [&] {
    for (engine::Node* soldier : column) Body(*soldier).SetVelocity({0, 0, 3});
    // The front of a soldier is 0.3 ahead of its node, and anything beyond 2.5 is inside the wall.
    for (engine::Node* soldier : column) deepest = std::max(deepest, soldier->GetPosition().z + 0.3f - 2.5f);
  });
  EXPECT_LT(deepest, 0.05f) << "none went into the wall";
  EXPECT_LT(DeepestOverlap(column, 0.3f), 0.05f);
  // Pressure from behind must not break the contact and make it enter again.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "s0 collision wall"), 1);
}

// How the separation orders its work is tuned for speed, and none of that
// may change a bit of what it computes: recorded runs and replays depend on
// the crowd landing exactly where it did. A pressed, steered crowd of a few
// hundred, some heavier, pushed against a wall, ends on the bit patterns this
// checksum was recorded from; a change that moves it changes results.
TEST_F(LockedRoundTest, APressedCrowdEndsOnTheRecordedBitPatterns) {
  Box("wall", {0, 1, 4.0f}, {20, 2, 1}, false);
  engine::RandomSource random(17);
  std::vector<engine::Node*> crowd;
  for (int i = 0; i < 300; ++i) {
    const glm::vec3 place{0.62f * float(i % 20) - 6.0f + random.Range(-0.2f, 0.2f), 0,
                          0.62f * float(i / 20) - 7.0f + random.Range(-0.2f, 0.2f)};
    crowd.push_back(&Soldier("s" + std::to_string(i), place));
    if (i % 7 == 0) Body(*crowd.back()).SetMass(3.0f);
  }
  Simulate(2.0f, [&] {
    const float t = float(world->GetTime().time);
    const glm::vec3 target{2.0f * std::sin(1.3f * t), 0.0f, 3.0f};
    for (engine::Node* soldier : crowd) {
      glm::vec3 towards = target - soldier->GetPosition();
      towards.y = 0.0f;
      const float length = glm::length(towards);
      Body(*soldier).SetVelocity(length > 1e-4f ? towards / length * 2.5f : glm::vec3(0.0f));
    }
  });
  uint64_t checksum = 1469598103934665603ull;
  for (const engine::Node* soldier : crowd) {
    const glm::vec3 p = soldier->GetPosition();
    for (float value : {p.x, p.z}) {
      checksum = (checksum ^ std::bit_cast<uint32_t>(value)) * 1099511628211ull;
    }
  }
  EXPECT_GT(DeepestOverlap(crowd, 0.3f), 0.05f) << "pressed, so every pass has pairs to push apart";
  EXPECT_EQ(checksum, 0xe79dda7aa9f20e10ull) << std::hex << "checksum 0x" << checksum;
}

// The crowd sits outside the sorted broadphase; its pairs with walls come and
// go as the boxes meet and part, and a wall that goes takes its pairs along.
TEST_F(LockedRoundTest, ASoldierThatLeavesAWallAndComesBackTouchesItAgain) {
  engine::Node& wall = Box("wall", {0, 1, 3.0f}, {4, 2, 1}, false);
  engine::Node& soldier = Soldier("s", {0, 0, 1.5f});
  auto march = [&](float seconds, float speed) {
    Simulate(seconds, [&] { Body(soldier).SetVelocity({0, 0, speed}); });
  };
  march(1.0f, 3.0f);
  EXPECT_NEAR(soldier.GetPosition().z, 2.2f, 0.05f) << "stopped at the wall";
  march(1.0f, -3.0f);
  EXPECT_LT(soldier.GetPosition().z, 0.0f);
  march(1.5f, 3.0f);
  EXPECT_NEAR(soldier.GetPosition().z, 2.2f, 0.05f);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "s collision wall"), 2);
  world->Destroy(wall);
  march(1.0f, 3.0f);
  EXPECT_GT(soldier.GetPosition().z, 4.0f) << "nothing left in the way";
}

// A pair pressed together hands over to Bullet when one of them stops being a
// locked round body, and keeps colliding there; locked again, it comes back.
struct HandoverCase {
  const char* name;
  // Applied to b while a presses against it. It takes both the body and the node because some
  // cases alter the rigidbody and another turns the node.
  std::function<void(engine::Rigidbody&, engine::Node&)> change;
  std::function<void(engine::Rigidbody&, engine::Node&)> undo;
};

class LockedRoundHandoverTest : public LockedRoundTest, public ::testing::WithParamInterface<HandoverCase> {};

TEST_P(LockedRoundHandoverTest, ThePairStillCollidesAndEntersNoSecondTime) {
  engine::Node& a = Soldier("a", {0, 0, 0});
  // The gap is 0.1, so the first press makes contact almost at once.
  engine::Node& b = Soldier("b", {0.7f, 0, 0});
  auto press = [&](float seconds) {
    Simulate(seconds, [&] {
      Body(a).SetVelocity({1, 0, 0});
      // While b is kinematic it is left unsteered and a presses alone. A velocity written in that
      // time would be kept and take effect later.
      if (!Body(b).IsKinematic()) Body(b).SetVelocity({-1, 0, 0});
    });
  };
  press(0.5f);
  ASSERT_EQ(journal, (Journal{"a collision b", "b collision a"}));
  GetParam().change(Body(b), b);
  press(1.0f);
  EXPECT_GT(Flat(a, b), 0.55f) << "they still keep apart";
  // Still just the two entries from the first press: the new path must take the pair over as
  // already touching.
  EXPECT_EQ(journal.size(), 2u) << "the contact lasted through the handover";
  GetParam().undo(Body(b), b);
  press(1.0f);
  EXPECT_GT(Flat(a, b), 0.55f);
  EXPECT_EQ(journal.size(), 2u);
  // Placed relative to b, because the pressing may have shifted both. The distance of 1.0 leaves a
  // gap, and the single step lets the world register the separation before they meet again.
  a.SetPosition(b.GetPosition() - glm::vec3(1.0f, 0, 0));
  world->Step();
  press(1.0f);
  EXPECT_EQ(journal.size(), 4u) << "parted and met again: a new contact";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, LockedRoundHandoverTest,
    ::testing::Values(
        HandoverCase{"Unlocked",
                     [](engine::Rigidbody& body, engine::Node&) {
                       // Height stays frozen while rotation becomes free, so the capsule may no
                       // longer be assumed upright.
                       body.SetConstraints(RigidbodyConstraints::FreezePositionY);
                     },
                     [](engine::Rigidbody& body, engine::Node&) { body.SetConstraints(kLocked); }},
        HandoverCase{"Kinematic", [](engine::Rigidbody& body, engine::Node&) { body.SetKinematic(true); },
                     [](engine::Rigidbody& body, engine::Node&) { body.SetKinematic(false); }},
        HandoverCase{"TippedOver",
                     [](engine::Rigidbody&, engine::Node& node) {
                       // The quarter turn swings the collider's offset from (0, 0.5, 0) to (-0.5,
                       // 0, 0), so the capsule lies along x and reaches towards a.
                       node.SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
                     },
                     [](engine::Rigidbody&, engine::Node& node) { node.SetRotation(glm::quat(1, 0, 0, 0)); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LockedRoundTest, HeavierBodiesGiveWayLess) {
  struct Case {
    float massA, massB;
  };
  for (const Case& c : {Case{1.0f, 1.0f}, Case{1.0f, 3.0f}, Case{4.0f, 1.0f}}) {
    SCOPED_TRACE(testing::Message() << c.massA << " vs " << c.massB);
    engine::Node& a = Soldier("a", {0, 0, 0});
    engine::Node& b = Soldier("b", {0.4f, 0, 0});
    Body(a).SetMass(c.massA);
    Body(b).SetMass(c.massB);
    // One step with no velocity set: the whole movement comes from resolving the initial overlap
    // of 0.2.
    world->Step();
    const float movedA = -a.GetPosition().x;
    const float movedB = b.GetPosition().x - 0.4f;
    // Both must have moved, or the ratio below would mean nothing or divide by zero.
    ASSERT_GT(movedA, 0.0f);
    ASSERT_GT(movedB, 0.0f);
    // With masses 1 and 3, a moves three times as far as b.
    EXPECT_NEAR(movedA / movedB, c.massB / c.massA, 1e-3f) << "the push splits by inverse mass";
    world->Destroy(a);
    world->Destroy(b);
    // A step passes without the old pair before the next case reuses their names and places.
    world->Step();
  }
}

TEST_F(LockedRoundTest, LayersThatDoNotMeetDoNotPush) {
  Physics().IgnoreLayerCollision(Layers::Agent, Layers::Enemy);
  engine::Node& soldier = Soldier("soldier", {0, 0, 0});
  engine::Node& enemy = Soldier("enemy", {0.3f, 0, 0});
  enemy.SetLayer(Layers::Enemy);
  // A control pair on the shared Agent layer, 5 units away in z so that it cannot touch the first
  // pair.
  engine::Node& friendly = Soldier("friend", {-0.3f, 0, 5});
  engine::Node& other = Soldier("other", {0.0f, 0, 5});
  Simulate(0.5f);
  // They keep the distance they started with, though their radii would demand 0.6.
  EXPECT_NEAR(Flat(soldier, enemy), 0.3f, 1e-5f) << "ignored layers pass through each other";
  EXPECT_GT(Flat(friendly, other), 0.59f) << "while their own layer still pushes";
  // Comparing the whole journal also shows that soldier and enemy reported no contact.
  EXPECT_EQ(journal, (Journal{"friend collision other", "other collision friend"}));
}

}  // namespace
