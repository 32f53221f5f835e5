/*
 * Exercises animation from single tracks up to a running animator. The track tests sample clips
 * directly at chosen times; the others build a controller from clips, states, events and
 * transitions, attach it to a small rig, advance time and read the pose back from the child node's
 * x position. Most advance the animator by hand so that the expected numbers are exact, while one
 * lets the world's own frames drive it. Clips and states are added before the controller is handed
 * over, since the animator enters its default state from there.
 */
#include "engine/animation/Animator.h"
#include "engine/core/Node.h"
#include "engine/math/Rotation.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::AnimationClip;
using engine::Animator;
using engine::AnimatorController;
using engine::Vector3;

// A rig with one child, "Arm", whose x position shows which pose is played.
class AnimatorTest : public testsupport::WorldFixture {
 protected:
  // The base fixture is built first, so the world already exists here. The rig must be declared
  // before the arm, because the arm's initializer takes it as parent.
  AnimatorTest() : rig(world->CreateNode("Rig")), arm(world->CreateNode("Arm", &rig)) {
    // The rest pose has y = 5 while the clips below key y = 0, so a test can tell a channel put
    // back to rest from one still holding a clip's value.
    arm.SetLocalPosition({0.0f, 5.0f, 0.0f});
  }

  // A clip holding Arm at x = `x` for `length` seconds.
  static AnimationClip Hold(const std::string& name, float length, float x) {
    // One key is enough: a track holds its value outside its keys, so the pose is constant for the
    // whole length.
    AnimationClip clip(name, length);
    clip.AddPositionKey("Arm", 0.0f, {x, 0.0f, 0.0f});
    return clip;
  }
  // A clip moving Arm from x = 0 to x = length over its length.
  static AnimationClip Ramp(const std::string& name, float length) {
    // Speed is one unit a second, so the arm's x reads directly as the clip time in seconds.
    AnimationClip clip(name, length);
    clip.AddPositionKey("Arm", 0.0f, {0.0f, 0.0f, 0.0f});
    clip.AddPositionKey("Arm", length, {length, 0.0f, 0.0f});
    return clip;
  }

  // Adds a new animator to the shared rig and returns it with its default state already current,
  // before any time has passed.
  Animator& Start(std::shared_ptr<AnimatorController> controller) {
    Animator& animator = rig.AddComponent<Animator>();
    animator.SetController(std::move(controller));
    return animator;
  }

  float ArmX() const { return arm.GetLocalPosition().x; }

  engine::Node& rig;
  engine::Node& arm;
};

TEST(AnimationTrackTest, SamplesBetweenKeysAndHoldsOutsideThem) {
  AnimationClip clip("Swing", 2.0f);
  clip.AddPositionKey("A", 0.0f, {0.0f, 0.0f, 0.0f});
  clip.AddPositionKey("A", 2.0f, {4.0f, -2.0f, 8.0f});
  // The scale keys start at 1 s, not 0, so the first half of the clip tests holding before a
  // track's first key while the other tracks already move. At 1.5 s the scale is halfway from 1 to
  // 3, which is 2.
  clip.AddScaleKey("A", 1.0f, {1.0f, 1.0f, 1.0f});
  clip.AddScaleKey("A", 2.0f, {3.0f, 1.0f, 1.0f});
  clip.AddEulerKey("A", 0.0f, {0.0f, 0.0f, 0.0f});
  clip.AddEulerKey("A", 2.0f, {90.0f, 0.0f, 0.0f});
  const auto* position = clip.FindTrack("A", engine::TrackProperty::Position);
  const auto* scale = clip.FindTrack("A", engine::TrackProperty::Scale);
  const auto* rotation = clip.FindTrack("A", engine::TrackProperty::Rotation);
  ASSERT_NE(position, nullptr);
  ASSERT_NE(scale, nullptr);
  ASSERT_NE(rotation, nullptr);

  struct Case {
    const char* what;
    float at;
    Vector3 position;
    float scaleX;
    float degrees;
  };
  const Case cases[] = {
      {"before the first key", -1.0f, {0.0f, 0.0f, 0.0f}, 1.0f, 0.0f},
      {"on the first key", 0.0f, {0.0f, 0.0f, 0.0f}, 1.0f, 0.0f},
      {"a quarter in", 0.5f, {1.0f, -0.5f, 2.0f}, 1.0f, 22.5f},
      {"halfway", 1.0f, {2.0f, -1.0f, 4.0f}, 1.0f, 45.0f},
      {"three quarters", 1.5f, {3.0f, -1.5f, 6.0f}, 2.0f, 67.5f},
      {"after the last key", 5.0f, {4.0f, -2.0f, 8.0f}, 3.0f, 90.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Vector3 p = position->SampleVector(c.at);
    EXPECT_NEAR(p.x, c.position.x, 1e-5f);
    EXPECT_NEAR(p.y, c.position.y, 1e-5f);
    EXPECT_NEAR(p.z, c.position.z, 1e-5f);
    EXPECT_NEAR(scale->SampleVector(c.at).x, c.scaleX, 1e-5f);
    // Slerp: the angle grows evenly with time, about the same axis.
    const engine::Quaternion q = rotation->SampleRotation(c.at);
    // The first check measures how far the rotation has turned and the second that it turned about
    // x. At 1.5 s of 2 the angle is 90 * 0.75 = 67.5 degrees.
    EXPECT_NEAR(engine::Angle(engine::kIdentityRotation, q), c.degrees, 1e-2f);
    EXPECT_NEAR(engine::Angle(engine::Euler(c.degrees, 0.0f, 0.0f), q), 0.0f, 1e-2f);
  }
}

TEST(AnimationTrackTest, AnEasedTrackCrossesEachSpanAlongItsCurveAndStillLandsOnItsKeys) {
  // A pendulum: -50 to +50 degrees and back, slowing at both ends.
  AnimationClip clip("Swing", 2.0f);
  clip.AddEulerKey("A", 0.0f, {0.0f, 0.0f, -50.0f});
  clip.AddEulerKey("A", 1.0f, {0.0f, 0.0f, 50.0f});
  clip.AddEulerKey("A", 2.0f, {0.0f, 0.0f, -50.0f});
  clip.AddPositionKey("A", 0.0f, {0.0f, 0.0f, 0.0f});
  clip.AddPositionKey("A", 1.0f, {2.0f, 0.0f, 0.0f});
  // Set for the rotation track only; the position track of the same node stays linear and serves
  // as the control.
  clip.SetEase("A", engine::TrackProperty::Rotation, engine::Ease::InOutSine);
  const auto* rotation = clip.FindTrack("A", engine::TrackProperty::Rotation);
  const auto* position = clip.FindTrack("A", engine::TrackProperty::Position);
  ASSERT_NE(rotation, nullptr);
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(rotation->ease, engine::Ease::InOutSine);
  EXPECT_EQ(position->ease, engine::Ease::Linear) << "the ease belongs to one track";
  // The times cover the keys themselves, points inside both spans and the way back. At 0.25 the
  // angle is -50 * cos(45 degrees), about -35.4, where a linear track would give -25.
  for (const float at : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f, 1.3f, 2.0f}) {
    SCOPED_TRACE(at);
    // In-out sine over each one-second span: the angle is -50 cos(pi t).
    const float degrees = -50.0f * std::cos(3.14159265f * at);
    EXPECT_NEAR(engine::Angle(engine::Euler(0.0f, 0.0f, degrees), rotation->SampleRotation(at)), 0.0f, 2e-2f);
  }
  // A quarter of the way from 0 to 2 is 0.5; with the sine ease it would be about 0.29.
  EXPECT_NEAR(position->SampleVector(0.25f).x, 0.5f, 1e-5f) << "the linear track is untouched";
}

TEST(AnimationTrackTest, KeysAddedOutOfOrderAreSortedAndATimeKeyedTwiceIsReplaced) {
  AnimationClip clip("C", 1.0f);
  clip.AddPositionKey("A", 1.0f, {2.0f, 0.0f, 0.0f});
  clip.AddPositionKey("A", 0.0f, {0.0f, 0.0f, 0.0f});
  // Same time as the first key added, so it takes that key's place. Halfway from 0 to 4 is then 2;
  // had the old value stayed, the sample would be 1.
  clip.AddPositionKey("A", 1.0f, {4.0f, 0.0f, 0.0f});
  const auto* track = clip.FindTrack("A", engine::TrackProperty::Position);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->KeyCount(), 2u);
  EXPECT_NEAR(track->SampleVector(0.5f).x, 2.0f, 1e-5f);
}

TEST_F(AnimatorTest, ALoopWrapsAndCountsItsPasses) {
  auto controller = std::make_shared<AnimatorController>();
  controller->AddClip(Ramp("Walk", 1.0f));
  controller->AddState("Walk", "Walk", true);
  Animator& animator = Start(controller);
  EXPECT_EQ(animator.CurrentState(), "Walk");

  animator.Advance(0.5f);
  EXPECT_NEAR(ArmX(), 0.5f, 1e-5f);
  // The total is 1.25 s on a clip of 1 s: one pass done and 0.25 s into the next.
  animator.Advance(0.75f);
  EXPECT_NEAR(ArmX(), 0.25f, 1e-5f);
  EXPECT_EQ(animator.LoopCount(), 1);
  // A step of several passes lands where the wrapped time says.
  animator.Advance(3.5f);
  EXPECT_NEAR(ArmX(), 0.75f, 1e-4f);
  EXPECT_EQ(animator.LoopCount(), 4);
  EXPECT_FALSE(animator.IsFinished());
}

TEST_F(AnimatorTest, EventsFireOncePerPass) {
  auto controller = std::make_shared<AnimatorController>();
  controller->AddClip(Ramp("Walk", 1.0f));
  controller->AddState("Walk", "Walk", true);
  // Event times are fractions of the clip, and these are added out of time order on purpose.
  controller->AddEvent("Walk", 0.5f, "Step");
  controller->AddEvent("Walk", 0.0f, "Start");

  struct Case {
    const char* what;
    std::vector<float> steps;
    int steps05;  // "Step" firings
    int starts;   // "Start" firings
  };
  const Case cases[] = {
      {"small steps over three passes", std::vector<float>(170, 1.0f / 60.0f), 3, 3},
      {"steps landing exactly on the event", {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, 2, 2},
      {"one step over two and a half passes", {2.6f}, 3, 3},
      {"a step across the wrap", {0.9f, 0.2f}, 1, 2},
      {"no time passing", {0.0f, 0.0f}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new rig for each case starts from time zero with its own listener, while the controller is
    // shared: playback time belongs to the animator, not to the controller.
    engine::Node& node = world->CreateNode("Rig");
    world->CreateNode("Arm", &node);
    Animator& animator = node.AddComponent<Animator>();
    animator.SetController(controller);
    int steps = 0;
    int starts = 0;
    // The lambda holds references to this iteration's counters, but the animator stays in the
    // world afterwards. Earlier rigs must therefore not be advanced once their case is over.
    animator.AddEventListener([&](std::string_view state, std::string_view event) {
      EXPECT_EQ(state, "Walk");
      if (event == "Step") ++steps;
      if (event == "Start") ++starts;
    });
    for (float step : c.steps) animator.Advance(step);
    EXPECT_EQ(steps, c.steps05);
    EXPECT_EQ(starts, c.starts);
  }
}

TEST_F(AnimatorTest, AOnceStateHoldsItsLastPoseAndCompletesOnce) {
  auto controller = std::make_shared<AnimatorController>();
  controller->AddClip(Ramp("Fall", 0.5f));
  controller->AddState("Fall", "Fall", false);
  // An event at 1.0 sits on the very end of the clip, so it fires only if the final step includes
  // the end point.
  controller->AddEvent("Fall", 1.0f, "Landed");
  Animator& animator = Start(controller);
  int completions = 0;
  int landings = 0;
  animator.AddCompleteListener([&](std::string_view state) {
    EXPECT_EQ(state, "Fall");
    ++completions;
  });
  animator.AddEventListener([&](std::string_view, std::string_view event) { landings += event == "Landed"; });

  animator.Advance(0.25f);
  EXPECT_NEAR(ArmX(), 0.25f, 1e-5f);
  EXPECT_EQ(completions, 0);
  // Runs to 1.25 s on a clip of 0.5 s; the time is clamped to the end instead of wrapping.
  animator.Advance(1.0f);
  EXPECT_NEAR(ArmX(), 0.5f, 1e-5f);
  EXPECT_TRUE(animator.IsFinished());
  EXPECT_FLOAT_EQ(animator.NormalizedTime(), 1.0f);
  for (int i = 0; i < 10; ++i) animator.Advance(0.3f);
  EXPECT_NEAR(ArmX(), 0.5f, 1e-5f);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(landings, 1);

  // Played again, it completes again, once.
  ASSERT_TRUE(animator.Play("Fall"));
  EXPECT_FALSE(animator.IsFinished());
  for (int i = 0; i < 10; ++i) animator.Advance(0.3f);
  EXPECT_EQ(completions, 2);
}

TEST_F(AnimatorTest, CrossFadeWeightsTheTwoStatesByElapsedTime) {
  auto controller = std::make_shared<AnimatorController>();
  controller->AddClip(Hold("Low", 1.0f, 0.0f));
  controller->AddClip(Hold("High", 1.0f, 10.0f));
  controller->AddState("Low", "Low", true);
  controller->AddState("High", "High", true);
  Animator& animator = Start(controller);
  animator.Advance(0.1f);
  EXPECT_NEAR(ArmX(), 0.0f, 1e-5f);

  ASSERT_TRUE(animator.CrossFade("High", 0.4f));
  EXPECT_TRUE(animator.IsInTransition());
  EXPECT_EQ(animator.CurrentState(), "High");
  EXPECT_EQ(animator.PreviousState(), "Low");
  // The weight is elapsed time over fade time, 0.1 / 0.4 = 0.25, and the arm blends from 0 toward
  // 10 by that share to 2.5.
  animator.Advance(0.1f);
  EXPECT_NEAR(animator.CurrentWeight(), 0.25f, 1e-5f);
  EXPECT_NEAR(ArmX(), 2.5f, 1e-4f);
  animator.Advance(0.1f);
  EXPECT_NEAR(ArmX(), 5.0f, 1e-4f);

  // Cut short: the new fade starts from the blend reached (5), not from either state.
  ASSERT_TRUE(animator.CrossFade("Low", 0.2f));
  // Halfway through the new fade the arm is midway between 5 and 0, at 2.5. Starting from the High
  // pose instead would give 5.
  animator.Advance(0.1f);
  EXPECT_NEAR(ArmX(), 2.5f, 1e-4f);
  animator.Advance(0.1f);
  EXPECT_NEAR(ArmX(), 0.0f, 1e-4f);
  EXPECT_FALSE(animator.IsInTransition());
  EXPECT_FLOAT_EQ(animator.CurrentWeight(), 1.0f);
  EXPECT_TRUE(animator.PreviousState().empty());
}

TEST_F(AnimatorTest, ChannelsAStateLeavesAloneGoBackToTheirRestPose) {
  auto controller = std::make_shared<AnimatorController>();
  controller->AddClip(Hold("Lift", 1.0f, 3.0f));
  AnimationClip idle("Idle", 1.0f);
  // The empty path is the animated node itself. Idle has no track for the arm, so nothing in it
  // would undo what Lift wrote.
  idle.AddEulerKey("", 0.0f, {0.0f, 30.0f, 0.0f});
  controller->AddClip(idle);
  controller->AddState("Lift", "Lift", true);
  controller->AddState("Idle", "Idle", true);
  Animator& animator = Start(controller);
  animator.Advance(0.1f);
  EXPECT_NEAR(ArmX(), 3.0f, 1e-5f);
  animator.Play("Idle");
  animator.Advance(0.1f);
  EXPECT_NEAR(ArmX(), 0.0f, 1e-5f);
  // Lift had keyed y to 0, so a return to 5 shows that the rest pose is restored, not merely
  // zeroed.
  EXPECT_NEAR(arm.GetLocalPosition().y, 5.0f, 1e-5f);
  EXPECT_NEAR(engine::Angle(rig.GetLocalRotation(), engine::Euler(0.0f, 30.0f, 0.0f)), 0.0f, 1e-2f);
}

TEST_F(AnimatorTest, TriggersAreTakenByTheirTransitionOnceAndOtherwiseDropped) {
  auto controller = std::make_shared<AnimatorController>();
  controller->AddClip(Hold("Run", 1.0f, 1.0f));
  controller->AddClip(Hold("Jump", 0.5f, 2.0f));
  controller->AddClip(Hold("Dead", 0.5f, 3.0f));
  controller->AddState("Run", "Run", true);
  controller->AddState("Jump", "Jump", false);
  controller->AddState("Dead", "Dead", false);
  // The zero fades make each change a straight cut, so the arm's x names the state at once: 1 for
  // Run, 2 for Jump, 3 for Dead.
  controller->AddTransition("*", "Dead", "Dead", 0.0f);
  controller->AddTransition("Run", "Jump", "Jump", 0.0f);
  controller->AddTransition("Jump", "Run", "", 0.0f);  // back to running when the jump is over
  controller->AddTransition("Jump", "Run", "Land", 0.0f);
  Animator& animator = Start(controller);

  EXPECT_TRUE(animator.SetTrigger("Jump"));
  EXPECT_EQ(animator.CurrentState(), "Run");  // taken at the next step
  animator.Advance(0.1f);
  EXPECT_EQ(animator.CurrentState(), "Jump");
  EXPECT_NEAR(ArmX(), 2.0f, 1e-5f);
  animator.Advance(0.5f);  // the jump completes and hands back to Run
  animator.Advance(0.1f);
  EXPECT_EQ(animator.CurrentState(), "Run");

  // "Land" only leaves Jump: set while running it is dropped, not kept for later.
  EXPECT_TRUE(animator.SetTrigger("Land"));
  animator.Advance(0.1f);
  EXPECT_EQ(animator.CurrentState(), "Run");
  animator.SetTrigger("Jump");
  animator.Advance(0.1f);
  // If "Land" had been kept, this second step would use it to leave Jump; still being in Jump
  // shows that it was dropped.
  animator.Advance(0.1f);
  EXPECT_EQ(animator.CurrentState(), "Jump");

  // An any-state transition leaves every state, but not into itself.
  animator.SetTrigger("Dead");
  animator.Advance(0.1f);
  EXPECT_EQ(animator.CurrentState(), "Dead");
  animator.SetTrigger("Dead");
  animator.Advance(0.1f);
  EXPECT_EQ(animator.CurrentState(), "Dead");
  // Two steps of 0.1 s on a clip of 0.5 s give 0.4, so the step that takes a transition also
  // advances the new state. A restart would leave 0.2.
  EXPECT_NEAR(animator.NormalizedTime(), 0.4f, 1e-4f);  // not restarted
}

TEST_F(AnimatorTest, AnUnknownStateOrTriggerChangesNothingAndRaisesNoError) {
  auto controller = std::make_shared<AnimatorController>();
  controller->AddClip(Ramp("Run", 1.0f));
  controller->AddState("Run", "Run", true);
  Animator& animator = Start(controller);
  animator.Advance(0.3f);

  EXPECT_FALSE(animator.Play("Fly"));
  EXPECT_FALSE(animator.CrossFade("Fly", 0.2f));
  EXPECT_FALSE(animator.SetTrigger("Fly"));
  EXPECT_FALSE(animator.SetTrigger(""));
  EXPECT_EQ(animator.CurrentState(), "Run");
  // The refused calls must not disturb playback: the time is still 0.3, and the next step
  // continues from there to 0.4.
  EXPECT_NEAR(animator.NormalizedTime(), 0.3f, 1e-5f);
  animator.Advance(0.1f);
  EXPECT_NEAR(ArmX(), 0.4f, 1e-5f);
  EXPECT_FALSE(log.Contains(engine::Severity::Error, ""));
  EXPECT_FALSE(log.Contains(engine::Severity::Warning, ""));

  // Without a controller every call is a quiet no.
  engine::Node& bare = world->CreateNode("Bare");
  Animator& none = bare.AddComponent<Animator>();
  EXPECT_FALSE(none.Play("Run"));
  EXPECT_FALSE(none.SetTrigger("Run"));
  none.Advance(1.0f);
  EXPECT_TRUE(none.CurrentState().empty());
}

TEST_F(AnimatorTest, PlaysByItselfEachFrameAndRestartsWhenItsNodeComesBack) {
  auto controller = std::make_shared<AnimatorController>();
  controller->AddClip(Ramp("Run", 1.0f));
  controller->AddClip(Hold("Dead", 0.5f, 9.0f));
  controller->AddState("Run", "Run", true);
  controller->AddState("Dead", "Dead", false);
  Animator& animator = Start(controller);
  // No explicit Advance here: the world's frames move the animator, so a second call by hand would
  // count the time twice.
  Simulate(0.5f);
  EXPECT_NEAR(ArmX(), 0.5f, 1e-3f);
  animator.Play("Dead");
  Steps(1);
  EXPECT_NEAR(ArmX(), 9.0f, 1e-5f);

  // A pooled character parked and taken again starts over in its default state.
  rig.SetActive(false);
  Steps(2);
  rig.SetActive(true);
  // Checked before the next frame, so coming back is itself what resets the state. The step after
  // it then shows one frame of Run, with the parked time not counted.
  EXPECT_EQ(animator.CurrentState(), "Run");
  Steps(1);
  EXPECT_NEAR(ArmX(), 1.0f / 60.0f, 1e-4f);
}

TEST_F(AnimatorTest, AMissingNodeIsSkippedWithAWarning) {
  auto controller = std::make_shared<AnimatorController>();
  AnimationClip clip("Run", 1.0f);
  // The track without a node comes first, so the arm's pose also shows that later tracks are still
  // applied.
  clip.AddPositionKey("Leg", 0.0f, {1.0f, 0.0f, 0.0f});
  clip.AddPositionKey("Arm", 0.0f, {2.0f, 0.0f, 0.0f});
  controller->AddClip(clip);
  controller->AddState("Run", "Run", true);
  Animator& animator = Start(controller);
  animator.Advance(0.1f);
  EXPECT_NEAR(ArmX(), 2.0f, 1e-5f);
  EXPECT_TRUE(log.Contains(engine::Severity::Warning, "no node 'Leg'"));
}

}  // namespace
