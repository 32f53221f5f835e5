/*
 * Pins down the order of work inside one frame, how the clock moves, and that worlds share
 * nothing. Fakes for physics and drawing, a probe component, routines, a tween and a queued action
 * all append to one journal, whose final order is compared with the expected one. Each world is
 * stepped by hand, so what is queued between two steps belongs to the next frame.
 */
#include "support/WorldFixture.h"

#include "engine/core/Node.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/tween/TweenManager.h"

#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

class FakePhysics : public engine::PhysicsSystem {
 public:
  explicit FakePhysics(Journal& journal) : journal(journal) {}
  void Step(float) override { journal.push_back("physics"); }

 private:
  Journal& journal;
};

class FakeRenderer : public engine::SceneRenderer {
 public:
  explicit FakeRenderer(Journal& journal) : journal(journal) {}
  void Render() override { journal.push_back("draw"); }

 private:
  Journal& journal;
};

class Probe : public engine::Component {
 public:
  explicit Probe(Journal& journal) : journal(journal) {}
  Journal& journal;

 protected:
  void Update() override {
    // The label carries the input state, which shows that injected input is already visible when
    // Update runs.
    journal.push_back(GetWorld().GetInput().GetPointerDown() ? "update(pointer down)" : "update");
  }
  void LateUpdate() override { journal.push_back("late"); }
  void OnDestroy() override { journal.push_back("destroy"); }
};

// The journal is passed by reference and used after a suspension, so it must outlive the routine.
engine::Routine FrameRoutine(Journal& journal) {
  co_await engine::NextFrame{};
  journal.push_back("routine");
}

engine::Routine EndOfFrameRoutine(Journal& journal) {
  co_await engine::EndOfFrame{};
  journal.push_back("end-of-frame");
}

TEST(FrameOrderTest, OneFrameRunsItsStepsInTheDocumentedOrder) {
  engine::World world(testsupport::QuietWorldOptions());
  Journal journal;
  world.SetPhysics(std::make_unique<FakePhysics>(journal));
  world.SetRenderer(std::make_unique<FakeRenderer>(journal));
  engine::Node& node = world.CreateNode("probe");
  auto& probe = node.AddComponent<Probe>(journal);
  // Without this warm-up step the probe's first frame would be mixed into the frame under test.
  world.Step();  // Start has run; from here on the frame is steady
  journal.clear();

  probe.StartRoutine(FrameRoutine(journal));
  // A delay of zero does not run the callback on the spot; it waits for the tween phase of the
  // next step.
  world.GetTweens().DelayedCall(0.0f, [&] { journal.push_back("tween"); });
  world.GetDispatcher().Queue([&] { journal.push_back("main-thread action"); });
  world.GetInput().InjectPointerDown({10.0f, 10.0f});
  world.Step();  // the routine and delayed call were made before this frame began
  probe.StartRoutine(EndOfFrameRoutine(journal));
  EXPECT_EQ(journal, (Journal{"physics", "main-thread action", "update(pointer down)", "routine", "tween",
                              "late", "draw"}));

  // The second frame logs a plain "update", so the injected press lasted for one frame only.
  journal.clear();
  world.Destroy(node);
  world.Step();
  // The end-of-frame routine was started after the last frame ended, so it resumes
  // at the end of this one, before the deferred destroy.
  EXPECT_EQ(journal, (Journal{"physics", "update", "late", "draw", "end-of-frame", "destroy"}));
}

TEST(FrameOrderTest, TimeAdvancesByTheFixedStep) {
  engine::World world(testsupport::QuietWorldOptions());
  for (int i = 0; i < 60; ++i) world.Step();
  const engine::Time& time = world.GetTime();
  EXPECT_EQ(time.frameCount, 60);
  EXPECT_NEAR(time.time, 1.0, 1e-5);
  EXPECT_NEAR(time.realtimeSinceStartup, 1.0, 1e-5) << "headless real time is virtual";
  EXPECT_FLOAT_EQ(time.deltaTime, 1.0f / 60.0f);

  // Scaled time stops at zero scale while unscaled time goes on, so real time reaches 61 steps.
  world.GetTime().timeScale = 0.0f;
  world.Step();
  EXPECT_EQ(time.deltaTime, 0.0f);
  EXPECT_FLOAT_EQ(time.unscaledDeltaTime, 1.0f / 60.0f);
  EXPECT_NEAR(time.time, 1.0, 1e-5) << "paused game time stands still";
  EXPECT_NEAR(time.realtimeSinceStartup, 61.0 / 60.0, 1e-5);

  world.GetTime().timeScale = 1.0f;
  // A target of 30 doubles the step from 1/60 to 1/30 of a second.
  world.GetTime().targetFrameRate = 30;
  world.Step();
  EXPECT_FLOAT_EQ(time.deltaTime, 1.0f / 30.0f);
}

TEST(FrameOrderTest, TwoWorldsDoNotSeeEachOther) {
  engine::World a(testsupport::QuietWorldOptions(7));
  engine::World b(testsupport::QuietWorldOptions(7));
  struct Marker : engine::Component {};
  a.CreateNode("only-in-a").AddComponent<Marker>();
  a.GetStore().SetInt("score", 5);
  a.Step();

  EXPECT_EQ(b.Find("only-in-a"), nullptr);
  EXPECT_EQ(b.FindObjectOfType<Marker>(), nullptr);
  EXPECT_FALSE(b.GetStore().HasKey("score"));
  EXPECT_EQ(b.GetTime().frameCount, 0);
  // Equal first draws also show that stepping one world took nothing from the other's generator.
  EXPECT_EQ(a.GetRandom().Range(0, 1000000), b.GetRandom().Range(0, 1000000)) << "same seed, same draws";
}

}  // namespace
