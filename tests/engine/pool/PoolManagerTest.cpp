/*
 * Checks the object pool: spawning from idle instances or building new ones, despawning, and what
 * happens when an instance is destroyed from outside. The fixture's prefab counts its builds in
 * built and gives each instance a Bullet that counts its lifecycle calls, so a test can tell a
 * reused instance from a new one. A last test compares a fresh and a reused spawn to show that a
 * caller cannot tell them apart by parent or scale.
 */
#include "support/WorldFixture.h"

#include "engine/core/Node.h"
#include "engine/pool/PoolManager.h"

namespace {

using testsupport::WorldFixture;

// Counts how often the pool brings it to life.
struct Bullet : engine::Component {
  int awakes = 0;
  int enables = 0;
  int disables = 0;
  void Awake() override { ++awakes; }
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
};

class PoolManagerTest : public WorldFixture {
 protected:
  void SetUp() override {
    // The builder captures this and writes to built, so the prefab must not be used after the
    // fixture is gone.
    prefab = engine::Prefab("BulletPistol", [this](engine::Node& root) {
      ++built;
      root.SetTag("Bullet");
      root.AddComponent<Bullet>();
    });
  }
  engine::PoolManager& Pools() { return world->GetPools(); }
  engine::Prefab prefab;
  int built = 0;
};

TEST_F(PoolManagerTest, SpawnReusesIdleInstancesAndGrowsWhenEmpty) {
  // Preloading builds both instances at once, and they wait idle until spawned.
  Pools().CreatePool("BulletPistol", prefab, 2);
  EXPECT_EQ(built, 2);
  EXPECT_EQ(Pools().CountIdle("BulletPistol"), 2u);

  engine::Node* a = Pools().Spawn("BulletPistol", {1, 0, 0}, glm::quat(1, 0, 0, 0));
  engine::Node* b = Pools().Spawn("BulletPistol", {2, 0, 0}, glm::quat(1, 0, 0, 0));
  engine::Node* c = Pools().Spawn("BulletPistol", {3, 0, 0}, glm::quat(1, 0, 0, 0));
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(built, 3) << "the third spawn had to build a new one";
  EXPECT_TRUE(a->IsActiveInHierarchy());
  EXPECT_EQ(c->GetPosition(), glm::vec3(3, 0, 0));
  ASSERT_NE(a->GetParent(), nullptr);
  EXPECT_EQ(a->GetParent()->GetName(), "[Pool] BulletPistol") << "without a parent it stays under the pool";
  EXPECT_EQ(a->GetParent()->GetParent(), nullptr);
  EXPECT_EQ(Pools().CountSpawned("BulletPistol"), 3u);

  EXPECT_TRUE(Pools().Despawn(*a));
  EXPECT_FALSE(a->IsActiveSelf());
  EXPECT_FALSE(Pools().IsSpawned(*a));
  EXPECT_FALSE(Pools().Despawn(*a)) << "despawning twice does nothing";

  // With the other two still out, a is the one idle instance, so the pool has to hand back the
  // same node at the new position.
  engine::Node* again = Pools().Spawn("BulletPistol", {9, 0, 0}, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(again, a);
  EXPECT_EQ(again->GetPosition(), glm::vec3(9, 0, 0));
  auto* bullet = again->GetComponent<Bullet>();
  EXPECT_EQ(bullet->awakes, 1) << "Awake runs once per instance, not per spawn";
  EXPECT_EQ(bullet->enables, 3) << "preload, first spawn, respawn";
  // Preloading enables and then disables the instance, and the one effective Despawn disables it
  // again; the second Despawn must not add to the count.
  EXPECT_EQ(bullet->disables, 2);
}

TEST_F(PoolManagerTest, SpawnUnderAParentAndDespawnAll) {
  Pools().CreatePool("BulletPistol", prefab);
  engine::Node& gun = world->CreateNode("gun");
  gun.SetPosition({0, 0, 10});
  // The position passed is in world space: {0, 1, 10} under a gun at {0, 0, 10} gives the local
  // position {0, 1, 0} checked below.
  engine::Node* shot = Pools().Spawn("BulletPistol", {0, 1, 10}, glm::quat(1, 0, 0, 0), &gun);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->GetParent(), &gun);
  EXPECT_EQ(shot->GetLocalPosition(), glm::vec3(0, 1, 0));
  // This second bullet has no parent given, so DespawnAll has to collect instances both under the
  // gun and under the pool.
  Pools().Spawn("BulletPistol", {}, glm::quat(1, 0, 0, 0));
  Pools().DespawnAll("BulletPistol");
  EXPECT_EQ(Pools().CountSpawned("BulletPistol"), 0u);
  EXPECT_EQ(Pools().CountIdle("BulletPistol"), 2u);
  EXPECT_EQ(gun.GetChildCount(), 0u) << "idle instances go back under the pool";
}

TEST_F(PoolManagerTest, UnknownPoolsAndForeignNodesAreReported) {
  EXPECT_EQ(Pools().Spawn("Nope", {}, glm::quat(1, 0, 0, 0)), nullptr);
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "Pool 'Nope' does not exist"));

  engine::Node& stranger = world->CreateNode("stranger");
  // The return value says that no pool took the node back, yet the node is still destroyed, so
  // callers must not keep using it after a false result here.
  EXPECT_FALSE(Pools().Despawn(stranger));
  EXPECT_TRUE(stranger.IsDestroyed()) << "a node no pool owns is destroyed instead";
  EXPECT_TRUE(log.Contains(engine::Severity::Warning, "no pool owns"));
}

TEST_F(PoolManagerTest, DestroyedInstancesLeaveThePool) {
  Pools().CreatePool("BulletPistol", prefab);
  engine::Node& level = world->CreateNode("level");
  engine::Node* shot = Pools().Spawn("BulletPistol", {}, glm::quat(1, 0, 0, 0), &level);
  ASSERT_NE(shot, nullptr);
  world->Destroy(level);  // the level takes the spawned bullet with it
  world->Step();
  // The pool must forget an instance destroyed along with its parent; otherwise the next Spawn
  // could hand out a dead node.
  EXPECT_EQ(Pools().CountSpawned("BulletPistol"), 0u);
  engine::Node* fresh = Pools().Spawn("BulletPistol", {}, glm::quat(1, 0, 0, 0));
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->IsActiveInHierarchy());
}

TEST_F(PoolManagerTest, FreshAndReusedInstancesArriveTheSameWay) {
  // What OnEnable sees and the pose kept must not depend on whether the pool
  // had an idle instance.
  struct ParentProbe : engine::Component {
    // The builder sets this after AddComponent returns, and OnEnable uses it without a null check,
    // so OnEnable must not run before the builder has finished.
    std::vector<std::string>* seen = nullptr;
    void OnEnable() override {
      const engine::Node* parent = GetNode().GetParent();
      seen->push_back(parent != nullptr ? parent->GetName() : "<root>");
    }
  };
  std::vector<std::string> seen;
  Pools().CreatePool("Probe", engine::Prefab("Probe", [&seen](engine::Node& root) {
                       root.AddComponent<ParentProbe>().seen = &seen;
                     }));
  engine::Node& squad = world->CreateNode("squad");
  squad.SetLocalScale(glm::vec3(2.0f));
  squad.SetLocalEulerAngles({0, 90, 0});
  // No instances were preloaded, so this spawn builds one, and after the Despawn the next spawn
  // reuses it.
  engine::Node* fresh = Pools().Spawn("Probe", {1, 0, 0}, glm::quat(1, 0, 0, 0), &squad);
  const glm::vec3 freshScale = fresh->GetLossyScale();
  Pools().Despawn(*fresh);
  engine::Node* reused = Pools().Spawn("Probe", {1, 0, 0}, glm::quat(1, 0, 0, 0), &squad);
  ASSERT_EQ(fresh, reused);
  // Exactly two entries, both "squad", show that the parent is set before OnEnable and that a
  // fresh instance is not enabled under the pool first.
  EXPECT_EQ(seen, (std::vector<std::string>{"squad", "squad"}));
  EXPECT_FLOAT_EQ(freshScale.x, reused->GetLossyScale().x);
  EXPECT_FLOAT_EQ(reused->GetLossyScale().x, 2.0f) << "the prefab's own local scale under the parent";
}

}  // namespace
