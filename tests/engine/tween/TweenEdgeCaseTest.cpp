// Re-entrant and lifetime corners of tweens and sequences.
#include "engine/tween/TweenFixture.h"

#include "engine/core/Node.h"
#include "engine/tween/Sequence.h"

namespace {

class TweenEdgeCaseTest : public testsupport::TweenFixture {};

// Ends its own node from inside a frame, at a moment the test picks by setting armed.
struct DestroyInLateUpdate : engine::Component {
  bool armed = false;
  void LateUpdate() override {
    if (armed) GetWorld().Destroy(GetNode());
  }
};

TEST_F(TweenEdgeCaseTest, NodeTweensGroupedUnderAnotherTargetDieWithTheirNode) {
  // Grouping tweens by their component is common; the node must still end them.
  engine::Node& node = world->CreateNode("n");
  auto& killer = node.AddComponent<DestroyInLateUpdate>();
  // SetTarget replaces the node as the key for KillTarget, but the tween must still end with the
  // node it moves.
  Tweens().Move(node, {5, 0, 0}, 1.0f).SetTarget(&killer);
  engine::Node& other = world->CreateNode("other");
  int group = 0;
  auto& sequence = Tweens().NewSequence();
  sequence.Append(Tweens().Move(other, {0, 5, 0}, 1.0f).SetTarget(&group));
  Steps(2);
  killer.armed = true;  // destroyed after this frame's tweens already ran
  world->Destroy(other);
  Steps(3);
  EXPECT_EQ(Tweens().ActiveCount(), 1u) << "only the sequence, which plays out its emptied slot";
  // By frame 65 the sequence is past its 1 s length, which the lost tween did not change.
  Steps(60);
  EXPECT_EQ(Tweens().ActiveCount(), 0u);
}

TEST_F(TweenEdgeCaseTest, CompletingASequenceFromItsOwnCallbacksFiresEachOnce) {
  struct Case {
    const char* name;
    bool fromNestedTween;
  };
  // Both triggers, at 0.001 s and 0.01 s, fall inside the first frame of about 0.0167 s. Complete
  // is therefore called while the sequence is still working through that frame, which is where a
  // callback could run twice.
  for (const Case c : {Case{"from an inserted callback", false}, Case{"from a nested tween's OnComplete", true}}) {
    NextCase();
    auto& sequence = Tweens().NewSequence();
    const engine::TweenId id = sequence.Id();
    int early = 0;
    int trigger = 0;
    int done = 0;
    sequence.InsertCallback(0.0f, [&] { ++early; });
    if (c.fromNestedTween) {
      sequence.Append(TweenValue(1.0f, 0.01f).OnComplete([&] {
        ++trigger;
        Tweens().Complete(id);
      }));
    } else {
      sequence.InsertCallback(0.001f, [&] {
        ++trigger;
        Tweens().Complete(id);
      });
    }
    // Keeps the timeline far from its end after three steps, so OnComplete can come only from the
    // Complete call.
    sequence.AppendInterval(1.0f);
    sequence.OnComplete([&] { ++done; });
    Steps(3);
    EXPECT_EQ(early, 1) << c.name;
    EXPECT_EQ(trigger, 1) << c.name;
    EXPECT_EQ(done, 1) << c.name;
  }
}

TEST_F(TweenEdgeCaseTest, AnEndlessTweenInASequencePlaysOneLoopToItsEnd) {
  auto& sequence = Tweens().NewSequence();
  int nestedDone = 0;
  // A value the tween cannot produce, so a sequence that never completes is told apart from one
  // that ends at 0.
  float atEnd = -1.0f;
  // Inside a sequence the endless loop count gives way to a single 0.5 s run; otherwise the
  // timeline would have no end. The sequence is thus done by frame 30, well within the 40 steps.
  sequence.Append(TweenValue(1.0f, 0.5f).SetEase(engine::Ease::Linear).SetLoops(-1).OnComplete([&] { ++nestedDone; }));
  sequence.OnComplete([&] { atEnd = value; });
  Steps(40);
  EXPECT_EQ(atEnd, 1.0f);
  EXPECT_EQ(value, 1.0f);
  EXPECT_EQ(nestedDone, 1);
}

}  // namespace
