/*
 * Steps a test world frame by frame and checks when its coroutines run, wait and end. A routine is
 * started through a component, runs straight to its first co_await, and is resumed from
 * world->Step() once its wait is over. Many of the routines write what they did to a shared
 * journal, some with the frame number, so one comparison checks both order and timing. Other tests
 * cover stopping, from outside and from within the routine itself, and what a refused start or an
 * exception leaves behind.
 */
#include "support/WorldFixture.h"

#include "engine/core/Node.h"

#include <string>
#include <vector>

namespace {

using testsupport::WorldFixture;
using Journal = std::vector<std::string>;

// Has no behaviour of its own; it is there because a routine needs a component as its owner.
struct Host : engine::Component {};

class RoutineTest : public WorldFixture {
 protected:
  Host& MakeHost(const char* name = "host") { return world->CreateNode(name).AddComponent<Host>(); }
  int64_t Frame() const { return world->GetTime().frameCount; }
  Journal journal;
};

// The journal and the clock are held by reference across the waits, so both must outlive the
// routine. With frames == 0 there is no wait at all: it writes its "begin" line and ends within
// StartRoutine.
engine::Routine Count(Journal& journal, const engine::Time& time, int frames) {
  journal.push_back("begin@" + std::to_string(time.frameCount));
  for (int i = 0; i < frames; ++i) {
    co_await engine::NextFrame{};
    journal.push_back("tick@" + std::to_string(time.frameCount));
  }
}

TEST_F(RoutineTest, RunsAtOnceToTheFirstWaitThenOncePerFrame) {
  Host& host = MakeHost();
  world->Step();
  const engine::RoutineHandle handle = host.StartRoutine(Count(journal, world->GetTime(), 2));
  EXPECT_EQ(journal, (Journal{"begin@1"}));
  EXPECT_TRUE(world->GetRoutines().IsRunning(handle));
  // Reaches frame 4, but the second tick on frame 3 was the last, so the routine has ended and
  // nothing is written on frame 4.
  Steps(3);
  EXPECT_EQ(journal, (Journal{"begin@1", "tick@2", "tick@3"}));
  EXPECT_FALSE(world->GetRoutines().IsRunning(handle));
}

engine::Routine WaitGame(Journal& journal, const engine::Time& time, float seconds) {
  co_await engine::WaitSeconds{seconds};
  journal.push_back("game@" + std::to_string(time.frameCount));
}

engine::Routine WaitReal(Journal& journal, const engine::Time& time, float seconds) {
  co_await engine::WaitRealSeconds{seconds};
  journal.push_back("real@" + std::to_string(time.frameCount));
}

TEST_F(RoutineTest, TimedWaitsEndOnTheFrameTheClockReachesThem) {
  Host& host = MakeHost();
  host.StartRoutine(WaitGame(journal, world->GetTime(), 1.0f));
  // The real clock also moves 1/60 s per step here, so 0.5 s is over on frame 30, ahead of the 1 s
  // wait that was started first.
  host.StartRoutine(WaitReal(journal, world->GetTime(), 0.5f));
  host.StartRoutine(WaitGame(journal, world->GetTime(), 0.0f));
  Steps(60);
  EXPECT_EQ(journal, (Journal{"game@1", "real@30", "game@60"}))
      << "a zero wait lasts until the next frame; 1 s at 60 fps ends on frame 60";
}

TEST_F(RoutineTest, GameSecondsStandStillWhilePausedButRealSecondsRun) {
  Host& host = MakeHost();
  world->GetTime().timeScale = 0.0f;
  host.StartRoutine(WaitGame(journal, world->GetTime(), 0.5f));
  host.StartRoutine(WaitReal(journal, world->GetTime(), 0.5f));
  Steps(120);
  EXPECT_EQ(journal, (Journal{"real@30"}));
  world->GetTime().timeScale = 1.0f;
  // The 120 paused frames added nothing to the game clock, so the full 0.5 s is still to wait: 30
  // more frames, ending on 120 + 30 = 150.
  Steps(30);
  EXPECT_EQ(journal, (Journal{"real@30", "game@150"}));
}

engine::Routine WaitFlag(Journal& journal, const bool& flag) {
  // The predicate captures the caller's bool by reference, so it sees later changes; the bool must
  // live until the wait ends.
  co_await engine::WaitUntil{[&flag] { return flag; }};
  journal.push_back("flag");
}

TEST_F(RoutineTest, WaitUntilChecksOncePerFrameFromTheNextFrame) {
  Host& host = MakeHost();
  bool flag = true;
  host.StartRoutine(WaitFlag(journal, flag));
  EXPECT_TRUE(journal.empty()) << "even a true predicate waits for the next frame";
  world->Step();
  EXPECT_EQ(journal, (Journal{"flag"}));

  journal.clear();
  flag = false;
  host.StartRoutine(WaitFlag(journal, flag));
  Steps(5);
  EXPECT_TRUE(journal.empty());
  flag = true;
  world->Step();
  EXPECT_EQ(journal, (Journal{"flag"}));
}

engine::Routine Child(Journal& journal) {
  journal.push_back("child begins");
  co_await engine::NextFrame{};
  journal.push_back("child ends");
}

engine::Routine Parent(Journal& journal) {
  journal.push_back("parent begins");
  // The child's first part runs inside this co_await, with no frame in between. When the child
  // ends, the parent goes on in the same step, which is why one Step adds "child ends", "parent
  // resumes" and the second "child begins".
  co_await Child(journal);
  journal.push_back("parent resumes");
  co_await Child(journal);
  journal.push_back("parent ends");
}

TEST_F(RoutineTest, AwaitingARoutineRunsItAsAChild) {
  Host& host = MakeHost();
  host.StartRoutine(Parent(journal));
  EXPECT_EQ(journal, (Journal{"parent begins", "child begins"}));
  world->Step();
  EXPECT_EQ(journal, (Journal{"parent begins", "child begins", "child ends", "parent resumes", "child begins"}));
  world->Step();
  EXPECT_EQ(journal.back(), "parent ends");
}

TEST_F(RoutineTest, StoppedWithTheOwnerOrItsNodeButNotByDisabling) {
  Host& a = MakeHost("a");
  Host& b = MakeHost("b");
  Host& c = MakeHost("c");
  // 100 frames is far more than the test steps, so a routine that is gone at the end was stopped
  // and did not just finish.
  a.StartRoutine(Count(journal, world->GetTime(), 100));
  b.StartRoutine(Count(journal, world->GetTime(), 100));
  c.StartRoutine(Count(journal, world->GetTime(), 100));
  EXPECT_EQ(world->GetRoutines().RunningCount(), 3u);

  world->Destroy(a.GetNode());
  b.GetNode().SetActive(false);
  c.SetEnabled(false);
  world->Step();
  EXPECT_EQ(world->GetRoutines().RunningCount(), 1u) << "only the disabled component's routine goes on";

  // Takes effect at once: the count below is zero without another Step.
  c.StopAllRoutines();
  EXPECT_EQ(world->GetRoutines().RunningCount(), 0u);
}

TEST_F(RoutineTest, StartingOnAnInactiveNodeIsRefused) {
  Host& host = MakeHost();
  host.GetNode().SetActive(false);
  // Calling Count only creates the coroutine; its body begins inside StartRoutine. A refused start
  // therefore leaves no "begin" line, and the returned handle tests false.
  const engine::RoutineHandle handle = host.StartRoutine(Count(journal, world->GetTime(), 1));
  EXPECT_FALSE(handle);
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "inactive"));
}

struct SelfStopper : engine::Component {
  Journal* journal = nullptr;
  engine::RoutineHandle handle;
  engine::Routine Run() {
    for (int i = 0;; ++i) {
      journal->push_back("step " + std::to_string(i));
      // Stopping does not cut off the code that is running: control returns here and goes on to
      // the co_await, from which it is never resumed. So "step 2" is never written.
      if (i == 1) StopRoutine(handle);
      co_await engine::NextFrame{};
    }
  }
};

TEST_F(RoutineTest, ARoutineMayStopItself) {
  auto& stopper = world->CreateNode("s").AddComponent<SelfStopper>();
  stopper.journal = &journal;
  // The handle is stored only after StartRoutine returns, when "step 0" has already run. That is
  // why Run waits until i == 1 before using it.
  stopper.handle = stopper.StartRoutine(stopper.Run());
  Steps(4);
  EXPECT_EQ(journal, (Journal{"step 0", "step 1"}));
  EXPECT_EQ(world->GetRoutines().RunningCount(), 0u);
}

struct BigCapture : engine::Component {
  int polls = 0;
  bool done = false;
  engine::Routine Run() {
    // These locals live in the coroutine frame, so the references in the predicate stay valid
    // while the routine is suspended.
    int a = 1, b = 2, c = 3;
    // Captures larger than std::function's small buffer, and a named predicate
    // that owns a string: both shapes once double-freed under GCC 12.
    co_await engine::WaitUntil{[this, &a, &b, &c] { return ++polls >= 3 && a + b + c == 6; }};
    std::function<bool()> named = [label = std::string(64, 'x')] { return label.size() == 64; };
    co_await engine::WaitUntil{named};
    done = true;
  }
};

TEST_F(RoutineTest, PredicatesWithLargeOrOwningCapturesAreSafe) {
  auto& host = world->CreateNode("h").AddComponent<BigCapture>();
  host.StartRoutine(host.Run());
  // The first predicate turns true on its third poll (1 + 2 + 3 == 6), and the second needs one
  // frame more, so four steps are enough. polls staying at 3 shows that a finished predicate is
  // not called again.
  Steps(5);
  EXPECT_EQ(host.polls, 3);
  EXPECT_TRUE(host.done);
}

struct SelfDeactivating : engine::Component {
  engine::Routine Run() {
    co_await engine::WaitUntil{[this] {
      GetNode().SetActive(false);  // stops this very routine from inside its predicate
      return true;
    }};
    // Must not be reached; the test looks at the node's name to tell.
    GetNode().SetName("resumed");
  }
};

TEST_F(RoutineTest, APredicateMayStopItsOwnRoutineOrStartOthers) {
  auto& self = world->CreateNode("self").AddComponent<SelfDeactivating>();
  self.StartRoutine(self.Run());
  Host& host = MakeHost();
  const engine::RoutineHandle doomed = host.StartRoutine(Count(journal, world->GetTime(), 100));
  int started = 0;
  std::function<bool()> startMore = [&] {
    // Starts a routine while the world is still going through the running ones, so that list may
    // grow in the middle of a step.
    ++started;
    (void)host.StartRoutine(Count(journal, world->GetTime(), 0));
    return true;
  };
  struct Waiter {
    // Takes the predicate by value, so the coroutine frame holds its own copy during the wait.
    static engine::Routine Run(std::function<bool()> predicate) { co_await engine::WaitUntil{predicate}; }
  };
  host.StartRoutine(Waiter::Run(startMore));
  host.StartRoutine(Count(journal, world->GetTime(), 1));
  host.StopRoutine(doomed);
  world->Step();
  EXPECT_EQ(self.GetNode().GetName(), "self") << "the stopped routine never resumed";
  EXPECT_EQ(started, 1);
  // Only the last Count can have written this line: doomed was stopped before the step, and the
  // one started by the predicate has no frames to tick.
  EXPECT_TRUE(std::find(journal.begin(), journal.end(), "tick@1") != journal.end())
      << "the routine listed after the predicate still ran this frame";
}

engine::Routine Throws() {
  // Waiting first makes the exception come out of a Step and not out of StartRoutine.
  co_await engine::NextFrame{};
  throw std::runtime_error("boom");
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineWithALogLine) {
  Host& host = MakeHost();
  host.StartRoutine(Throws());
  Steps(2);
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "boom"));
  EXPECT_EQ(world->GetRoutines().RunningCount(), 0u);
}

}  // namespace
