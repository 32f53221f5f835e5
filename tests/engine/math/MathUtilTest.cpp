/*
 * Checks the vector and scalar helpers: lengths, stepping, interpolation, clamping, angles,
 * tolerant comparison and spring smoothing. Most tests walk a table of cases with a trace naming
 * the failing row. The smoothing tests run simulated frames instead, feeding each returned value
 * and the updated velocity into the next call. Exact equality is used where a function must land
 * on a value, and tolerances where rounding is expected.
 */
#include "engine/math/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/engine/math/MathAssertions.h"

namespace engine {
namespace {

using test::VectorNear;

// Vectors of length 1e-5 or less normalise to zero instead of being divided by a tiny length. The
// limit is on the length, so 2e-5 along x still becomes a full unit vector.
TEST(MathUtilTest, NormalizeAppliesTheZeroRule) {
    struct Case {
        Vector3 input;
        Vector3 expected;
    };
    const std::vector<Case> cases = {
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        {{0, -7, 0}, kDown},
        {{2e-5f, 0, 0}, kRight},
        {{1e-6f, 0, 0}, kZero},
        {{1e-6f, 1e-6f, 1e-6f}, kZero},
        {{1e-5f, 0, 0}, kZero},  // exactly at the limit still counts as zero
        {kZero, kZero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Describe(c.input));
        const Vector3 result = Normalize(c.input);
        EXPECT_FALSE(std::isnan(result.x) || std::isnan(result.y) || std::isnan(result.z));
        EXPECT_TRUE(VectorNear(result, c.expected));
    }
}

TEST(MathUtilTest, MagnitudeAndDistance) {
    struct Case {
        Vector3 a;
        Vector3 b;
        float distance;
    };
    const std::vector<Case> cases = {
        {kZero, {3, 0, 4}, 5}, {{1, 1, 1}, {1, 1, 1}, 0}, {{-1, 2, 2}, {1, 2, 2}, 2}, {kZero, kZero, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Describe(c.a) + " to " + test::Describe(c.b));
        EXPECT_FLOAT_EQ(Distance(c.a, c.b), c.distance);
        EXPECT_FLOAT_EQ(Magnitude(c.b - c.a), c.distance);
        EXPECT_FLOAT_EQ(SqrMagnitude(c.b - c.a), c.distance * c.distance);
    }
}

// The step is measured along the line to the target. From zero to (0, 3, 4) the distance is 5, so
// a step of 2.5 covers half and gives (0, 1.5, 2). The rows where both points coincide have
// distance 0 and must not divide by it.
TEST(MathUtilTest, MoveTowardsVectorNeverOvershoots) {
    struct Case {
        Vector3 current;
        Vector3 target;
        float maxDelta;
        Vector3 expected;
    };
    const std::vector<Case> cases = {
        {kZero, {10, 0, 0}, 3, {3, 0, 0}},
        {kZero, {10, 0, 0}, 20, {10, 0, 0}},
        {kZero, {0, 3, 4}, 2.5f, {0, 1.5f, 2}},
        {{1, 1, 1}, {1, 1, 1}, 5, {1, 1, 1}},
        {{5, 0, 0}, {5, 0, 0}, 0, {5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Describe(c.current) + " to " + test::Describe(c.target));
        EXPECT_TRUE(VectorNear(MoveTowards(c.current, c.target, c.maxDelta), c.expected));
    }
}

TEST(MathUtilTest, MoveTowardsVectorLandsExactlyOnTarget) {
    const Vector3 target{1.3f, -2.7f, 9.1f};
    Vector3 position{-4, 0.5f, 2};
    // The start is about 9.42 from the target, so steps of 0.37 arrive on the 26th. The other
    // steps check that the position stays put, and the exact comparison below needs the last step
    // to return the target itself.
    for (int step = 0; step < 100; ++step) {
        const float before = Distance(position, target);
        position = MoveTowards(position, target, 0.37f);
        EXPECT_LE(Distance(position, target), before);
    }
    EXPECT_EQ(position, target);
}

// maxDelta is a size without direction; the sign comes from the target. From -2 towards -8 by 4
// gives -6, and a maxDelta of 0 leaves the value alone.
TEST(MathUtilTest, MoveTowardsScalar) {
    struct Case {
        float current;
        float target;
        float maxDelta;
        float expected;
    };
    const std::vector<Case> cases = {
        {0, 10, 3, 3}, {0, 10, 30, 10}, {10, 0, 3, 7}, {5, 5, 1, 5}, {-2, -8, 4, -6}, {0, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target << " by " << c.maxDelta);
        EXPECT_FLOAT_EQ(MoveTowards(c.current, c.target, c.maxDelta), c.expected);
    }
}

// The two forms differ only when t leaves 0..1: from 0 to 10 at t = 2 the clamped form stops at 10
// and the other goes on to 20. Descending ranges work too, as 4 + (-8 * 0.25) = 2.
TEST(MathUtilTest, LerpFamily) {
    struct Case {
        float a;
        float b;
        float t;
        float lerp;
        float unclamped;
    };
    const std::vector<Case> cases = {
        {0, 10, 0.5f, 5, 5},   {0, 10, 2, 10, 20},   {0, 10, -1, 0, -10},
        {4, -4, 0.25f, 2, 2},  {3, 3, 0.7f, 3, 3},   {-1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b << " at " << c.t);
        EXPECT_FLOAT_EQ(Lerp(c.a, c.b, c.t), c.lerp);
        EXPECT_FLOAT_EQ(LerpUnclamped(c.a, c.b, c.t), c.unclamped);
    }
    EXPECT_TRUE(VectorNear(Lerp(kZero, {2, 4, 6}, 0.5f), {1, 2, 3}));
    EXPECT_TRUE(VectorNear(Lerp(kZero, {2, 4, 6}, 3), {2, 4, 6}));
    EXPECT_TRUE(VectorNear(LerpUnclamped(kZero, {2, 4, 6}, -0.5f), {-1, -2, -3}));
}

// The range may run downwards: (2.5 - 10) / (0 - 10) = 0.75. Equal ends would divide by zero, so
// the answer is fixed at 0, even for a value outside them.
TEST(MathUtilTest, InverseLerp) {
    struct Case {
        float a;
        float b;
        float value;
        float expected;
    };
    const std::vector<Case> cases = {
        {0, 10, 5, 0.5f}, {0, 10, 20, 1}, {0, 10, -3, 0}, {10, 0, 2.5f, 0.75f}, {3, 3, 3, 0}, {3, 3, 9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b << " value " << c.value);
        EXPECT_FLOAT_EQ(InverseLerp(c.a, c.b, c.value), c.expected);
    }
}

TEST(MathUtilTest, Clamp) {
    EXPECT_EQ(Clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(Clamp(-5.0f, 0.0f, 3.0f), 0.0f);
    EXPECT_EQ(Clamp(1.5f, 0.0f, 3.0f), 1.5f);
    EXPECT_EQ(Clamp(7, 1, 4), 4);
    EXPECT_EQ(Clamp(-7, 1, 4), 1);
    EXPECT_EQ(Clamp(2, 1, 4), 2);
    EXPECT_EQ(Clamp01(1.2f), 1.0f);
    EXPECT_EQ(Clamp01(-0.2f), 0.0f);
    EXPECT_EQ(Clamp01(0.3f), 0.3f);
}

// Lengths do not affect the angle, and a zero vector gives 0 rather than NaN. In the nearly
// parallel row the cosine is only about 5e-7 below 1, a handful of float steps, so a plain float
// acos would miss the 1e-4 tolerance.
TEST(MathUtilTest, AngleBetweenVectors) {
    struct Case {
        Vector3 from;
        Vector3 to;
        float degrees;
    };
    const std::vector<Case> cases = {
        {kForward, kRight, 90},      {kForward, kBack, 180},    {kForward, {1, 0, 1}, 45},
        {kForward, {0, 0, 7}, 0},    {kZero, kRight, 0},        {{2, 0, 0}, {-1, 1, 0}, 135},
        // Nearly parallel: 1e-3 radians must not vanish in rounding.
        {kRight, {1, 1e-3f, 0}, 0.0572958f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Describe(c.from) + " to " + test::Describe(c.to));
        EXPECT_NEAR(Angle(c.from, c.to), c.degrees, 1e-4f);
    }
}

// A vector over the limit keeps its direction: (3, 0, 4) has length 5 and is scaled by 2 / 5. A
// shorter one comes back as it was, and zero stays zero.
TEST(MathUtilTest, ClampMagnitude) {
    EXPECT_TRUE(VectorNear(ClampMagnitude({3, 0, 4}, 2), {1.2f, 0, 1.6f}));
    EXPECT_TRUE(VectorNear(ClampMagnitude({1, 0, 0}, 2), {1, 0, 0}));
    EXPECT_TRUE(VectorNear(ClampMagnitude(kZero, 1), kZero));
}

// The allowed gap grows with the values: at one million a gap of 0.5 passes and 5 fails, while
// near 1 a gap of 0.001 already fails.
TEST(MathUtilTest, ApproximatelyIsRelative) {
    struct Case {
        float a;
        float b;
        bool expected;
    };
    const std::vector<Case> cases = {
        {1.0f, 1.0f, true},
        {0.1f + 0.2f, 0.3f, true},
        {1.0f, 1.0f + 1e-7f, true},
        {1.0f, 1.001f, false},
        {1e6f, 1e6f + 0.5f, true},
        {1e6f, 1e6f + 5.0f, false},
        {0.0f, 0.0f, true},
        {0.0f, 1e-3f, false},
        {-2.0f, 2.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(Approximately(c.a, c.b), c.expected);
    }
}

TEST(MathUtilTest, SmoothDampFirstStepMatchesTheSpringFormula) {
    // smoothTime 1, dt 0.1 from rest: omega 2, decay 1 / (1 + 0.2 + 0.0192 + 0.00188).
    float velocity = 0;
    // The decay is 1 / 1.22108 = 0.81895. The offset from the target is -10 and the velocity term
    // is 2 * -10 * 0.1 = -2, so the result is 10 - 12 * 0.81895 = 0.1726 and the velocity 4 *
    // 0.81895 = 3.2758.
    const float result = SmoothDamp(0, 10, velocity, 1, 0.1f);
    EXPECT_NEAR(result, 0.1726341f, 1e-5f);
    EXPECT_NEAR(velocity, 3.2757886f, 1e-5f);
}

TEST(MathUtilTest, SmoothDampSettlesWithoutOvershoot) {
    float value = 0;
    float velocity = 0;
    float previous = value;
    for (int frame = 0; frame < 180; ++frame) {
        // The velocity is passed by reference and carries the spring's state, so the same variable
        // must go into each call. The 180 frames are 3 seconds, ten times the smoothing time,
        // enough to settle.
        value = SmoothDamp(value, 10, velocity, 0.3f, 1.0f / 60.0f);
        EXPECT_GE(value, previous);
        EXPECT_LE(value, 10.0f);
        previous = value;
    }
    EXPECT_NEAR(value, 10.0f, 1e-3f);
}

TEST(MathUtilTest, SmoothDampRespectsMaxSpeed) {
    float value = 0;
    float velocity = 0;
    // The cap is what limits this run: with a smoothing time of 0.5 an uncapped value would cover
    // roughly 90 of the 100 units in this second.
    for (int frame = 0; frame < 60; ++frame) value = SmoothDamp(value, 100, velocity, 0.5f, 1.0f / 60.0f, 2.0f);
    // One second at no more than 2 units per second.
    EXPECT_GT(value, 1.0f);
    EXPECT_LE(value, 2.0f + 1e-3f);
}

TEST(MathUtilTest, SmoothDampWithoutTimeChangesNothing) {
    float velocity = 1.5f;
    EXPECT_EQ(SmoothDamp(3, 10, velocity, 0.3f, 0), 3.0f);
    // A frame of zero length must keep the velocity as well as the value, so the motion can resume
    // where it stopped.
    EXPECT_EQ(velocity, 1.5f);
}

TEST(MathUtilTest, SmoothDampVectorSettlesOnTarget) {
    const Vector3 target{4, -2, 8};
    Vector3 position = kZero;
    Vector3 velocity = kZero;
    float previousDistance = Distance(position, target);
    for (int frame = 0; frame < 240; ++frame) {
        position = SmoothDamp(position, target, velocity, 0.25f, 1.0f / 60.0f);
        const float distance = Distance(position, target);
        // The small slack allows for rounding once the position is almost on the target.
        EXPECT_LE(distance, previousDistance + 1e-6f);
        previousDistance = distance;
    }
    EXPECT_TRUE(VectorNear(position, target, 1e-3f));
    // Speed cap applies to the whole vector.
    position = kZero;
    velocity = kZero;
    for (int frame = 0; frame < 60; ++frame)
        position = SmoothDamp(position, {300, 400, 0}, velocity, 0.5f, 1.0f / 60.0f, 5.0f);
    // The target is 500 units away along (3, 4, 0). A cap of 5 applied to each axis on its own
    // would allow a speed of up to about 7.1, which this limit on the length is there to catch.
    EXPECT_LE(Magnitude(position), 5.0f + 1e-3f);
    EXPECT_GT(Magnitude(position), 2.5f);
}

}  // namespace
}  // namespace engine
