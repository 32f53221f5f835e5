#include "support/WorldFixture.h"

#include "engine/core/Node.h"
#include "engine/math/MathUtil.h"

#include <glm/gtc/epsilon.hpp>

namespace {

using testsupport::WorldFixture;

::testing::AssertionResult Near(glm::vec3 actual, glm::vec3 expected, float epsilon = 1e-4f) {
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

  EXPECT_TRUE(Near(child.GetPosition(), {12, 0, 0})) << "+z of a parent turned 90 degrees is +x, scaled by 2";
  EXPECT_TRUE(Near(child.Forward(), {1, 0, 0}));
  EXPECT_TRUE(Near(child.GetLossyScale(), glm::vec3(2.0f)));
  EXPECT_TRUE(Near(child.GetEulerAngles(), {0, 90, 0}));

  // Moving the parent later moves the cached child pose too.
  parent.SetPosition({0, 5, 0});
  EXPECT_TRUE(Near(child.GetPosition(), {2, 5, 0}));

  child.SetPosition({0, 5, 4});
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
  wall.SetTag("Finish");
  engine::Node& hidden = world->CreateNode("Hidden", &level);
  hidden.SetTag("Finish");
  hidden.SetActive(false);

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
  EXPECT_EQ(b.GetSiblingIndex(), 2);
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
  EXPECT_TRUE(Near(node.GetEulerAngles(), {0, 270, 0}));
}

}  // namespace
