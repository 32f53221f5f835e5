/*
 * Exercises single tweens and delayed calls as the world's tween manager runs them. A test starts
 * tweens on plain variables through getter and setter lambdas, steps the world in frames of 1/60
 * s, and checks the values, the number of writes and the journal of "name@frame" entries. The
 * first part covers timing, easing, delays, loops and time scale; the middle part covers ending
 * tweens by id, by target and from inside callbacks; the last part covers relative, vector and
 * alpha tweens. Ids are used to reach a tween later, since they can still be asked about after it
 * has ended.
 */
#include "TweenFixture.h"

#include "engine/log/LogCapture.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <stdexcept>

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Tween;
using engine::TweenId;
using Journal = std::vector<std::string>;

class TweenManagerTest : public testsupport::TweenFixture {};

TEST_F(TweenManagerTest, LandsExactlyOnTheEndValueOnTheFrameItsDurationEnds) {
  value = 2.0f;
  TweenValue(10.0f, 1.0f).OnComplete(Note("complete"));
  // One frame short of the end, so a tween that finishes early is caught here and one that
  // finishes late is caught by the next step.
  Steps(59);
  EXPECT_LT(value, 10.0f);
  EXPECT_TRUE(journal.empty());
  Steps(1);
  EXPECT_EQ(value, 10.0f);
  EXPECT_EQ(journal, (Journal{"complete@60"}));
  Steps(10);
  EXPECT_EQ(journal.size(), 1u);
  // One write per frame for 60 frames; the ten extra steps add none.
  EXPECT_EQ(writes, 60) << "a finished tween writes no more";
}

TEST_F(TweenManagerTest, LandsOnTheLastFrameOfItsDurationAtAnyFrameRate) {
  // Some steps (1/50 s as a float) sum to a hair under the duration.
  for (const int rate : {30, 50, 60, 144}) {
    SCOPED_TRACE(rate);
    // The world's frame counter runs on from the previous rate, so the stamps must be counted from
    // a new base and the value put back to 0.
    NextCase();
    TweenValue(10.0f, 1.0f).OnComplete(Note("complete"));
    // Ticks the world directly because Steps is tied to the 1/60 s step. After exactly `rate`
    // frames the tween must be done, neither one frame earlier nor later.
    for (int i = 0; i < rate; ++i) world->Tick(1.0f / static_cast<float>(rate));
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(journal, (Journal{"complete@" + std::to_string(rate)}));
  }
}

TEST_F(TweenManagerTest, HalfWayThroughItsTimeATweenIsWhereItsEaseSays) {
  struct Case {
    bool setEase;  // false: keep the default
    Ease ease;
    float expected;
  };
  // The expected value is 10 times the eased progress at half time. OutBack is at 1.0876975 there,
  // so the value passes its target on the way and still has to end on exactly 10.
  const std::vector<Case> cases = {
      {false, Ease::OutQuad, 7.5f},  // the default ease is OutQuad
      {true, Ease::Linear, 5.0f},
      {true, Ease::InQuad, 2.5f},
      {true, Ease::InOutCubic, 5.0f},
      {true, Ease::OutBack, 10.876975f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    NextCase();
    Tween& tween = TweenValue(10.0f, 1.0f);
    if (c.setEase) tween.SetEase(c.ease);
    // For the row that sets nothing, this confirms which ease a new tween carries.
    EXPECT_EQ(tween.GetEase(), c.ease);
    Steps(30);
    EXPECT_NEAR(value, c.expected, 1e-4f);
    Steps(30);
    EXPECT_EQ(value, 10.0f);
  }
}

TEST_F(TweenManagerTest, DelayPostponesTheStartAndTheStartValueIsReadWhenItStarts) {
  value = 0.0f;
  TweenValue(10.0f, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear).OnComplete(Note("complete"));
  Steps(15);
  EXPECT_EQ(writes, 0) << "nothing moves during the delay";
  // Written at frame 15 of a 30-frame delay. A tween that read its start value on creation would
  // begin from 0 and undo this change.
  value = 4.0f;  // moved by someone else before the tween starts
  Steps(15);
  EXPECT_NEAR(value, 4.0f, 1e-4f);
  Steps(30);
  // Half way through a linear run from 4 to 10: 4 + 6 * 0.5 = 7.
  EXPECT_NEAR(value, 7.0f, 1e-4f) << "half way from 4, not from 0";
  Steps(29);
  EXPECT_TRUE(journal.empty());
  Steps(1);
  EXPECT_EQ(value, 10.0f);
  // The delay comes on top of the duration: 30 + 60 frames.
  EXPECT_EQ(journal, (Journal{"complete@90"}));
}

TEST_F(TweenManagerTest, LoopTypesRestartGoBackOrCarryOn) {
  struct Case {
    LoopType type;
    float inFirstLoop;   // at 0.25 s
    float inSecondLoop;  // at 1.25 s
    float final;
  };
  // At 1.25 s each type is a quarter into its second loop. Restart is again at 2.5, Yoyo is on its
  // way back at 10 - 2.5 = 7.5, and Incremental adds to the first loop's result, 10 + 2.5 = 12.5.
  const std::vector<Case> cases = {
      {LoopType::Restart, 2.5f, 2.5f, 10.0f},
      {LoopType::Yoyo, 2.5f, 7.5f, 0.0f},
      {LoopType::Incremental, 2.5f, 12.5f, 20.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    NextCase();
    // The count is the total number of runs, not the repeats after the first, so two loops of 1 s
    // end on frame 120.
    TweenValue(10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(2, c.type).OnComplete(Note("complete"));
    Steps(15);
    EXPECT_NEAR(value, c.inFirstLoop, 1e-3f);
    Steps(60);
    EXPECT_NEAR(value, c.inSecondLoop, 1e-3f);
    Steps(44);
    EXPECT_TRUE(journal.empty());
    Steps(1);
    EXPECT_EQ(value, c.final);
    EXPECT_EQ(journal, (Journal{"complete@120"}));
  }
}

TEST_F(TweenManagerTest, EndlessLoopsNeverCompleteUntilCompletedByHand) {
  float yoyo = 0.0f;
  Tweens().To([&] { return yoyo; }, [&](float v) { yoyo = v; }, 10.0f, 1.0f)
      .SetEase(Ease::Linear)
      .SetLoops(-1, LoopType::Yoyo)
      .OnComplete(Note("yoyo complete"));
  const TweenId restart =
      TweenValue(10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(-1).OnComplete(Note("restart complete")).Id();

  // Ten full loops are over, an even number, so the yoyo is moving forward again and agrees with
  // the restarting tween.
  Steps(615);  // 10.25 s
  EXPECT_NEAR(yoyo, 2.5f, 1e-3f);
  EXPECT_NEAR(value, 2.5f, 1e-3f);
  Steps(60);  // 11.25 s: the yoyo is on its way back
  EXPECT_NEAR(yoyo, 7.5f, 1e-3f);
  EXPECT_NEAR(value, 2.5f, 1e-3f);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(Tweens().ActiveCount(), 2u);

  // An endless tween can still be completed by its id: it takes its end value and reports
  // OnComplete at once. The yoyo is not affected.
  EXPECT_TRUE(Tweens().Complete(restart));
  EXPECT_EQ(value, 10.0f);
  EXPECT_EQ(journal, (Journal{"restart complete@675"}));
}

TEST_F(TweenManagerTest, RealTimeTweensRunWhilePausedAndGameTimeTweensFollowTheTimeScale) {
  float game = 0.0f;
  float real = 0.0f;
  Tweens().To([&] { return game; }, [&](float v) { game = v; }, 10.0f, 1.0f).OnComplete(Note("game"));
  // SetUpdate(true) puts the tween on real time, which a time scale of 0 does not stop.
  Tweens().To([&] { return real; }, [&](float v) { real = v; }, 10.0f, 1.0f).SetUpdate(true).OnComplete(Note("real"));

  Clock().timeScale = 0.0f;
  Steps(60);
  EXPECT_EQ(game, 0.0f);
  EXPECT_EQ(real, 10.0f);
  // Frames are still counted while game time stands still, hence the stamp of 60.
  EXPECT_EQ(journal, (Journal{"real@60"}));

  Clock().timeScale = 0.5f;
  Steps(60);
  // At scale 0.5, 60 frames bring 0.5 s of game time, where the default ease is at 0.75. The other
  // half second takes 60 more frames and ends on frame 180.
  EXPECT_NEAR(game, 7.5f, 1e-4f);  // half a second of game time
  Steps(60);
  EXPECT_EQ(game, 10.0f);
  EXPECT_EQ(journal, (Journal{"real@60", "game@180"}));
}

TEST_F(TweenManagerTest, DelayedCallsFireOnceOnTheirFrameInRealTimeByDefault) {
  Tweens().DelayedCall(0.5f, Note("real"));
  Tweens().DelayedCall(0.5f, Note("game"), false);
  // A delay of 0 does not run the callback inside this call, which would stamp it with frame 0; it
  // waits for the first step.
  Tweens().DelayedCall(0.0f, Note("at once"));

  Clock().timeScale = 0.0f;
  Steps(1);
  EXPECT_EQ(journal, (Journal{"at once@1"}));
  Steps(28);
  EXPECT_EQ(journal.size(), 1u);
  Steps(1);
  EXPECT_EQ(journal, (Journal{"at once@1", "real@30"}));
  // Frame 130 is far beyond 0.5 s of real time, yet the game-time call has not counted down at
  // all. Once the scale is back at 1 it needs its full 30 frames and fires on frame 160.
  Steps(100);
  EXPECT_EQ(journal.size(), 2u) << "the game-time call waits while paused";

  Clock().timeScale = 1.0f;
  Steps(40);
  EXPECT_EQ(journal, (Journal{"at once@1", "real@30", "game@160"}));
  EXPECT_EQ(Tweens().ActiveCount(), 0u);
}

TEST_F(TweenManagerTest, ADelayedCallCanBeCancelledOrRunAtOnce) {
  const TweenId cancelled = Tweens().DelayedCall(0.5f, Note("cancelled"));
  const TweenId hurried = Tweens().DelayedCall(0.5f, Note("hurried"));
  Steps(10);
  EXPECT_TRUE(Tweens().IsActive(cancelled));
  // Kill drops the callback, whereas Complete runs it immediately, on frame 10. Neither may fire
  // again when the original 0.5 s is over.
  EXPECT_TRUE(Tweens().Kill(cancelled));
  EXPECT_TRUE(Tweens().Complete(hurried));
  Steps(60);
  EXPECT_EQ(journal, (Journal{"hurried@10"}));
  EXPECT_FALSE(Tweens().IsActive(cancelled));
  EXPECT_FALSE(Tweens().IsActive(hurried));
}

TEST_F(TweenManagerTest, AZeroDurationTweenCompletesOnItsFirstAdvance) {
  TweenValue(10.0f, 0.0f).OnComplete(Note("complete"));
  // Creating the tween writes nothing, even with no duration; the end value arrives with the first
  // step.
  EXPECT_EQ(value, 0.0f);
  Steps(1);
  EXPECT_EQ(value, 10.0f);
  EXPECT_EQ(journal, (Journal{"complete@1"}));
}

TEST_F(TweenManagerTest, KillStopsWhereItIsAndCompleteJumpsToTheEnd) {
  struct Case {
    bool complete;
    float expected;
    Journal journal;
  };
  // OnKill fires in both cases. With complete set, the value jumps to 10 and OnComplete runs
  // first.
  const std::vector<Case> cases = {
      {false, 7.5f, {"kill@30"}},
      {true, 10.0f, {"complete@30", "kill@30"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.complete);
    NextCase();
    const TweenId id = TweenValue(10.0f, 1.0f).OnComplete(Note("complete")).OnKill(Note("kill")).Id();
    Steps(30);
    EXPECT_TRUE(Tweens().Kill(id, c.complete));
    EXPECT_NEAR(value, c.expected, 1e-4f);
    EXPECT_FALSE(Tweens().IsActive(id));
    // The id stays usable as a question after the tween has ended: the second call returns false
    // and adds nothing to the journal.
    EXPECT_FALSE(Tweens().Kill(id, c.complete)) << "killing twice does nothing";
    const float after = value;
    Steps(30);
    EXPECT_EQ(value, after);
    EXPECT_EQ(journal, c.journal);
  }
}

TEST_F(TweenManagerTest, KillTargetStopsOnlyThatTargetsTweens) {
  for (const bool complete : {false, true}) {
    SCOPED_TRACE(complete);
    NextCase();
    int owner = 0;
    int other = 0;
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
    // The tweens refer to variables local to this loop pass. That holds because all four have
    // ended by frame 60, before the next pass begins.
    auto make = [&](float& slot, const void* target, const char* name) -> Tween& {
      return Tweens().To([&slot] { return slot; }, [&slot](float v) { slot = v; }, 10.0f, 1.0f)
          .SetTarget(target)
          .OnComplete(Note(name));
    };
    make(a, &owner, "a");
    make(b, &other, "b");
    make(c, &owner, "c");
    make(d, nullptr, "d");
    Steps(30);

    // Null must not be treated as a key that matches tweens without a target, or this call would
    // end "d".
    EXPECT_EQ(Tweens().KillTarget(nullptr, complete), 0) << "untargeted tweens belong to nobody";
    EXPECT_EQ(Tweens().KillTarget(&owner, complete), 2);
    // Killed half way, the default ease leaves 10 * 0.75 = 7.5; completed, the value is the end
    // value.
    const float frozen = complete ? 10.0f : 7.5f;
    EXPECT_NEAR(a, frozen, 1e-4f);
    EXPECT_NEAR(c, frozen, 1e-4f);
    Steps(30);
    EXPECT_NEAR(a, frozen, 1e-4f);
    EXPECT_NEAR(c, frozen, 1e-4f);
    EXPECT_EQ(b, 10.0f);
    EXPECT_EQ(d, 10.0f);
    if (complete) {
      EXPECT_EQ(journal, (Journal{"a@30", "c@30", "b@60", "d@60"}));
    } else {
      EXPECT_EQ(journal, (Journal{"b@60", "d@60"}));
    }
  }
}

TEST_F(TweenManagerTest, ATweenStartedFromACallbackTakesItsFirstStepOnTheNextFrame) {
  float chained = 0.0f;
  int chainedWrites = 0;
  TweenValue(10.0f, 0.5f).OnComplete([&] {
    // Created during frame 30 while the manager is advancing tweens. If it were advanced in that
    // same frame, it would be one step ahead and finish on frame 89 instead of 90.
    Tweens()
        .To([&] { return chained; }, [&](float v) { chained = v; ++chainedWrites; }, 10.0f, 1.0f)
        .SetEase(Ease::Linear)
        .OnComplete(Note("chained"));
  });
  Steps(30);
  EXPECT_EQ(value, 10.0f);
  EXPECT_EQ(chainedWrites, 0);
  Steps(1);
  EXPECT_EQ(chainedWrites, 1);
  EXPECT_NEAR(chained, 10.0f / 60.0f, 1e-4f);
  Steps(59);
  EXPECT_EQ(journal, (Journal{"chained@90"}));
}

TEST_F(TweenManagerTest, CallbacksMayKillOrCompleteOtherTweensAndThemselves) {
  float victim = 0.0f;
  float rushed = 0.0f;
  // The ids are declared first because the OnUpdate lambda refers to tweens that do not exist yet.
  // It captures them by reference and reads them when it runs, after they have been assigned.
  TweenId victimId = engine::kNoTween;
  TweenId rushedId = engine::kNoTween;
  TweenId selfId = engine::kNoTween;
  selfId = TweenValue(10.0f, 1.0f)
               .OnUpdate([&] {
                 if (Frame() == 5) {
                   Tweens().Kill(victimId);
                   // Completing another tween from a callback takes effect within the call: its
                   // end value is set and its OnComplete is stamped with frame 5.
                   Tweens().Complete(rushedId);
                 }
                 if (Frame() == 10) Tweens().Kill(selfId);
               })
               .OnKill(Note("self killed"))
               .Id();
  victimId = Tweens().To([&] { return victim; }, [&](float v) { victim = v; }, 10.0f, 1.0f).Id();
  rushedId = Tweens()
                 .To([&] { return rushed; }, [&](float v) { rushed = v; }, 10.0f, 1.0f)
                 .OnComplete(Note("rushed complete"))
                 .Id();

  Steps(20);
  // The victim comes after the killer in the frame, so its last step was on frame 4.
  EXPECT_NEAR(victim, 10.0f * engine::Evaluate(Ease::OutQuad, 4.0f / 60.0f), 1e-4f);
  EXPECT_EQ(rushed, 10.0f);
  // The value is written before OnUpdate runs, so frame 10 still counts although the tween kills
  // itself there.
  EXPECT_EQ(writes, 10);
  EXPECT_EQ(journal, (Journal{"rushed complete@5", "self killed@10"}));
  EXPECT_EQ(Tweens().ActiveCount(), 0u);
}

TEST_F(TweenManagerTest, ATweenMayCompleteItselfFromItsOwnUpdate) {
  TweenId id = engine::kNoTween;
  id = TweenValue(10.0f, 1.0f)
           .OnUpdate([&] {
             // The tween is in the middle of its own step here. Completing must put the value at
             // 10 and fire OnComplete once, with no further step writing over it.
             if (Frame() == 3) Tweens().Complete(id);
           })
           .OnComplete(Note("complete"))
           .Id();
  Steps(10);
  EXPECT_EQ(value, 10.0f);
  EXPECT_EQ(journal, (Journal{"complete@3"}));
}

TEST_F(TweenManagerTest, KillAllFromACallbackStopsEverything) {
  // Called while the manager is going through its tweens. It must also stop those that come later
  // in the same frame.
  TweenValue(10.0f, 0.5f).OnComplete([&] { Tweens().KillAll(); });
  float other = 0.0f;
  Tweens().To([&] { return other; }, [&](float v) { other = v; }, 10.0f, 1.0f).OnKill(Note("other killed"));
  Tweens().DelayedCall(2.0f, Note("never"));
  Tweens().NewSequence().AppendInterval(1.0f).AppendCallback(Note("never either"));
  Steps(30);
  EXPECT_EQ(Tweens().ActiveCount(), 0u);
  const float frozen = other;
  // Goes on to frame 210, or 3.5 s, past the 2 s delayed call and the 1 s sequence, so either one
  // would show in the journal if it had survived.
  Steps(180);
  EXPECT_EQ(other, frozen);
  // Killing reports OnKill but does not run pending callbacks.
  EXPECT_EQ(journal, (Journal{"other killed@30"}));
}

TEST_F(TweenManagerTest, ActiveCountCountsTweensSequencesAndDelayedCalls) {
  TweenValue(10.0f, 1.0f);
  Tweens().DelayedCall(0.5f, [] {});
  float a = 0.0f, b = 0.0f;
  Tween& first = Tweens().To([&] { return a; }, [&](float v) { a = v; }, 1.0f, 0.25f);
  Tween& second = Tweens().To([&] { return b; }, [&](float v) { b = v; }, 1.0f, 0.25f);
  Tweens().NewSequence().Append(first).Append(second);
  // The free tween, the delayed call and the sequence make three; the two appended tweens are part
  // of the sequence.
  EXPECT_EQ(Tweens().ActiveCount(), 3u);
  Steps(30);
  // At 0.5 s the delayed call has fired and the sequence of 0.25 + 0.25 s is over, which leaves
  // the 1 s tween.
  EXPECT_EQ(Tweens().ActiveCount(), 1u);
  Steps(30);
  EXPECT_EQ(Tweens().ActiveCount(), 0u);
}

TEST_F(TweenManagerTest, AThrowingCallbackIsLoggedAndTheRestCarriesOn) {
  TweenValue(10.0f, 0.5f).OnComplete([] { throw std::runtime_error("boom"); });
  float other = 0.0f;
  Tweens().To([&] { return other; }, [&](float v) { other = v; }, 10.0f, 1.0f).OnComplete(Note("other"));
  Steps(60);
  // The exception is caught before it leaves the step, and its message ends up in the log as an
  // error. The second tween still finishes on its normal frame.
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "boom"));
  EXPECT_EQ(other, 10.0f);
  EXPECT_EQ(journal, (Journal{"other@60"}));
}

TEST_F(TweenManagerTest, ARelativeTweenMovesByItsEndValue) {
  value = 5.0f;
  TweenValue(3.0f, 1.0f).SetRelative().SetDelay(0.25f);
  value = 6.0f;  // the offset counts from where the value is when the tween starts
  // 0.25 s of delay plus 1 s of movement is 75 frames. The result is 6 + 3 = 9; counting from the
  // value at creation would give 8.
  Steps(75);
  EXPECT_EQ(value, 9.0f);
}

TEST_F(TweenManagerTest, FloatHandsOutValuesFromItsOwnStart) {
  std::vector<float> seen;
  // There is no getter: the range is given, and the setter receives each value.
  Tweens().Float(2.0f, 4.0f, 0.5f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
  Steps(40);
  // Half a second gives 30 calls, with none for the remaining ten steps. This is an ASSERT because
  // front() and back() must not be called on an empty vector.
  ASSERT_EQ(seen.size(), 30u);
  // The first value handed out is one step in, not the start value 2 itself.
  EXPECT_NEAR(seen.front(), 2.0f + 2.0f / 30.0f, 1e-4f);
  EXPECT_EQ(seen.back(), 4.0f);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
}

TEST_F(TweenManagerTest, VectorAndColourTweensInterpolateEveryComponent) {
  glm::vec3 direction(0.0f, 0.0f, 0.0f);
  glm::vec4 colour(1.0f, 0.0f, 0.0f, 1.0f);
  Tweens().To([&] { return direction; }, [&](glm::vec3 v) { direction = v; }, glm::vec3(2.0f, -4.0f, 8.0f), 1.0f)
      .SetEase(Ease::Linear);
  Tweens().To([&] { return colour; }, [&](glm::vec4 c) { colour = c; }, glm::vec4(0.0f, 0.0f, 1.0f, 0.5f), 1.0f)
      .SetEase(Ease::Linear);
  Steps(30);
  // Half way, each component is the mean of its two ends; alpha, for instance, is (1 + 0.5) / 2 =
  // 0.75.
  EXPECT_NEAR(direction.x, 1.0f, 1e-4f);
  EXPECT_NEAR(direction.y, -2.0f, 1e-4f);
  EXPECT_NEAR(direction.z, 4.0f, 1e-4f);
  EXPECT_NEAR(colour.r, 0.5f, 1e-4f);
  EXPECT_NEAR(colour.b, 0.5f, 1e-4f);
  EXPECT_NEAR(colour.a, 0.75f, 1e-4f);
  Steps(30);
  EXPECT_EQ(direction, glm::vec3(2.0f, -4.0f, 8.0f));
  EXPECT_EQ(colour, glm::vec4(0.0f, 0.0f, 1.0f, 0.5f));
}

TEST_F(TweenManagerTest, FadeChangesOnlyTheAlpha) {
  glm::vec4 colour(1.0f, 0.5f, 0.25f, 1.0f);
  Tweens().Fade([&] { return colour; }, [&](glm::vec4 c) { colour = c; }, 0.0f, 1.0f).SetEase(Ease::Linear);
  Steps(30);
  EXPECT_NEAR(colour.a, 0.5f, 1e-4f);
  // Fade has to read the colour again when it writes and replace just the alpha. Writing back a
  // colour remembered from the start would return red to 1.
  colour.r = 0.2f;  // tinted meanwhile by someone else
  Steps(30);
  EXPECT_EQ(colour, glm::vec4(0.2f, 0.5f, 0.25f, 0.0f));
}

}  // namespace
