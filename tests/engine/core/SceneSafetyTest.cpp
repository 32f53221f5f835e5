// Hooks that change the scene while the engine walks it: destroy, re-parent,
// despawn and cross-world mistakes must neither crash nor leave zombies.
#include "support/WorldFixture.h"

#include "engine/core/Node.h"
#include "engine/core/SceneSingleton.h"
#include "engine/pool/PoolManager.h"
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testsupport::WorldFixture;
using Journal = std::vector<std::string>;

// Logs no OnEnable or LateUpdate, so the journals expected below leave those out although the
// engine may call them.
struct Recorder : engine::Component {
  Recorder(Journal& journal, std::string label) : journal(journal), label(std::move(label)) {}
  Journal& journal;
  std::string label;
  void Awake() override { journal.push_back(label + ".Awake"); }
  void Start() override { journal.push_back(label + ".Start"); }
  void Update() override { journal.push_back(label + ".Update"); }
  void OnDisable() override { journal.push_back(label + ".OnDisable"); }
  void OnDestroy() override { journal.push_back(label + ".OnDestroy"); }
};

struct DetachOnDisable : engine::Component {
  // This edits the parent's child list while the engine may be walking it. A loop over live
  // indices would then step past the next sibling.
  void OnDisable() override { GetNode().SetParent(nullptr); }
};

struct Host : engine::Component {};

bool Has(const Journal& journal, const std::string& entry) {
  return std::find(journal.begin(), journal.end(), entry) != journal.end();
}

class SceneSafetyTest : public WorldFixture {
 protected:
  Journal journal;
};

// The first child tries to leave while its parent is torn down. The move is refused with a
// warning, and the sibling after it must still be destroyed.
TEST_F(SceneSafetyTest, ADoomedChildCannotEscapeItsParentsDestruction) {
  engine::Node& parent = world->CreateNode("p");
  world->CreateNode("a", &parent).AddComponent<DetachOnDisable>();
  engine::Node& sibling = world->CreateNode("b", &parent);
  sibling.AddComponent<Recorder>(journal, "b");
  world->GetTweens().Move(sibling, {10, 0, 0}, 5.0f);  // would touch freed memory if b were skipped
  world->Destroy(parent);
  world->Step();
  // A second step would touch anything the first left behind, such as a tween whose target is
  // gone.
  world->Step();
  EXPECT_TRUE(Has(journal, "b.OnDestroy"));
  EXPECT_EQ(world->GetRootCount(), 0u) << "the child that tried to leave went with its parent";
  EXPECT_TRUE(log.Contains(engine::Severity::Warning, "being destroyed"));
}

// Unlike in a teardown, the detach is allowed here, so the child list really does shrink during
// the walk.
TEST_F(SceneSafetyTest, DeactivationReachesEverySiblingWhenAHookReparents) {
  engine::Node& parent = world->CreateNode("p");
  world->CreateNode("a", &parent).AddComponent<DetachOnDisable>();
  engine::Node& sibling = world->CreateNode("b", &parent);
  sibling.AddComponent<Recorder>(journal, "b");
  world->Step();
  journal.clear();
  parent.SetActive(false);
  world->Step();
  EXPECT_FALSE(sibling.IsActiveInHierarchy());
  EXPECT_EQ(journal, (Journal{"b.OnDisable"}));
}

TEST_F(SceneSafetyTest, HooksMayDestroyComponentsOfNodesBeingDestroyed) {
  struct KillChildComponent : engine::Component {
    // The parent's hook reaches down to a child that is doomed as well, so this depends on the
    // child and its Host still being present at that moment. The request then concerns a component
    // that is already on its way out.
    void OnDestroy() override { GetWorld().Destroy(*GetNode().GetChild(0)->GetComponent<Host>()); }
  };
  engine::Node& parent = world->CreateNode("p");
  parent.AddComponent<KillChildComponent>();
  world->CreateNode("c", &parent).AddComponent<Host>();
  world->Destroy(parent);
  world->Step();
  world->Step();
  EXPECT_EQ(world->GetRootCount(), 0u);
}

// Despawning normally parks an instance for reuse. Here its parent is being destroyed, so the
// instance must end with it and not go idle.
TEST_F(SceneSafetyTest, DespawnDuringTeardownStillDestroysThePooledChild) {
  struct DespawnChild : engine::Component {
    void OnDisable() override { GetWorld().GetPools().Despawn(*GetNode().GetChild(0)); }
  };
  Journal& j = journal;
  world->GetPools().CreatePool("b", engine::Prefab("b", [&j](engine::Node& r) { r.AddComponent<Recorder>(j, "b"); }));
  engine::Node& enemy = world->CreateNode("enemy");
  // Spawning under the enemy makes the pooled instance its child 0, the one that the hook looks
  // up.
  world->GetPools().Spawn("b", {}, glm::quat(1, 0, 0, 0), &enemy);
  enemy.AddComponent<DespawnChild>();
  world->Destroy(enemy);
  world->Step();
  EXPECT_TRUE(Has(journal, "b.OnDestroy"));
  // Adding both counts catches a destroyed instance still listed on either side.
  EXPECT_EQ(world->GetPools().CountIdle("b") + world->GetPools().CountSpawned("b"), 0u);
}

TEST_F(SceneSafetyTest, WhatHooksAddToADoomedTreeIsTornDownToo) {
  // A child's OnDestroy adds a component and a tweened child to its parent,
  // whose own teardown already ran: both must still get their hooks and go.
  struct Regrow : engine::Component {
    Journal* journal = nullptr;
    void OnDestroy() override {
      engine::Node& parent = *GetNode().GetParent();
      parent.AddComponent<Recorder>(*journal, "late");
      engine::Node& sprout = GetWorld().CreateNode("sprout", &parent);
      GetWorld().GetTweens().Move(sprout, {0, 9, 0}, 1.0f);
    }
  };
  engine::Node& parent = world->CreateNode("p");
  world->CreateNode("c", &parent).AddComponent<Regrow>().journal = &journal;
  world->Destroy(parent);
  world->Step();
  world->Step();
  // The late component wakes as soon as it is added, but gets no Start or Update because teardown
  // takes it within the same frame. OnDisable and OnDestroy still pair up with its Awake.
  EXPECT_EQ(journal, (Journal{"late.Awake", "late.OnDisable", "late.OnDestroy"}));
  EXPECT_EQ(world->GetRootCount(), 0u);
  // The tween made for the new child must go too, or it would keep a target that no longer exists.
  EXPECT_EQ(world->GetTweens().ActiveCount(), 0u);
}

TEST(SceneWorldsTest, NodesOfAnotherWorldAreRefused) {
  engine::World a(testsupport::QuietWorldOptions());
  engine::World b(testsupport::QuietWorldOptions());
  engine::LogCapture& aLog = a.GetLog().AddCapture();
  engine::Node& inB = b.CreateNode("inB");
  inB.AddComponent<Host>();
  // A foreign parent is not fatal: the node is still created, as a root in the world that was
  // asked.
  engine::Node& child = a.CreateNode("child", &inB);
  EXPECT_EQ(child.GetParent(), nullptr) << "made a root of its own world instead";
  a.Destroy(inB);
  EXPECT_FALSE(inB.IsDestroyed());
  // One message comes from creating the child and one from the refused Destroy.
  EXPECT_EQ(aLog.Count("another world"), 2u);
  // Destroying through the owning world works, which shows that the earlier refusal depended on
  // the caller and left the node usable.
  b.Destroy(inB);
  b.Step();
  a.Step();  // nothing of a points into b any more
  EXPECT_EQ(a.Find("child"), &child);
}

// Both components are added before the first step, so the duplicate has to be ruled out before
// Start is handed out.
TEST_F(SceneSafetyTest, ADuplicateSingletonNeverStarts) {
  struct Solo : engine::SceneSingleton<Solo> {
    Journal* journal = nullptr;
    void Start() override { journal->push_back(GetNode().GetName() + ".Start"); }
    void Update() override { journal->push_back(GetNode().GetName() + ".Update"); }
  };
  world->CreateNode("first").AddComponent<Solo>().journal = &journal;
  // The returned reference is written to straight away, so the rejected duplicate must outlive its
  // own AddComponent call.
  world->CreateNode("second").AddComponent<Solo>().journal = &journal;
  world->Step();
  EXPECT_EQ(journal, (Journal{"first.Start", "first.Update"}));
}

// Instantiate holds Awake back until the builder returns. If an exception left that hold in place,
// components added later would never wake.
TEST_F(SceneSafetyTest, AThrowingPrefabDoesNotHoldBackLaterAwakes) {
  engine::Prefab broken("Broken", [](engine::Node&) { throw std::runtime_error("bad prefab"); });
  EXPECT_THROW(world->Instantiate(broken), std::runtime_error) << "a broken prefab fails loudly";
  world->CreateNode("after").AddComponent<Recorder>(journal, "after");
  // No step is taken, so the entry proves that Awake ran inside AddComponent as usual.
  EXPECT_EQ(journal, (Journal{"after.Awake"}));
}

}  // namespace
