/*
 * Checks the text form of an animation rig from both sides: a valid text must become a controller
 * holding the right clips, states, events and transitions, and a faulty one must yield no
 * controller and an error naming the problem. The first test parses the shared rig text, inspects
 * the controller, then hands it to an animator on a matching node tree to show that the parsed
 * data really plays. The second runs a table of broken texts, most built by adding one bad line to
 * a small valid rig.
 */
#include "engine/animation/AnimationText.h"
#include "engine/animation/Animator.h"
#include "engine/core/Node.h"
#include "engine/math/Rotation.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The tests depend on these numbers: Run lasts 0.5 s at speed 1.5, and Dead gives no frame rate so
// that the default is exercised. The trailing remark on a key line also checks that a comment may
// follow data.
constexpr const char* kRig = R"(# a two-state rig
clip Run 0.5 24
  rotation Model/Leg 0    30 0 0
  rotation Model/Leg 0.25 -30 0 0   # the other way
  rotation Model/Leg 0.5  30 0 0
  position . 0.25 0 0.1 0
clip Dead 0.3
  rotation Model 0.3 -90 0 0
  scale Model 0 1 1 1

state Run Run loop 1.5
state Dead Dead once
event Run 0.5 Step
transition * Dead Dead 0.1
transition Dead Run - 0.2
default Run
)";

using RigText = testsupport::WorldFixture;

TEST_F(RigText, ReadsClipsStatesEventsAndTransitions) {
  const engine::AnimationTextResult result = engine::ParseAnimationText(kRig, "rig.anim");
  // The message after << is evaluated only when the assertion fails, so front() is not called on
  // an empty list.
  ASSERT_TRUE(result.errors.empty()) << result.errors.front();
  ASSERT_NE(result.controller, nullptr);
  const engine::AnimatorController& c = *result.controller;
  ASSERT_EQ(c.Clips().size(), 2u);
  EXPECT_FLOAT_EQ(c.GetClip("Run")->Length(), 0.5f);
  EXPECT_FLOAT_EQ(c.GetClip("Run")->FrameRate(), 24.0f);
  EXPECT_FLOAT_EQ(c.GetClip("Dead")->FrameRate(), 30.0f) << "the default";
  const auto* leg = c.GetClip("Run")->FindTrack("Model/Leg", engine::TrackProperty::Rotation);
  ASSERT_NE(leg, nullptr);
  EXPECT_EQ(leg->KeyCount(), 3u);
  EXPECT_NEAR(engine::Angle(leg->SampleRotation(0.25f), engine::Euler(-30.0f, 0.0f, 0.0f)), 0.0f, 1e-2f);
  // "." is the animated root itself.
  EXPECT_NE(c.GetClip("Run")->FindTrack("", engine::TrackProperty::Position), nullptr);
  ASSERT_EQ(c.States().size(), 2u);
  EXPECT_TRUE(c.States()[0].loop);
  EXPECT_FLOAT_EQ(c.States()[0].speed, 1.5f);
  EXPECT_FALSE(c.States()[1].loop);
  ASSERT_EQ(c.States()[0].events.size(), 1u);
  EXPECT_EQ(c.States()[0].events[0].name, "Step");
  ASSERT_EQ(c.Transitions().size(), 2u);
  // The "*" in the text turns into this marker instead of a state index.
  EXPECT_EQ(c.Transitions()[0].from, engine::AnimatorTransition::kAnyState);
  EXPECT_FLOAT_EQ(c.Transitions()[0].fadeSeconds, 0.1f);
  // A "-" in the trigger column means the transition waits for the state to complete, which the
  // controller stores as an empty trigger.
  EXPECT_TRUE(c.Transitions()[1].trigger.empty());
  EXPECT_EQ(c.States()[static_cast<size_t>(c.DefaultState())].name, "Run");

  // And it plays: a rig built to match follows it.
  engine::Node& root = world->CreateNode("Rig");
  engine::Node& model = world->CreateNode("Model", &root);
  engine::Node& legNode = world->CreateNode("Leg", &model);
  auto& animator = root.AddComponent<engine::Animator>();
  animator.SetController(result.controller);
  // The state runs at speed 1.5, so dividing by it lands on clip time 0.25, the middle leg key.
  // The root's only position key also sits there and gives y = 0.1.
  animator.Advance(0.25f / 1.5f);
  EXPECT_NEAR(engine::Angle(legNode.GetLocalRotation(), engine::Euler(-30.0f, 0.0f, 0.0f)), 0.0f, 1e-2f);
  EXPECT_NEAR(root.GetLocalPosition().y, 0.1f, 1e-5f);
}

TEST_F(RigText, RejectsAFaultyTextWithTheLineOfEachProblem) {
  struct Case {
    const char* what;
    std::string text;
    const char* error;
  };
  const std::string run = "clip Run 1\nposition A 0 0 0 0\nstate Run Run loop\n";
  const Case cases[] = {
      {"unknown line", run + "jump high\n", "rig.anim:4: unknown line kind 'jump'"},
      {"key before a clip", "position A 0 0 0 0\n", "rig.anim:1: 'position' key before any clip"},
      {"key outside its clip", "clip Run 1\nposition A 2 0 0 0\n", "rig.anim:2: key time '2' is outside the clip"},
      {"not a number", "clip Run 1\nrotation A 0 x 0 0\n", "rig.anim:2: 'x' is not a number"},
      {"short key", "clip Run 1\nscale A 0 1 1\n", "rig.anim:2: expected: scale PATH TIME X Y Z"},
      {"bad length", "clip Run -1\n", "rig.anim:1: clip length '-1' is not a positive number"},
      {"bad frame rate", "clip Run 1 0\n", "rig.anim:1: frame rate '0' is not between 0 and 1000"},
      {"clip without keys", "clip Run 1\nclip Walk 1\nposition A 0 0 0 0\n", "rig.anim:1: clip 'Run' has no keys"},
      {"clip twice", run + "clip Run 1\nposition A 0 0 0 0\n", "rig.anim:4: clip 'Run' defined twice"},
      {"unknown clip", run + "state Walk Walk loop\n", "rig.anim:4: state 'Walk' plays unknown clip 'Walk'"},
      {"loop or once", run + "state Walk Run forever\n", "rig.anim:4: 'forever' is neither loop nor once"},
      {"event time", run + "event Run 1.5 Step\n", "rig.anim:4: event time '1.5' is not between 0 and 1"},
      {"event state", run + "event Walk 0.5 Step\n", "rig.anim:4: event on unknown state 'Walk'"},
      {"transition state", run + "transition Run Walk Go\n", "rig.anim:4: transition between unknown states"},
      {"completion from any", run + "transition * Run -\n", "rig.anim:4: a transition on completion needs a state"},
      {"default", run + "default Walk\n", "rig.anim:4: default state 'Walk' is unknown"},
      {"no state", "clip Run 1\nposition A 0 0 0 0\n", "no state"},
      {"too large", std::string(engine::kMaxAnimationTextBytes + 1, '#'), "larger than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const engine::AnimationTextResult result = engine::ParseAnimationText(c.text, "rig.anim");
    EXPECT_EQ(result.controller, nullptr);
    // Must stop the test here on failure, because the next check reads the first error. Only that
    // first error is compared, and as a substring, so follow-on errors do not matter.
    ASSERT_FALSE(result.errors.empty());
    EXPECT_NE(result.errors.front().find(c.error), std::string::npos) << result.errors.front();
  }
}

}  // namespace
