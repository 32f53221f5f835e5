/*
 * Exercises sequences, which place tweens, pauses and callbacks on one timeline and drive them
 * from it. Tests build a timeline with chained calls, step the world in frames of 1/60 s, and read
 * the order and frame of each event from the journal. The cases move from plain playback and loops
 * to killing, completing and changing a sequence, including from its own callbacks. A timeline has
 * to be built before its first step, since later additions are refused.
 */
#include "TweenFixture.h"

#include "engine/log/LogCapture.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Sequence;
using engine::Tween;
using engine::TweenId;
using Journal = std::vector<std::string>;

class SequenceTest : public testsupport::TweenFixture {
 protected:
  // The lambdas hold a reference to slot, so the variable must live as long as the world may still
  // step the tween. Unlike TweenValue, this does not touch the writes counter.
  Tween& TweenOther(float& slot, float end, float duration) {
    return Tweens().To([&slot] { return slot; }, [&slot](float v) { slot = v; }, end, duration);
  }
};

TEST_F(SequenceTest, AppendJoinInsertIntervalsAndCallbacksPlayInTimeOrder) {
  float joined = 0.0f;
  float inserted = 0.0f;
  Sequence& sequence = Tweens().NewSequence();
  sequence.Append(TweenValue(10.0f, 1.0f).OnComplete(Note("A")))             // 0 .. 1
      .Join(TweenOther(joined, 1.0f, 0.5f).OnComplete(Note("B")))            // 0 .. 0.5
      .AppendInterval(0.5f)                                                  // 1 .. 1.5
      .AppendCallback(Note("appended callback"))                             // 1.5
      .Insert(0.25f, TweenOther(inserted, 1.0f, 0.25f).OnComplete(Note("C")))  // 0.25 .. 0.5
      .InsertCallback(0.75f, Note("inserted callback"))                      // 0.75
      .Append(TweenValue(20.0f, 0.5f).OnComplete(Note("D")))                 // 1.5 .. 2, same value as A
      .OnComplete(Note("sequence"));
  // The end comes from D, at 1.5 + 0.5 s. Joined and inserted items lie inside the timeline and do
  // not lengthen it.
  EXPECT_FLOAT_EQ(sequence.Duration(), 2.0f);

  Steps(89);
  EXPECT_EQ(value, 10.0f) << "D has not started yet";
  Steps(16);  // 1.75 s: D is half way from where A left the value
  EXPECT_NEAR(value, 17.5f, 1e-4f);
  Steps(15);
  EXPECT_EQ(value, 20.0f);
  // A time in seconds times 60 gives the frame: 0.75 s is 45 and 1.5 s is 90. B and C both end at
  // 0.5 s, and B, which was added and started earlier, is reported first.
  EXPECT_EQ(journal, (Journal{"B@30", "C@30", "inserted callback@45", "A@60", "appended callback@90", "D@120",
                              "sequence@120"}));
  EXPECT_EQ(Tweens().ActiveCount(), 0u);
}

TEST_F(SequenceTest, ATweenInASequenceIsDrivenByItNotOnItsOwn) {
  Tween& tween = TweenValue(10.0f, 0.5f);
  const TweenId sequence = Tweens().NewSequence().SetDelay(1.0f).Append(tween).Id();
  EXPECT_TRUE(tween.IsNested());
  // Appending moved the tween under the sequence, so the two count as one.
  EXPECT_EQ(Tweens().ActiveCount(), 1u);
  Steps(59);
  EXPECT_EQ(writes, 0) << "the sequence's delay holds its tweens back";
  // Frame 90 is the 1 s delay plus the 0.5 s tween.
  Steps(31);
  EXPECT_EQ(value, 10.0f);
  EXPECT_FALSE(Tweens().IsActive(sequence));
}

TEST_F(SequenceTest, LoopsReplayTheTimelineOrPlayItBackwards) {
  struct Case {
    LoopType type;
    float inSecondLoop;  // at 1.25 s
    float final;
    Journal journal;
  };
  // At 1.25 s Restart is a quarter into a new run (2.5), while Yoyo has come a quarter of the way
  // back from 10 (7.5). Going backwards, the callback at 0.5 s is met at 1.5 s and the one at 0 s
  // at 2 s, so "start" comes last, just before "done".
  const std::vector<Case> cases = {
      {LoopType::Restart, 2.5f, 10.0f, {"start@1", "half@30", "start@60", "half@90", "done@120"}},
      {LoopType::Yoyo, 7.5f, 0.0f, {"start@1", "half@30", "half@90", "start@120", "done@120"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    NextCase();
    Tweens()
        .NewSequence()
        .Append(TweenValue(10.0f, 1.0f).SetEase(Ease::Linear))
        .InsertCallback(0.5f, Note("half"))
        .InsertCallback(0.0f, Note("start"))
        .SetLoops(2, c.type)
        .OnComplete(Note("done"));
    Steps(75);
    EXPECT_NEAR(value, c.inSecondLoop, 1e-3f);
    Steps(45);
    EXPECT_EQ(value, c.final);
    EXPECT_EQ(journal, c.journal);
  }
}

TEST_F(SequenceTest, AnEndlessSequenceKeepsLooping) {
  int halves = 0;
  Sequence& sequence = Tweens()
                           .NewSequence()
                           .Append(TweenValue(10.0f, 1.0f))
                           .InsertCallback(0.5f, [&] { ++halves; })
                           .SetLoops(-1)
                           .OnComplete(Note("done"));
  Steps(600);
  // Ten seconds hold the passes at 0.5, 1.5 and so on up to 9.5 s, which makes ten.
  EXPECT_EQ(halves, 10);
  EXPECT_TRUE(sequence.IsActive());
  EXPECT_TRUE(journal.empty());
}

TEST_F(SequenceTest, KillingASequenceByTargetStopsItsTweensToo) {
  struct Case {
    bool complete;
    float expected;
    Journal journal;
  };
  // Completing runs the tween's end and the callback still ahead at 1 s before the sequence's own
  // OnComplete. In both cases the sequence's OnKill comes before that of its tween.
  const std::vector<Case> cases = {
      {false, 7.5f, {"sequence killed@30", "tween killed@30"}},
      {true,
       10.0f,
       {"tween complete@30", "callback@30", "sequence complete@30", "sequence killed@30", "tween killed@30"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.complete);
    NextCase();
    int owner = 0;
    Tweens()
        .NewSequence()
        .SetTarget(&owner)
        .Append(TweenValue(10.0f, 1.0f).OnComplete(Note("tween complete")).OnKill(Note("tween killed")))
        .AppendCallback(Note("callback"))
        .OnComplete(Note("sequence complete"))
        .OnKill(Note("sequence killed"));
    Steps(30);
    // The nested tween is not counted: one sequence matched the target, so the result is 1.
    EXPECT_EQ(Tweens().KillTarget(&owner, c.complete), 1);
    EXPECT_NEAR(value, c.expected, 1e-4f);
    Steps(60);
    EXPECT_NEAR(value, c.expected, 1e-4f);
    EXPECT_EQ(journal, c.journal);
    EXPECT_EQ(Tweens().ActiveCount(), 0u);
  }
}

TEST_F(SequenceTest, CompletingASequenceRunsWhatIsLeftInTimeOrder) {
  Sequence& sequence = Tweens().NewSequence();
  sequence.AppendInterval(1.0f)
      .InsertCallback(0.8f, Note("late"))
      .InsertCallback(0.2f, Note("early"))
      .InsertCallback(0.5f, Note("middle"))
      .OnComplete(Note("done"));
  Steps(15);
  EXPECT_EQ(journal, (Journal{"early@12"}));
  EXPECT_TRUE(Tweens().Complete(sequence.Id()));
  // Only "early" was due by 0.25 s. The others run inside Complete, sorted by time although "late"
  // was added first, and carry the current frame 15.
  EXPECT_EQ(journal, (Journal{"early@12", "middle@15", "late@15", "done@15"}));
}

TEST_F(SequenceTest, KillingTheTargetOfOneNestedTweenLeavesTheRestRunning) {
  int gone = 0;
  float other = 0.0f;
  Tweens()
      .NewSequence()
      .Append(TweenValue(10.0f, 0.5f).SetTarget(&gone))
      .Append(TweenOther(other, 10.0f, 0.5f))
      .OnComplete(Note("sequence"));
  Steps(15);
  // KillTarget also finds tweens nested in a sequence. The emptied slot keeps its half second, so
  // the second tween still runs from 0.5 to 1 s.
  EXPECT_EQ(Tweens().KillTarget(&gone), 1);
  const float frozen = value;
  Steps(45);
  EXPECT_EQ(value, frozen);
  EXPECT_EQ(other, 10.0f);
  EXPECT_EQ(journal, (Journal{"sequence@60"}));
}

TEST_F(SequenceTest, ATimelineCannotChangeOnceItPlaysAndTakesOnlyFreshTweens) {
  Sequence& sequence = Tweens().NewSequence().Append(TweenValue(10.0f, 1.0f));
  Steps(1);
  float late = 0.0f;
  Tween& lateTween = TweenOther(late, 10.0f, 1.0f);
  // Both calls are refused with a warning, so the duration stays at 1 s and lateTween remains an
  // independent tween.
  sequence.Append(lateTween).AppendInterval(5.0f);
  EXPECT_FLOAT_EQ(sequence.Duration(), 1.0f);
  EXPECT_FALSE(lateTween.IsNested());
  EXPECT_TRUE(log.Contains(engine::Severity::Warning, "already playing"));

  Steps(1);  // lateTween is now running on its own
  Sequence& fresh = Tweens().NewSequence();
  fresh.Append(lateTween);
  EXPECT_FALSE(lateTween.IsNested());
  EXPECT_FLOAT_EQ(fresh.Duration(), 0.0f);
  // The refused tween goes on undisturbed: it took one step before the second Append, and 59 more
  // complete its 60 frames.
  Steps(59);
  EXPECT_EQ(late, 10.0f);
}

TEST_F(SequenceTest, ACallbackMayKillItsOwnSequence) {
  Sequence& sequence = Tweens().NewSequence();
  const TweenId id = sequence.Id();
  sequence.AppendCallback(Note("first"))
      .AppendCallback([&] { Tweens().Kill(id); })
      .AppendCallback(Note("never"))
      .Append(TweenValue(10.0f, 1.0f))
      .OnKill(Note("killed"));
  Steps(10);
  EXPECT_EQ(journal, (Journal{"first@1", "killed@1"}));
  EXPECT_EQ(writes, 0);
}

TEST_F(SequenceTest, ASequenceOfOnlyCallbacksRunsThemAllOnItsFirstFrame) {
  Tweens()
      .NewSequence()
      .AppendCallback(Note("a"))
      .InsertCallback(0.0f, Note("b"))
      .AppendCallback(Note("c"))
      .OnComplete(Note("done"));
  Steps(1);
  // With a duration of 0 the timeline ends on the frame it starts. Items at the same time keep the
  // order in which they were added.
  EXPECT_EQ(journal, (Journal{"a@1", "b@1", "c@1", "done@1"}));
}

}  // namespace
