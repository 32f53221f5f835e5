/*
 * Exercises tweens that drive a Node's position, rotation and scale. Each test builds nodes in the
 * fixture's world, starts tweens through Tweens(), advances the world by a number of 1/60 s frames
 * with Steps, and then compares the node's transform and the journal of callbacks. World-space and
 * parent-space variants are run against a transformed parent so that mixing them up shows. The
 * last tests cover how tweens end early, by killing their target or by destroying the node.
 */
#include "TweenFixture.h"

#include "engine/core/Node.h"
#include "engine/log/LogCapture.h"
#include "engine/math/MathAssertions.h"
#include "engine/math/Rotation.h"

#include <glm/glm.hpp>

namespace {

using engine::Ease;
using engine::Euler;
using engine::Node;
using engine::Tween;
using engine::TweenId;
using engine::test::SameRotation;
using engine::test::VectorNear;
using Journal = std::vector<std::string>;

class NodeTweenTest : public testsupport::TweenFixture {
 protected:
  // The node belongs to the world, so the reference must not be used after the node is destroyed.
  // Names may repeat: the table tests create a new "parent" for each case in the same world.
  Node& MakeNode(const char* name, Node* parent = nullptr) { return world->CreateNode(name, parent); }

  // Entries of other severities are ignored, so ordinary informational logging does not fail a
  // test that expects quiet.
  bool LoggedTrouble() const {
    for (const auto& entry : log.Entries()) {
      if (entry.severity == engine::Severity::Warning || entry.severity == engine::Severity::Error) return true;
    }
    return false;
  }
};

TEST_F(NodeTweenTest, MoveLandsExactlyOnItsTargetAfterPassingTheEasedMidpoint) {
  Node& node = MakeNode("mover");
  const glm::vec3 start(1.0f, 2.0f, 3.0f);
  const glm::vec3 target(5.0f, 2.0f, -1.0f);
  node.SetPosition(start);
  Tweens().Move(node, target, 1.0f).OnComplete(Note("arrived"));
  Steps(30);
  // Half the time has passed and out-quad is at 0.75 there, so the node is at (1, 2, 3) + (4, 0,
  // -4) * 0.75 = (4, 2, 0).
  EXPECT_TRUE(VectorNear(node.GetPosition(), start + (target - start) * 0.75f, 1e-4f)) << "out-quad by default";
  Steps(29);
  EXPECT_NE(node.GetPosition(), target);
  Steps(1);
  // Compared without tolerance: the last frame has to give the target itself, not a sum that comes
  // close to it.
  EXPECT_EQ(node.GetPosition(), target);
  EXPECT_EQ(journal, (Journal{"arrived@60"}));
}

TEST_F(NodeTweenTest, MoveAimsInWorldSpaceAndLocalMoveInItsParentsSpace) {
  struct Case {
    bool local;
    glm::vec3 world;
    glm::vec3 localPosition;
  };
  // The parent sits at x = 10 with scale 2. A world target of (0, 0, 4) is therefore local ((0 -
  // 10) / 2, 0, 4 / 2) = (-5, 0, 2), while the same numbers taken as local give world (10 + 0, 0,
  // 2 * 4) = (10, 0, 8).
  const std::vector<Case> cases = {
      {false, {0.0f, 0.0f, 4.0f}, {-5.0f, 0.0f, 2.0f}},
      {true, {10.0f, 0.0f, 8.0f}, {0.0f, 0.0f, 4.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local);
    Node& parent = MakeNode("parent");
    parent.SetPosition({10.0f, 0.0f, 0.0f});
    parent.SetLocalScale(glm::vec3(2.0f));
    Node& child = MakeNode("child", &parent);
    const glm::vec3 target(0.0f, 0.0f, 4.0f);
    if (c.local) {
      Tweens().LocalMove(child, target, 0.5f);
    } else {
      Tweens().Move(child, target, 0.5f);
    }
    Steps(30);
    EXPECT_TRUE(VectorNear(child.GetPosition(), c.world));
    EXPECT_TRUE(VectorNear(child.GetLocalPosition(), c.localPosition));
  }
}

TEST_F(NodeTweenTest, RotationsTurnAlongTheShorterArcToTheirTarget) {
  struct Case {
    const char* name;
    glm::quat from;
    // Returns the started tween so that the loop can set the ease for each case in one place.
    std::function<Tween&(Node&)> start;
    glm::quat halfway;
    glm::quat end;
  };
  // In "across zero" the turn from 350 to 10 degrees is 20 degrees through 0. Blending the plain
  // angles would instead pass through (350 + 10) / 2 = 180 at half time.
  const std::vector<Case> cases = {
      {"euler target", Euler(0.0f, 0.0f, 0.0f),
       [this](Node& n) -> Tween& { return Tweens().Rotate(n, glm::vec3(0.0f, 90.0f, 0.0f), 1.0f); },
       Euler(0.0f, 45.0f, 0.0f), Euler(0.0f, 90.0f, 0.0f)},
      {"quaternion target", Euler(0.0f, 0.0f, 0.0f),
       [this](Node& n) -> Tween& { return Tweens().Rotate(n, Euler(60.0f, 0.0f, 0.0f), 1.0f); },
       Euler(30.0f, 0.0f, 0.0f), Euler(60.0f, 0.0f, 0.0f)},
      {"across zero", Euler(0.0f, 350.0f, 0.0f),
       [this](Node& n) -> Tween& { return Tweens().Rotate(n, glm::vec3(0.0f, 10.0f, 0.0f), 1.0f); },
       Euler(0.0f, 0.0f, 0.0f), Euler(0.0f, 10.0f, 0.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node& node = MakeNode("turner");
    node.SetRotation(c.from);
    // Linear replaces the default out-quad, which would already be three quarters of the way round
    // after 30 steps.
    c.start(node).SetEase(Ease::Linear);
    Steps(30);
    EXPECT_TRUE(SameRotation(node.GetRotation(), c.halfway, 1e-2));
    Steps(30);
    EXPECT_TRUE(SameRotation(node.GetRotation(), c.end));
  }
}

TEST_F(NodeTweenTest, RotateAimsInWorldSpaceAndLocalRotateInItsParentsSpace) {
  for (const bool local : {false, true}) {
    SCOPED_TRACE(local);
    Node& parent = MakeNode("parent");
    parent.SetRotation(Euler(0.0f, 90.0f, 0.0f));
    Node& child = MakeNode("child", &parent);
    const glm::vec3 target(30.0f, 0.0f, 0.0f);
    if (local) {
      Tweens().LocalRotate(child, target, 0.5f);
    } else {
      Tweens().Rotate(child, target, 0.5f);
    }
    Steps(30);
    if (local) {
      EXPECT_TRUE(SameRotation(child.GetLocalRotation(), Euler(target)));
      // World rotation is the parent's times the local one, in that order; swapping the factors
      // gives a different rotation for these two axes.
      EXPECT_TRUE(SameRotation(child.GetRotation(), Euler(0.0f, 90.0f, 0.0f) * Euler(target)));
    } else {
      EXPECT_TRUE(SameRotation(child.GetRotation(), Euler(target)));
    }
  }
}

TEST_F(NodeTweenTest, ScaleTweensTheLocalScaleUniformlyOrPerAxis) {
  Node& uniform = MakeNode("uniform");
  Node& perAxis = MakeNode("per axis");
  Tweens().Scale(uniform, 3.0f, 1.0f);
  Tweens().Scale(perAxis, glm::vec3(1.0f, 2.0f, 0.0f), 1.0f).SetEase(Ease::Linear);
  Steps(30);
  // From a scale of 1, the default ease gives 1 + 2 * 0.75 = 2.5. The linear one is half way on
  // each axis: 1, 1.5 and 0.5.
  EXPECT_TRUE(VectorNear(uniform.GetLocalScale(), glm::vec3(2.5f), 1e-4f));
  EXPECT_TRUE(VectorNear(perAxis.GetLocalScale(), glm::vec3(1.0f, 1.5f, 0.5f), 1e-4f));
  Steps(30);
  EXPECT_EQ(uniform.GetLocalScale(), glm::vec3(3.0f));
  EXPECT_EQ(perAxis.GetLocalScale(), glm::vec3(1.0f, 2.0f, 0.0f));
}

TEST_F(NodeTweenTest, ARelativeMoveGoesByAnOffset) {
  Node& node = MakeNode("hopper");
  node.SetPosition({1.0f, 2.0f, 3.0f});
  // The vector is added to the start position, so z ends at 3 + 5 = 8 and a zero component leaves
  // its axis alone.
  Tweens().Move(node, {0.0f, 0.0f, 5.0f}, 0.5f).SetRelative();
  Steps(30);
  EXPECT_EQ(node.GetPosition(), glm::vec3(1.0f, 2.0f, 8.0f));
}

TEST_F(NodeTweenTest, KillTargetWithCompleteSendsTheNodeToItsEnd) {
  Node& node = MakeNode("runner");
  Node& bystander = MakeNode("bystander");
  Tweens().Move(node, {0.0f, 0.0f, 10.0f}, 1.0f).OnComplete(Note("move"));
  Tweens().Scale(node, 2.0f, 1.0f).OnComplete(Note("scale"));
  Tweens().Move(bystander, {0.0f, 0.0f, 10.0f}, 1.0f).OnComplete(Note("bystander"));
  Steps(10);
  // Node tweens carry their node as target without a SetTarget call. The result counts the tweens
  // ended, and passing true sends them to their end values and runs OnComplete inside this call,
  // hence the stamp of frame 10.
  EXPECT_EQ(Tweens().KillTarget(&node, true), 2);
  EXPECT_EQ(node.GetPosition(), glm::vec3(0.0f, 0.0f, 10.0f));
  EXPECT_EQ(node.GetLocalScale(), glm::vec3(2.0f));
  EXPECT_EQ(journal, (Journal{"move@10", "scale@10"}));
  EXPECT_LT(bystander.GetPosition().z, 10.0f);
}

TEST_F(NodeTweenTest, TweensOfADestroyedNodeStopQuietly) {
  Node& doomed = MakeNode("doomed");
  Node& doomedChild = MakeNode("doomed child", &doomed);
  Node& survivor = MakeNode("survivor");
  const TweenId running = Tweens().Move(doomed, {0.0f, 0.0f, 10.0f}, 1.0f).OnComplete(Note("running")).Id();
  const TweenId waiting =
      Tweens().Scale(doomedChild, 2.0f, 1.0f).SetDelay(2.0f).OnComplete(Note("waiting")).Id();
  float other = 0.0f;
  // Dropping the nested move must not shorten the timeline. Its slot still takes 0 to 0.5 s, the
  // two joined tweens take 0.5 to 1 s, and so the sequence completes on frame 60.
  Tweens()
      .NewSequence()
      .Append(Tweens().LocalMove(doomedChild, {1.0f, 0.0f, 0.0f}, 0.5f).OnComplete(Note("nested")))
      .Append(Tweens().To([&] { return other; }, [&](float v) { other = v; }, 1.0f, 0.5f))
      .Join(Tweens().Move(survivor, {0.0f, 5.0f, 0.0f}, 0.5f))
      .OnComplete(Note("sequence"));
  Steps(10);
  // Destroying the parent takes the child along, which ends the delayed scale and the nested move
  // as well.
  world->Destroy(doomed);
  // Frame 210 lies beyond frame 180, where the waiting tween would have finished (2 s delay plus 1
  // s), so a survivor would show up in the journal.
  Steps(200);
  EXPECT_FALSE(Tweens().IsActive(running));
  EXPECT_FALSE(Tweens().IsActive(waiting));
  EXPECT_EQ(other, 1.0f);
  EXPECT_EQ(survivor.GetPosition(), glm::vec3(0.0f, 5.0f, 0.0f));
  EXPECT_EQ(journal, (Journal{"sequence@60"}));
  EXPECT_FALSE(LoggedTrouble());
}

}  // namespace
