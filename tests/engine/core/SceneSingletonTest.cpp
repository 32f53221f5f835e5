/*
 * Exercises per-world singleton lookup for components, both through the SceneSingleton base and
 * through the world's own GetSingleton. Manager counts an awake only after the duplicate check, so
 * the counter separates the winner from a rejected copy. Tests that destroy a node step the world
 * before they expect the lookup to come back empty.
 */
#include "support/WorldFixture.h"

#include "engine/core/SceneSingleton.h"

namespace {

using testsupport::WorldFixture;

class Manager : public engine::SceneSingleton<Manager> {
 public:
  int awakes = 0;

 protected:
  void Awake() override {
    // The base call has to come first: registration happens on awake, and IsDuplicate() is read
    // straight after it, so a losing copy leaves before the counter moves.
    SceneSingleton::Awake();
    if (IsDuplicate()) return;
    ++awakes;
  }
};

class SceneSingletonTest : public WorldFixture {};

TEST_F(SceneSingletonTest, FirstInstanceWinsAndLaterOnesDestroyThemselves) {
  engine::Node& first = world->CreateNode("first");
  Manager& a = first.AddComponent<Manager>();
  engine::Node& second = world->CreateNode("second");
  Manager& b = second.AddComponent<Manager>();

  EXPECT_EQ(Manager::Instance(*world), &a);
  EXPECT_TRUE(b.IsDuplicate());
  EXPECT_EQ(b.awakes, 0);
  EXPECT_TRUE(second.IsDestroyed());
  world->Step();
  EXPECT_EQ(world->Find("second"), nullptr);
  EXPECT_EQ(Manager::Instance(*world), &a);
}

TEST_F(SceneSingletonTest, LookupBeforeRegistrationSearchesTheScene) {
  engine::Node& node = world->CreateNode("manager");
  node.SetActive(false);  // not awake, so not registered
  Manager& manager = node.AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(*world), &manager);
  // Activating runs the postponed Awake. The earlier lookup must not make this instance count as a
  // second one, so awakes ends at 1.
  node.SetActive(true);
  EXPECT_FALSE(manager.IsDuplicate()) << "the found instance is the registered one";
  EXPECT_EQ(manager.awakes, 1);
}

TEST_F(SceneSingletonTest, DestroyedInstanceMakesRoomAndWorldsAreSeparate) {
  engine::Node& node = world->CreateNode("manager");
  node.AddComponent<Manager>();
  engine::World other(testsupport::QuietWorldOptions());
  // The first world holds a live Manager at this point, so null here shows that instances are kept
  // per world, not per type.
  EXPECT_EQ(Manager::Instance(other), nullptr);

  world->Destroy(node);
  world->Step();
  EXPECT_EQ(Manager::Instance(*world), nullptr);
  Manager& replacement = world->CreateNode("again").AddComponent<Manager>();
  EXPECT_FALSE(replacement.IsDuplicate());
  EXPECT_EQ(Manager::Instance(*world), &replacement);
}

}  // namespace

namespace {

class Plain : public engine::Component {};

TEST_F(SceneSingletonTest, AnEmptyLookupIsRememberedOnlyUntilTheNextComponentIsMade) {
  // Asked for every frame before it exists, then made (inactive, on a child):
  // the next lookup must find it.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(world->GetSingleton<Plain>(), nullptr);
  engine::Node& parent = world->CreateNode("parent");
  EXPECT_EQ(world->GetSingleton<Plain>(), nullptr) << "a node without the component changes nothing";
  engine::Node& child = world->CreateNode("child", &parent);
  child.SetActive(false);
  // Making a component has to discard the remembered null, even on an inactive child.
  Plain& plain = child.AddComponent<Plain>();
  EXPECT_EQ(world->GetSingleton<Plain>(), &plain);
  world->Destroy(child);
  world->Step();
  EXPECT_EQ(world->GetSingleton<Plain>(), nullptr);
  Plain& again = world->CreateNode("again").AddComponent<Plain>();
  EXPECT_EQ(world->GetSingleton<Plain>(), &again);
}

}  // namespace
