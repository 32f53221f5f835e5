/*
 * Moves bodies through an anchor's trigger and records the index it reports. Only a body with the
 * group mover sets the anchor off, which then deactivates its own node so that it cannot fire
 * again.
 */
#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/level/QB_LevelObjectAnchor.h"
#include "game/units/QB_GroupMovingController.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class QB_LevelObjectAnchorTest : public testsupport::WorldFixture {
 protected:
  game::QB_LevelObjectAnchor& MakeAnchor(int index) {
    engine::Node& node = world->CreateNode("Anchor");
    node.AddComponent<engine::BoxCollider>(glm::vec3(10.0f, 4.0f, 1.0f), glm::vec3(0.0f, 2.0f, 0.0f)).SetTrigger(true);
    auto& anchor = node.AddComponent<game::QB_LevelObjectAnchor>();
    anchor.Init(index);
    // Events are collected in a list rather than a flag, so a second firing would show as an extra
    // entry.
    anchor.RegisterEvent([this](int k) { fired.push_back(k); });
    return anchor;
  }

  // A kinematic body sweeping along z, with or without the group mover.
  engine::Node& MakeRunner(bool groupMover) {
    engine::Node& node = world->CreateNode(groupMover ? "Runner" : "Soldier");
    // Starts in front of the anchor, so contact begins during the sweep and not at creation.
    node.SetPosition({0.0f, 0.0f, -3.0f});
    auto& body = node.AddComponent<engine::Rigidbody>();
    body.SetKinematic(true);
    body.SetUseGravity(false);
    node.AddComponent<engine::SphereCollider>(0.5f, glm::vec3(0.0f, 0.5f, 0.0f)).SetTrigger(true);
    if (groupMover) node.AddComponent<game::QB_GroupMovingController>();
    return node;
  }

  // Moves in 20 equal parts with a world step after each placement. From -3 to 3 that is 0.3 units
  // per step, less than the sphere's radius of 0.5, so the body cannot jump over the trigger.
  void Sweep(engine::Node& runner, float fromZ, float toZ) {
    for (int i = 0; i <= 20; ++i) {
      runner.SetPosition({0.0f, 0.0f, fromZ + (toZ - fromZ) * static_cast<float>(i) / 20.0f});
      world->Step();
    }
  }

  std::vector<int> fired;
};

TEST_F(QB_LevelObjectAnchorTest, TheRunnerFiresTheAnchorOnceAndSwitchesItOff) {
  game::QB_LevelObjectAnchor& anchor = MakeAnchor(7);
  engine::Node& runner = MakeRunner(true);
  Sweep(runner, -3.0f, 3.0f);
  EXPECT_EQ(fired, std::vector<int>{7});
  EXPECT_FALSE(anchor.GetNode().IsActiveSelf());
  Sweep(runner, 3.0f, -3.0f);
  Sweep(runner, -3.0f, 3.0f);
  EXPECT_EQ(fired, std::vector<int>{7});
}

TEST_F(QB_LevelObjectAnchorTest, AnythingElsePassesAndLeavesItArmed) {
  game::QB_LevelObjectAnchor& anchor = MakeAnchor(3);
  engine::Node& soldier = MakeRunner(false);
  Sweep(soldier, -3.0f, 3.0f);
  EXPECT_TRUE(fired.empty());
  EXPECT_TRUE(anchor.GetNode().IsActiveSelf());
  // The same anchor is used again: the soldier's pass must not have used up its single firing.
  engine::Node& runner = MakeRunner(true);
  Sweep(runner, -3.0f, 3.0f);
  EXPECT_EQ(fired, std::vector<int>{3});
}

}  // namespace
