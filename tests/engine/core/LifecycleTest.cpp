/*
 * Checks when components receive their hooks, as nodes and components are created, switched on and
 * off, moved, instantiated and destroyed. Most tests attach a journal-writing component, change
 * the scene, step the world and compare the whole journal, so an extra or missing hook fails as
 * surely as a misplaced one. Awake, OnEnable and OnDisable arrive inside the call that causes
 * them, whereas Start and the updates wait for a step and destruction waits for the end of one.
 */
#include "support/WorldFixture.h"

#include "engine/core/Node.h"

#include <string>
#include <vector>

namespace {

using testsupport::WorldFixture;

// Writes every lifecycle hook it receives into a shared journal.
class Recorder : public engine::Component {
 public:
  // The journal is held by reference because several recorders write to the same one, which makes
  // the order between components visible too. The label tells their entries apart.
  Recorder(std::vector<std::string>& journal, std::string label) : journal(journal), label(std::move(label)) {}

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* hook) { journal.push_back(label + "." + hook); }
  std::vector<std::string>& journal;
  std::string label;
};

using Journal = std::vector<std::string>;

class LifecycleTest : public WorldFixture {
 protected:
  Journal journal;
};

TEST_F(LifecycleTest, HooksRunInOrderOverALifetime) {
  engine::Node& node = world->CreateNode("a");
  node.AddComponent<Recorder>(journal, "a");
  EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable"}));

  // Start and the first Update come in the same frame, with Start ahead.
  world->Step();
  EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));

  journal.clear();
  world->Destroy(node);
  // The node is marked at once but its memory stays valid until the step ends, which is why the
  // reference can still be read here and must not be used after the step.
  EXPECT_TRUE(node.IsDestroyed());
  EXPECT_TRUE(journal.empty()) << "destruction waits for the end of the frame";
  world->Step();
  EXPECT_EQ(journal, (Journal{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_EQ(world->Find("a"), nullptr);
}

TEST_F(LifecycleTest, InactiveNodeDefersAwakeUntilActivated) {
  engine::Node& node = world->CreateNode("a");
  // The node has to be inactive before the component is added; otherwise Awake would run inside
  // AddComponent.
  node.SetActive(false);
  node.AddComponent<Recorder>(journal, "a");
  world->Step();
  EXPECT_TRUE(journal.empty());

  node.SetActive(true);
  EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable"}));
  world->Step();
  EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, DisabledComponentIsAwokenButNotStartedOrUpdated) {
  engine::Node& node = world->CreateNode("a");
  auto& recorder = node.AddComponent<Recorder>(journal, "a");
  // AddComponent has already run Awake and OnEnable by the time the caller gets the reference, so
  // disabling here adds an OnDisable and does not undo them.
  recorder.SetEnabled(false);
  EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "a.OnDisable"}));
  journal.clear();
  world->Step();
  EXPECT_TRUE(journal.empty());
  // Enabling brings OnEnable immediately, and Start follows in the first step the component is
  // enabled for. Awake is not repeated.
  recorder.SetEnabled(true);
  world->Step();
  EXPECT_EQ(journal, (Journal{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheSubtreeParentFirst) {
  engine::Node& parent = world->CreateNode("p");
  engine::Node& child = world->CreateNode("c", &parent);
  parent.AddComponent<Recorder>(journal, "p");
  child.AddComponent<Recorder>(journal, "c");
  // Clearing drops the Awake and OnEnable entries from setup, leaving only what the switch causes.
  journal.clear();

  parent.SetActive(false);
  EXPECT_EQ(journal, (Journal{"p.OnDisable", "c.OnDisable"}));
  // The child keeps its own flag when an ancestor goes inactive. That flag is what lets it come
  // back when the parent is activated again.
  EXPECT_TRUE(child.IsActiveSelf());
  EXPECT_FALSE(child.IsActiveInHierarchy());

  journal.clear();
  parent.SetActive(true);
  EXPECT_EQ(journal, (Journal{"p.OnEnable", "c.OnEnable"}));
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveNodeDisables) {
  engine::Node& hidden = world->CreateNode("hidden");
  hidden.SetActive(false);
  engine::Node& node = world->CreateNode("n");
  node.AddComponent<Recorder>(journal, "n");
  journal.clear();
  // The node's own flag is never touched here: moving it under an inactive parent changes its
  // effective state, and that alone triggers the hook. Moving it back to the root reverses it.
  node.SetParent(&hidden);
  EXPECT_EQ(journal, (Journal{"n.OnDisable"}));
  node.SetParent(nullptr);
  EXPECT_EQ(journal, (Journal{"n.OnDisable", "n.OnEnable"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
  struct Adder : engine::Component {
    Journal* journal = nullptr;
    bool added = false;
    void Update() override {
      // The flag limits this to one addition; without it every later frame would add another
      // recorder.
      if (!added) {
        added = true;
        GetNode().AddComponent<Recorder>(*journal, "late");
      }
    }
  };
  engine::Node& node = world->CreateNode("a");
  // The pointer can be filled in after AddComponent because Adder reads it first in Update, which
  // needs a step.
  node.AddComponent<Adder>().journal = &journal;
  world->Step();
  EXPECT_EQ(journal, (Journal{"late.Awake", "late.OnEnable"}))
      << "a component added during Update is not started, so it neither updates nor late-updates yet";
  journal.clear();
  world->Step();
  EXPECT_EQ(journal, (Journal{"late.Start", "late.Update", "late.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheNode) {
  engine::Node& node = world->CreateNode("a");
  auto& recorder = node.AddComponent<Recorder>(journal, "a");
  world->Step();
  journal.clear();
  world->Destroy(recorder);
  // Lookup and hooks follow different rules for a doomed component: it can no longer be found, yet
  // it still updates during the step below.
  EXPECT_EQ(node.GetComponent<Recorder>(), nullptr) << "a component marked for destruction is not found";
  world->Step();
  EXPECT_EQ(journal, (Journal{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}))
      << "like a destroyed node, it lives out the frame";
  // The count is zero only after the step. The node itself stays, so the reference to it is still
  // good.
  EXPECT_EQ(node.GetComponentCount(), 0u);
  EXPECT_EQ(world->Find("a"), &node);
}

TEST_F(LifecycleTest, DestroyInsideHooksIsSafe) {
  // A component that destroys its own node and a sibling from Update, and a
  // third node from OnDestroy.
  struct Wrecker : engine::Component {
    engine::Node* sibling = nullptr;
    engine::Node* third = nullptr;
    void Update() override {
      GetWorld().Destroy(GetNode());
      GetWorld().Destroy(GetNode());  // twice is harmless
      GetWorld().Destroy(*sibling);
    }
    // This runs while the engine is already tearing nodes down, so it adds to the set of doomed
    // nodes in the middle of that work.
    void OnDestroy() override { GetWorld().Destroy(*third); }
  };
  engine::Node& a = world->CreateNode("a");
  engine::Node& b = world->CreateNode("b");
  engine::Node& c = world->CreateNode("c");
  world->CreateNode("a-child", &a).AddComponent<Recorder>(journal, "child");
  c.AddComponent<Recorder>(journal, "c");
  auto& wrecker = a.AddComponent<Wrecker>();
  wrecker.sibling = &b;
  wrecker.third = &c;
  // One step must clear all three roots: two doomed in Update and the third from the OnDestroy
  // hook. The child under the first goes with its parent.
  world->Step();
  EXPECT_EQ(world->GetRootCount(), 0u);
  EXPECT_NE(std::find(journal.begin(), journal.end(), "child.OnDestroy"), journal.end());
  EXPECT_NE(std::find(journal.begin(), journal.end(), "c.OnDestroy"), journal.end());
}

TEST_F(LifecycleTest, PrefabComponentsSeeTheWholeTreeInAwake) {
  struct NeedsSibling : engine::Component {
    bool sawSibling = false;
    bool sawChild = false;
    void Awake() override {
      // Recorder is added after this component and the child node later still, so both are visible
      // only if Awake is held back until the prefab's builder has returned.
      sawSibling = GetNode().GetComponent<Recorder>() != nullptr;
      sawChild = GetNode().Find("muzzle") != nullptr;
    }
  };
  // A lambda cannot capture a data member by name, so this local reference gives the builder
  // direct access to the journal.
  Journal& j = journal;
  engine::Prefab prefab("Soldier", [&j](engine::Node& root) {
    root.AddComponent<NeedsSibling>();
    root.AddComponent<Recorder>(j, "soldier");
    root.GetWorld().CreateNode("muzzle", &root);
  });
  engine::Node& soldier = world->Instantiate(prefab, glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0));
  auto* probe = soldier.GetComponent<NeedsSibling>();
  ASSERT_NE(probe, nullptr);
  EXPECT_TRUE(probe->sawSibling);
  EXPECT_TRUE(probe->sawChild);
  EXPECT_EQ(soldier.GetName(), "Soldier");
  EXPECT_EQ(soldier.GetPosition(), glm::vec3(1, 2, 3));
  // Held-back hooks run before Instantiate returns: no step is needed to see them, and Start is
  // still to come.
  EXPECT_EQ(journal, (Journal{"soldier.Awake", "soldier.OnEnable"}));
}

TEST_F(LifecycleTest, ComponentLookups) {
  struct Body : engine::Component {};
  struct Gun : engine::Component {};
  engine::Node& root = world->CreateNode("root");
  engine::Node& mid = world->CreateNode("mid", &root);
  engine::Node& leaf = world->CreateNode("leaf", &mid);
  engine::Node& off = world->CreateNode("off", &mid);
  auto& body = root.AddComponent<Body>();
  auto& gun1 = leaf.AddComponent<Gun>();
  auto& gun2 = off.AddComponent<Gun>();
  // Switching one branch off separates the lookups that skip inactive nodes from those asked to
  // include them.
  off.SetActive(false);

  EXPECT_EQ(leaf.GetComponentInParent<Body>(), &body);
  EXPECT_EQ(root.GetComponent<Gun>(), nullptr);
  // The search goes down through the node between them, which has no Gun, to reach the leaf.
  EXPECT_EQ(root.GetComponentInChildren<Gun>(), &gun1);
  EXPECT_EQ(root.GetComponentsInChildren<Gun>(), (std::vector<Gun*>{&gun1}));
  // Passing true also returns components on inactive nodes, in child order: the leaf was created
  // before its inactive sibling.
  EXPECT_EQ(root.GetComponentsInChildren<Gun>(true), (std::vector<Gun*>{&gun1, &gun2}));
  EXPECT_EQ(off.GetComponentInParent<Body>(), &body) << "an inactive node still looks upward past itself";
  EXPECT_EQ(world->FindObjectOfType<Gun>(), &gun1);
  EXPECT_EQ(world->FindObjectsOfType<Gun>(true).size(), 2u);
}

}  // namespace

namespace {

// Counts Start and LateUpdate only: no Update of its own.
class LateOnly : public engine::Component {
 public:
  int starts = 0;
  int lates = 0;

 protected:
  void Start() override { ++starts; }
  void LateUpdate() override { ++lates; }
};

// An Update inherited from a class between it and Component still counts.
class Ticking : public engine::Component {
 public:
  int ticks = 0;

 protected:
  void Update() override { ++ticks; }
};
// It declares no hook itself, so a check that looked only at the most derived class would miss the
// inherited Update.
class TickingChild : public Ticking {};

TEST_F(LifecycleTest, StartRunsOnceHoweverOftenAComponentFlipsBeforeItsFirstFrame) {
  struct Case {
    const char* name;
    // The callback takes both node and component so that one table can flip either kind of switch.
    std::function<void(engine::Node&, engine::Component&)> flip;
  };
  const std::vector<Case> cases = {
      {"disabled, enabled, disabled, enabled",
       [](engine::Node&, engine::Component& c) {
         c.SetEnabled(false);
         c.SetEnabled(true);
         c.SetEnabled(false);
         c.SetEnabled(true);
       }},
      {"node inactive, active, inactive, active",
       [](engine::Node& n, engine::Component&) {
         n.SetActive(false);
         n.SetActive(true);
         n.SetActive(false);
         n.SetActive(true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new node, so its counters start from zero even though nodes from earlier
    // cases stay in the world.
    engine::Node& node = world->CreateNode(c.name);
    LateOnly& component = node.AddComponent<LateOnly>();
    c.flip(node, component);
    Steps(3);
    // Every flip back on could queue the component for Start again; two rounds before the first
    // frame would reveal a duplicate entry as a count of two or more.
    EXPECT_EQ(component.starts, 1);
    EXPECT_EQ(component.lates, 3) << "a LateUpdate-only component still gets its LateUpdate";
  }
}

TEST_F(LifecycleTest, AComponentParkedInactiveStartsOnTheFrameItIsFirstActivated) {
  engine::Node& pooled = world->CreateNode("pooled");
  pooled.SetActive(false);
  LateOnly& parked = pooled.AddComponent<LateOnly>();
  // Several idle frames show that waiting does not use up the pending Start.
  Steps(5);
  EXPECT_EQ(parked.starts, 0);
  EXPECT_EQ(parked.lates, 0);
  pooled.SetActive(true);
  Steps(1);
  EXPECT_EQ(parked.starts, 1);
  EXPECT_EQ(parked.lates, 1);
  pooled.SetActive(false);
  Steps(2);
  pooled.SetActive(true);
  Steps(1);
  EXPECT_EQ(parked.starts, 1) << "Start is once per lifetime, not per activation";
  // The two late updates are one frame from each active spell; the two parked frames between them
  // add none.
  EXPECT_EQ(parked.lates, 2);
}

TEST_F(LifecycleTest, AnUpdateDeclaredInABaseClassIsCalled) {
  TickingChild& child = world->CreateNode("child").AddComponent<TickingChild>();
  Steps(4);
  EXPECT_EQ(child.ticks, 4);
}

}  // namespace
