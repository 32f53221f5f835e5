/*
 * Checks easing curves through Evaluate(ease, t), which turns a time into a progress value. One
 * table groups the curves into in, out and in-out variants, and the tests walk that table or a
 * flat list built from it. The checks go from exact end points through hand-computed values to
 * relations that tie the variants of a family to each other.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

struct Family {
  const char* name;
  Ease in, out, inOut;
  bool staysInRange;  // no overshoot and no bounce: monotonic within [0, 1]
};

// A new family needs a row here to be covered by the end-point, mirror and range tests;
// KnownValues keeps its own list.
const std::vector<Family> kFamilies = {
    {"Quad", Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, true},
    {"Cubic", Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, true},
    {"Quart", Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, true},
    {"Quint", Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, true},
    {"Sine", Ease::InSine, Ease::OutSine, Ease::InOutSine, true},
    {"Expo", Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, true},
    {"Circ", Ease::InCirc, Ease::OutCirc, Ease::InOutCirc, true},
    {"Back", Ease::InBack, Ease::OutBack, Ease::InOutBack, false},
    {"Elastic", Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, false},
    {"Bounce", Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, false},
};

// Linear belongs to no family, so it is put in first and the families' curves follow: 1 + 10 * 3 =
// 31 curves.
std::vector<Ease> AllEases() {
  std::vector<Ease> all{Ease::Linear};
  for (const Family& f : kFamilies) all.insert(all.end(), {f.in, f.out, f.inOut});
  return all;
}

// The order must stay ascending, because the range test compares each sample with the one before
// it.
const std::vector<float> kSamples = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};

TEST(EaseTest, EveryCurveStartsExactlyAtZeroAndEndsExactlyAtOne) {
  for (Ease ease : AllEases()) {
    SCOPED_TRACE(static_cast<int>(ease));
    // Exact equality matters here: 2^(10t - 10), the usual exponential curve, gives about 0.001 at
    // t = 0, and that would fail.
    EXPECT_EQ(Evaluate(ease, 0.0f), 0.0f);
    EXPECT_EQ(Evaluate(ease, 1.0f), 1.0f);
    // Outside [0, 1] the time is clamped.
    EXPECT_EQ(Evaluate(ease, -0.5f), 0.0f);
    EXPECT_EQ(Evaluate(ease, 1.5f), 1.0f);
  }
}

TEST(EaseTest, KnownValues) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // In and out rows pair up as x and 1 - x at half time: InBack gives -0.0876975 and OutBack
  // 1.0876975. InOutQuad at 0.25 is 2 * 0.25^2 = 0.125.
  const std::vector<Case> cases = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InQuint, 0.5f, 0.03125f},
      {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::OutSine, 0.5f, 0.70710678f},
      {Ease::InSine, 0.5f, 0.29289322f},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::OutCirc, 0.5f, 0.8660254f},
      {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.5f, 0.234375f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.ease)) + " at " + std::to_string(c.t));
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
  }
}

TEST(EaseTest, InIsOutMirroredAndInOutIsHalfwayAtHalfTime) {
  for (const Family& f : kFamilies) {
    SCOPED_TRACE(f.name);
    EXPECT_LT(Evaluate(f.in, 0.5f), 0.5f);
    EXPECT_GT(Evaluate(f.out, 0.5f), 0.5f);
    EXPECT_NEAR(Evaluate(f.inOut, 0.5f), 0.5f, 1e-5f);
    for (float t : kSamples) {
      // For Quad at t = 0.2, in gives 0.04 and out at 0.8 gives 0.96, so 1 - 0.96 matches.
      EXPECT_NEAR(Evaluate(f.in, t), 1.0f - Evaluate(f.out, 1.0f - t), 1e-4f) << "t = " << t;
    }
  }
}

TEST(EaseTest, PlainCurvesRiseSteadilyWithinRangeWhileBackAndElasticOvershoot) {
  for (const Family& f : kFamilies) {
    if (!f.staysInRange) continue;
    for (Ease ease : {f.in, f.out, f.inOut}) {
      SCOPED_TRACE(std::string(f.name) + " " + std::to_string(static_cast<int>(ease)));
      // Starting from 0 makes the first sample also prove that the curve does not dip below the
      // range.
      float previous = 0.0f;
      for (float t : kSamples) {
        const float value = Evaluate(ease, t);
        EXPECT_GE(value, previous) << "t = " << t;
        EXPECT_LE(value, 1.0f) << "t = " << t;
        previous = value;
      }
    }
  }
  // By the mirror rule OutBack(0.8) is 1 - InBack(0.2), so a dip below 0 on one side is an
  // overshoot above 1 on the other.
  EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);
  EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f);
  EXPECT_GT(Evaluate(Ease::OutElastic, 0.15f), 1.0f);
}

}  // namespace
}  // namespace engine
