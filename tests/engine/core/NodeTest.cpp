/*
 * Checks node poses, parenting, lookup and sibling order through the public Node and World calls.
 * Most tests use small trees whose numbers can be worked out by hand. The last one makes thousands
 * of random edits and compares the cached world poses with Recompute and RecomputeRotation, which
 * read only local values and parents and so cannot repeat a caching mistake.
 */
#include "support/WorldFixture.h"

#include "engine/core/Node.h"
#include "engine/math/MathUtil.h"

#include "engine/random/RandomSource.h"

#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <string>
#include <vector>

namespace {

using testsupport::WorldFixture;

::testing::AssertionResult Near(glm::vec3 actual, glm::vec3 expected, float epsilon = 1e-4f) {
  // Compares each axis on its own with an absolute tolerance, so large coordinates need a larger
  // epsilon.
  if (glm::all(glm::epsilonEqual(actual, expected, epsilon))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") != ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

class NodeTest : public WorldFixture {};

TEST_F(NodeTest, WorldPoseComposesThroughTheHierarchy) {
  engine::Node& parent = world->CreateNode("parent");
  engine::Node& child = world->CreateNode("child", &parent);
  parent.SetLocalPosition({10, 0, 0});
  parent.SetLocalEulerAngles({0, 90, 0});
  parent.SetLocalScale(glm::vec3(2.0f));
  child.SetLocalPosition({0, 0, 1});

  // Scale comes first, then rotation, then translation: (0, 0, 1) becomes (0, 0, 2), then (2, 0,
  // 0), then (12, 0, 0).
  EXPECT_TRUE(Near(child.GetPosition(), {12, 0, 0})) << "+z of a parent turned 90 degrees is +x, scaled by 2";
  EXPECT_TRUE(Near(child.Forward(), {1, 0, 0}));
  EXPECT_TRUE(Near(child.GetLossyScale(), glm::vec3(2.0f)));
  EXPECT_TRUE(Near(child.GetEulerAngles(), {0, 90, 0}));

  // Moving the parent later moves the cached child pose too.
  parent.SetPosition({0, 5, 0});
  EXPECT_TRUE(Near(child.GetPosition(), {2, 5, 0}));

  child.SetPosition({0, 5, 4});
  // The world offset from the parent is (0, 0, 4); undoing the turn gives (-4, 0, 0) and undoing
  // the scale gives (-2, 0, 0).
  EXPECT_TRUE(Near(child.GetLocalPosition(), {-2, 0, 0})) << "world +z is the turned parent's -x, halved by its scale";
  EXPECT_TRUE(Near(parent.InverseTransformPoint({0, 5, 4}), {-2, 0, 0}));
  EXPECT_TRUE(Near(parent.TransformPoint({-2, 0, 0}), {0, 5, 4}));
}

TEST_F(NodeTest, ReparentingKeepsOrResetsTheWorldPose) {
  engine::Node& a = world->CreateNode("a");
  engine::Node& b = world->CreateNode("b");
  b.SetPosition({5, 0, 0});
  b.SetEulerAngles({0, 180, 0});
  a.SetPosition({1, 2, 3});

  a.SetParent(&b, true);
  EXPECT_TRUE(Near(a.GetPosition(), {1, 2, 3}));
  // The offset from b is (-4, 2, 3), and undoing the half turn about y flips the signs of x and z.
  EXPECT_TRUE(Near(a.GetLocalPosition(), {4, 2, -3}));
  EXPECT_EQ(a.GetParent(), &b);
  EXPECT_EQ(b.GetChildCount(), 1u);

  a.SetParent(nullptr, false);
  EXPECT_TRUE(Near(a.GetPosition(), {4, 2, -3})) << "without keeping the world pose the local pose stays";
  EXPECT_EQ(a.GetParent(), nullptr);
  EXPECT_EQ(b.GetChildCount(), 0u);
}

TEST_F(NodeTest, ParentingIntoOwnSubtreeIsRefused) {
  engine::Node& a = world->CreateNode("a");
  engine::Node& b = world->CreateNode("b", &a);
  // A cycle would leave walks up the parents, such as Recompute below, without an end, so the tree
  // must stay as it was.
  a.SetParent(&b);
  EXPECT_EQ(a.GetParent(), nullptr);
  EXPECT_EQ(b.GetParent(), &a);
  a.SetParent(&a);
  EXPECT_EQ(a.GetParent(), nullptr);
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "SetParent refused"));
}

TEST_F(NodeTest, FindsByPathNameAndTag) {
  engine::Node& level = world->CreateNode("Level");
  engine::Node& finish = world->CreateNode("Finish", &level);
  engine::Node& wall = world->CreateNode("Wall", &finish);
  // The tag equals the name of another node, so a tag search that also matched names would return
  // two nodes.
  wall.SetTag("Finish");
  engine::Node& hidden = world->CreateNode("Hidden", &level);
  hidden.SetTag("Finish");
  hidden.SetActive(false);

  // The path is relative: it starts at the children of `level` and does not name `level` itself.
  EXPECT_EQ(level.Find("Finish/Wall"), &wall);
  EXPECT_EQ(level.Find("Finish/Nope"), nullptr);
  EXPECT_EQ(world->Find("Level/Finish/Wall"), &wall);
  EXPECT_EQ(world->Find("Wall"), &wall);
  EXPECT_EQ(world->Find("Hidden"), nullptr) << "inactive nodes are not found by name";
  EXPECT_EQ(world->FindNodesWithTag("Finish"), (std::vector<engine::Node*>{&wall}));
  EXPECT_TRUE(wall.IsChildOf(level));
  EXPECT_FALSE(level.IsChildOf(wall));
  EXPECT_EQ(&wall.GetRoot(), &level);
}

TEST_F(NodeTest, SiblingOrderCanBeChanged) {
  engine::Node& parent = world->CreateNode("p");
  engine::Node& a = world->CreateNode("a", &parent);
  engine::Node& b = world->CreateNode("b", &parent);
  engine::Node& c = world->CreateNode("c", &parent);
  c.SetSiblingIndex(0);
  EXPECT_EQ(parent.GetChild(0), &c);
  EXPECT_EQ(parent.GetChild(1), &a);
  // Moving c to the front shifts the others back, giving c, a, b.
  EXPECT_EQ(b.GetSiblingIndex(), 2);
  // An index past the end means the last place, giving c, b, a.
  a.SetSiblingIndex(99);
  EXPECT_EQ(parent.GetChild(2), &a);
}

TEST_F(NodeTest, LookAtTurnsForwardTowardTheTarget) {
  engine::Node& node = world->CreateNode("n");
  node.SetPosition({1, 0, 1});
  node.LookAt({1, 0, 11});
  EXPECT_TRUE(Near(node.Forward(), {0, 0, 1}));
  node.LookAt({-9, 0, 1});
  EXPECT_TRUE(Near(node.Forward(), {-1, 0, 0}));
  // The quarter turn to the left is reported as 270, not -90.
  EXPECT_TRUE(Near(node.GetEulerAngles(), {0, 270, 0}));
}

// The cached world matrices must always equal a fresh computation from the
// local poses, whatever order edits, re-parents and reads come in.
glm::mat4 Recompute(const engine::Node& node) {
  const glm::mat4 local = glm::translate(glm::mat4(1.0f), node.GetLocalPosition()) *
                          glm::mat4_cast(node.GetLocalRotation()) * glm::scale(glm::mat4(1.0f), node.GetLocalScale());
  // Walks up to the root on each call and stores nothing, which is slow but leaves no state that
  // could go stale.
  return node.GetParent() != nullptr ? Recompute(*node.GetParent()) * local : local;
}

// Multiplies rotations alone, so the scale in the matrices never enters the result.
glm::quat RecomputeRotation(const engine::Node& node) {
  return node.GetParent() != nullptr ? RecomputeRotation(*node.GetParent()) * node.GetLocalRotation()
                                     : node.GetLocalRotation();
}

// The cached rotation turns `forward` the way the recomputed one does (a
// quaternion and its negation are the same turn, so compare what they do).
::testing::AssertionResult SameTurn(glm::quat actual, glm::quat expected) {
  // Where a rotation sends the three axes determines it completely, so agreement on them is
  // enough.
  for (const glm::vec3& axis : {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)}) {
    ::testing::AssertionResult same = Near(actual * axis, expected * axis, 1e-3f);
    if (!same) return same;
  }
  return ::testing::AssertionSuccess();
}

TEST_F(NodeTest, CachedPosesMatchARecomputationUnderRandomEdits) {
  // The fixed seed makes a failing step number repeatable.
  engine::RandomSource random(7);
  std::vector<engine::Node*> nodes;
  for (int i = 0; i < 30; ++i) {
    // Only nodes already in the list can be chosen as parent, so the starting tree has no cycle;
    // the index relies on Range leaving out its upper bound.
    nodes.push_back(&world->CreateNode("n" + std::to_string(i), i > 0 ? nodes[random.Range(0, i)] : nullptr));
  }
  for (int step = 0; step < 4000; ++step) {
    engine::Node* node = nodes[random.Range(0, 30)];
    // The value 5 falls to the default and edits nothing, so some reads follow a step that left
    // the poses alone.
    switch (random.Range(0, 6)) {
      case 0: node->SetLocalPosition({random.Range(-5.f, 5.f), random.Range(-5.f, 5.f), 0}); break;
      case 1: node->SetLocalEulerAngles({0, random.Range(0.f, 360.f), random.Range(0.f, 30.f)}); break;
      // The pick may be the node itself or one of its descendants; such a move is refused and the
      // comparison goes on with the old tree.
      case 2: node->SetParent(nodes[random.Range(0, 30)], random.Range(0, 2) == 0); break;
      case 3: node->SetLocalScale(glm::vec3(random.Range(0.5f, 2.0f))); break;
      case 4: node->SetPosition({1, 2, 3}); break;
      default: break;
    }
    // The matrix and the rotation are cached apart: read one, the other or
    // both, so either may be stale when the next edit comes.
    engine::Node* probe = nodes[random.Range(0, 30)];
    // 0 reads only the position, 1 only the rotation and 2 both.
    const int read = random.Range(0, 3);
    if (read != 1) {
      // Column 3 of a glm transform holds the translation. Scales multiply down a long chain and
      // float error grows with them, hence the looser tolerance.
      const glm::vec3 expected(Recompute(*probe)[3]);
      ASSERT_TRUE(Near(probe->GetPosition(), expected, 1e-2f)) << "step " << step;
    }
    if (read != 0) {
      ASSERT_TRUE(SameTurn(probe->GetRotation(), RecomputeRotation(*probe))) << "step " << step;
    }
  }
}

}  // namespace
