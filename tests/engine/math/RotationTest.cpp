/*
 * Checks the quaternion helpers, from the axis conventions up to the functions that build on them.
 * The first test pins down how GLM turns each axis, then come Euler and axis-angle construction,
 * the way back to angles, aiming, interpolation and local axes. Results are mostly compared as
 * rotations and not component by component, because q and -q turn vectors alike. Degenerate
 * inputs, such as zero directions, opposite directions and straight-up views, are covered beside
 * the regular ones.
 */
#include "engine/math/Rotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/engine/math/MathAssertions.h"

namespace engine {
namespace {

using test::IsUnit;
using test::SameRotation;
using test::VectorNear;

// Plain GLM quaternion rotation already follows our axes; everything else builds on this.
TEST(RotationTest, GlmAxisConventionsMatchOurs) {
    struct Case {
        Vector3 axis;
        Vector3 input;
        Vector3 expected;
    };
    const std::vector<Case> cases = {
        {kUp, kForward, kRight},
        {kRight, kForward, kDown},
        {kForward, kRight, kUp},
        {kUp, kRight, kBack},
        {kRight, kUp, kForward},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Describe(c.axis) + " turning " + test::Describe(c.input));
        // GLM takes radians, while the helpers tested below take degrees. The rows fix the sign of
        // a turn: a positive yaw moves forward to right, and a positive pitch moves forward to
        // down.
        const Quaternion q = glm::angleAxis(glm::radians(90.0f), c.axis);
        EXPECT_TRUE(VectorNear(q * c.input, c.expected));
    }
}

TEST(RotationTest, EulerTurnsAxesAsExpected) {
    struct Case {
        Vector3 euler;
        Vector3 input;
        Vector3 expected;
    };
    const std::vector<Case> cases = {
        {{0, 90, 0}, kForward, kRight},
        {{0, -90, 0}, kForward, kLeft},
        {{0, 180, 0}, kForward, kBack},
        {{90, 0, 0}, kForward, kDown},
        {{-90, 0, 0}, kForward, kUp},
        {{0, 0, 90}, kRight, kUp},
        {{0, 450, 0}, kForward, kRight},
        // Order: Z first, then X, then Y. Pitching forward down, then yawing, stays down.
        {{90, 90, 0}, kForward, kDown},
        // Roll takes right to up, then pitch takes up to forward.
        {{90, 0, 90}, kRight, kForward},
        // Roll takes up to left, then yaw takes left to forward.
        {{0, 90, 90}, kUp, kForward},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Euler" + test::Describe(c.euler) + " * " + test::Describe(c.input));
        // Angles beyond a full turn are accepted: a yaw of 450 acts like 90 and takes forward to
        // right.
        EXPECT_TRUE(VectorNear(Euler(c.euler) * c.input, c.expected));
    }
}

TEST(RotationTest, EulerComposesYawPitchRoll) {
    // In a quaternion product the rightmost factor acts first, so this reads as roll, then pitch,
    // then yaw. Swapping the factors would give a different rotation.
    const Quaternion composed = AngleAxis(45, kUp) * AngleAxis(30, kRight) * AngleAxis(60, kForward);
    EXPECT_TRUE(SameRotation(Euler(30, 45, 60), composed));
    EXPECT_TRUE(SameRotation(Euler(Vector3(30, 45, 60)), composed));
    EXPECT_TRUE(IsUnit(Euler(123, -456, 789)));
}

TEST(RotationTest, ToEulerAnglesReturnsTheAnglesItWasBuiltFrom) {
    // Pitch within (-90, 90) has one answer; the result is each angle in [0, 360).
    struct Case {
        Vector3 input;
        Vector3 expected;
    };
    const std::vector<Case> cases = {
        {{0, 0, 0}, {0, 0, 0}},
        {{30, 45, 60}, {30, 45, 60}},
        {{10, 350, 5}, {10, 350, 5}},
        {{45, 200, 300}, {45, 200, 300}},
        {{80, 10, 20}, {80, 10, 20}},
        {{300, 30, 120}, {300, 30, 120}},
        {{-30, -45, 370}, {330, 315, 10}},
        {{0, 180, 0}, {0, 180, 0}},
        {{0, 0, 180}, {0, 0, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Euler" + test::Describe(c.input));
        // Angles are compared as plain numbers, so 359.999 where 0 is expected would fail. Inputs
        // outside the range come back wrapped: -30 as 330, -45 as 315 and 370 as 10.
        EXPECT_TRUE(VectorNear(ToEulerAngles(Euler(c.input)), c.expected, 1e-3f));
    }
}

TEST(RotationTest, ToEulerAnglesRoundTripsEveryOrientation) {
    // A grid over all angles, poles included; the angles may differ but the rotation not.
    for (float x = -180; x <= 180; x += 15) {
        for (float y = -180; y <= 180; y += 30) {
            for (float z = -180; z <= 180; z += 30) {
                // The grid has 25 * 13 * 13 = 4225 orientations. Pitches beyond 90 come back as
                // another triple for the same rotation: (120, 0, 0) equals (60, 180, 180). That is
                // why only the range and the rebuilt rotation are checked.
                const Quaternion q = Euler(x, y, z);
                const Vector3 angles = ToEulerAngles(q);
                SCOPED_TRACE("Euler" + test::Describe({x, y, z}) + " -> " +
                             test::Describe(angles));
                for (int i = 0; i < 3; ++i) {
                    EXPECT_GE(angles[i], 0.0f);
                    EXPECT_LT(angles[i], 360.0f);
                }
                EXPECT_TRUE(SameRotation(Euler(angles), q, 5e-3));
            }
        }
    }
}

// At a pitch of 90 or -90, yaw and roll turn about the same vertical line, so only their
// combination can be recovered. Roll is set to 0 and yaw takes it all: looking down, 30 - 40 =
// -10, returned as 350; looking up, 30 + 40 = 70.
TEST(RotationTest, ToEulerAnglesAtThePolesPutsTheTurnInYaw) {
    struct Case {
        Vector3 input;
        Vector3 expected;
    };
    const std::vector<Case> cases = {
        // Looking down: yaw and roll add up.
        {{90, 30, 40}, {90, 350, 0}},
        {{90, 0, 0}, {90, 0, 0}},
        // Looking up: roll turns the other way.
        {{-90, 30, 40}, {270, 70, 0}},
        {{270, 100, 0}, {270, 100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Euler" + test::Describe(c.input));
        const Vector3 angles = ToEulerAngles(Euler(c.input));
        EXPECT_TRUE(VectorNear(angles, c.expected, 1e-2f));
        EXPECT_TRUE(SameRotation(Euler(angles), Euler(c.input), 1e-2));
    }
    // Just off the pole the split may differ, but the rotation must survive.
    for (float x : {89.999f, 89.9999f, 90.0001f, 270.0001f, 269.999f}) {
        SCOPED_TRACE(x);
        const Quaternion q = Euler(x, 30, 40);
        EXPECT_TRUE(SameRotation(Euler(ToEulerAngles(q)), q, 1e-2));
    }
}

TEST(RotationTest, AngleAxisNormalisesTheAxis) {
    EXPECT_TRUE(VectorNear(AngleAxis(90, {0, 2, 0}) * kForward, kRight));
    // Roll by +90 takes up to left, so -90 takes it to right; the axis length of 0.5 must not
    // change the angle.
    EXPECT_TRUE(VectorNear(AngleAxis(-90, {0, 0, 0.5f}) * kUp, kRight));
    // A zero axis names no direction to turn about, so the angle of 45 is ignored and the identity
    // is returned.
    EXPECT_TRUE(SameRotation(AngleAxis(45, kZero), kIdentityRotation));
}

// Opposite pairs such as forward and back are the hard rows: their cross product is zero, and
// infinitely many half turns would do. The test therefore checks where the direction lands, not
// which axis was chosen.
TEST(RotationTest, FromToRotationTakesOneDirectionOntoAnother) {
    struct Case {
        Vector3 from;
        Vector3 to;
    };
    const std::vector<Case> cases = {
        {kForward, kRight}, {kForward, {1, 1, 1}}, {{0, 3, 0}, kLeft},
        {kForward, kBack},  {kUp, kDown},          {kRight, kRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Describe(c.from) + " onto " + test::Describe(c.to));
        const Quaternion q = FromToRotation(c.from, c.to);
        EXPECT_TRUE(IsUnit(q));
        // Both sides are normalised because the inputs may have any length, such as (0, 3, 0),
        // while a rotation keeps lengths unchanged.
        EXPECT_TRUE(VectorNear(q * Normalize(c.from), Normalize(c.to)));
    }
    // The shortest turn: a perpendicular pair is 90 degrees apart.
    EXPECT_NEAR(Angle(FromToRotation(kForward, kUp), kIdentityRotation), 90.0f, 1e-3f);
    EXPECT_TRUE(SameRotation(FromToRotation(kZero, kUp), kIdentityRotation));
}

// Only directions matter, so (0, 0, 5) aims like forward. A downward slope of (0, -1, 1) is a
// pitch of +45. With forward kept and up set to right, the roll is 270, since a roll of 90 would
// carry up to left.
TEST(RotationTest, LookRotationMatchesKnownEulerAngles) {
    struct Case {
        Vector3 forward;
        Vector3 up;
        Quaternion expected;
    };
    const std::vector<Case> cases = {
        {kForward, kUp, kIdentityRotation},
        {{0, 0, 5}, kUp, kIdentityRotation},
        {kRight, kUp, Euler(0, 90, 0)},
        {kLeft, kUp, Euler(0, 270, 0)},
        {kBack, kUp, Euler(0, 180, 0)},
        {{0, -1, 1}, kUp, Euler(45, 0, 0)},
        {{1, 0, 1}, {0, 3, 0}, Euler(0, 45, 0)},
        {kForward, kRight, Euler(0, 0, 270)},
        {kRight, kDown, Euler(0, 90, 180)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("forward " + test::Describe(c.forward) + " up " + test::Describe(c.up));
        EXPECT_TRUE(SameRotation(LookRotation(c.forward, c.up), c.expected));
    }
}

TEST(RotationTest, LookRotationKeepsUpAsCloseAsPossible) {
    // The last direction is almost straight down but still has a horizontal part, so the right
    // axis is defined and the local up keeps a small positive y of about 0.04.
    const std::vector<Vector3> forwards = {{1, 1, 1}, {-2, 0.5f, 3}, {0.1f, -5, 0.2f}};
    for (Vector3 forward : forwards) {
        SCOPED_TRACE(test::Describe(forward));
        const Quaternion q = LookRotation(forward);
        EXPECT_TRUE(IsUnit(q));
        EXPECT_TRUE(VectorNear(Forward(q), Normalize(forward)));
        // right = cross(up, forward): horizontal, and the local up leans toward world up.
        EXPECT_TRUE(VectorNear(Right(q), Normalize(glm::cross(kUp, forward))));
        EXPECT_GT(Up(q).y, 0.0f);
    }
}

TEST(RotationTest, LookRotationDegenerateInputsStayValid) {
    EXPECT_TRUE(SameRotation(LookRotation(kZero), kIdentityRotation));
    // A length of 1e-7 is under the 1e-5 limit below which Normalize returns zero, so this
    // direction is treated like the zero vector.
    EXPECT_TRUE(SameRotation(LookRotation({1e-7f, 0, 0}), kIdentityRotation));
    struct Case {
        Vector3 forward;
        Vector3 up;
    };
    // Forward parallel to up, or no usable up: still a rotation that looks along forward.
    const std::vector<Case> cases = {
        {kUp, kUp}, {kDown, kUp}, {{0, 4, 0}, kDown}, {kRight, kZero}, {kBack, kForward}};
    for (const Case& c : cases) {
        SCOPED_TRACE("forward " + test::Describe(c.forward) + " up " + test::Describe(c.up));
        // The roll is not determined by such inputs, so any is accepted; only a finite unit
        // rotation with the right forward direction is required.
        const Quaternion q = LookRotation(c.forward, c.up);
        EXPECT_FALSE(std::isnan(q.w) || std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z));
        EXPECT_TRUE(IsUnit(q));
        EXPECT_TRUE(VectorNear(Forward(q), Normalize(c.forward)));
    }
}

TEST(RotationTest, SlerpInterpolatesAndClamps) {
    const Quaternion a = kIdentityRotation;
    const Quaternion b = Euler(0, 90, 0);
    struct Case {
        float t;
        Quaternion expected;
    };
    const std::vector<Case> clamped = {
        {0, a}, {0.5f, Euler(0, 45, 0)}, {0.25f, Euler(0, 22.5f, 0)}, {1, b}, {2, b}, {-1, a}};
    for (const Case& c : clamped) {
        SCOPED_TRACE(c.t);
        // Since a is the identity and b a yaw of 90, the expected yaw is 90 * t with t held to
        // 0..1: 0.25 gives 22.5, and 2 gives b itself.
        EXPECT_TRUE(SameRotation(Slerp(a, b, c.t), c.expected));
    }
    const std::vector<Case> unclamped = {
        {0.5f, Euler(0, 45, 0)}, {2, Euler(0, 180, 0)}, {-1, Euler(0, -90, 0)}};
    for (const Case& c : unclamped) {
        SCOPED_TRACE(c.t);
        // Without the clamp the same turn continues past the ends: t = 2 reaches 180 and t = -1
        // goes back to -90.
        EXPECT_TRUE(SameRotation(SlerpUnclamped(a, b, c.t), c.expected));
    }
}

TEST(RotationTest, SlerpTakesTheShorterWay) {
    // -b is the same rotation as b; the path must not go the long way round.
    const Quaternion b = Euler(0, 90, 0);
    // The dot product of the identity and -b is negative. Unless one sign is flipped first, the
    // half-way point would be a yaw of -135 instead of 45.
    EXPECT_TRUE(SameRotation(Slerp(kIdentityRotation, -b, 0.5f), Euler(0, 45, 0)));
    // 10 and 350 degrees are 20 apart through 0, not 340 through 180.
    EXPECT_TRUE(SameRotation(Slerp(Euler(0, 10, 0), Euler(0, 350, 0), 0.5f), kIdentityRotation));
    // Nearly equal inputs still give a unit result between them.
    const Quaternion nearly = Euler(0, 0.01f, 0);
    // At 0.01 degrees the dot product rounds to 1 in float, so a sine derived from it would be 0
    // and the usual slerp weights would divide by it.
    const Quaternion mid = Slerp(kIdentityRotation, nearly, 0.5f);
    EXPECT_TRUE(IsUnit(mid));
    EXPECT_TRUE(SameRotation(mid, Euler(0, 0.005f, 0), 1e-4));
}

TEST(RotationTest, RotateTowardsStepsWithoutOvershooting) {
    const Quaternion target = Euler(0, 90, 0);
    // The third argument is the largest turn in degrees. Here it covers 30 of the 90; in the next
    // row 200 exceeds what is left, so the target is returned.
    EXPECT_TRUE(SameRotation(RotateTowards(kIdentityRotation, target, 30), Euler(0, 30, 0)));
    EXPECT_TRUE(SameRotation(RotateTowards(kIdentityRotation, target, 200), target));
    EXPECT_TRUE(SameRotation(RotateTowards(target, target, 5), target));

    Quaternion current = Euler(20, 10, 0);
    // The start is about 82 degrees from the target, so steps of 7 arrive on the 12th and the
    // remaining ones must not drift away.
    for (int step = 0; step < 100; ++step) current = RotateTowards(current, target, 7);
    EXPECT_TRUE(SameRotation(current, target));
}

// The angle is the size of the short turn, from 0 to 180 without a sign, so a yaw of 270 counts as
// 90 and both argument orders agree. The 0.01 row needs care with precision: its half-angle cosine
// rounds to 1 in float, and a plain acos would answer 0.
TEST(RotationTest, AngleBetweenRotations) {
    struct Case {
        Quaternion a;
        Quaternion b;
        float degrees;
    };
    const std::vector<Case> cases = {
        {kIdentityRotation, kIdentityRotation, 0},
        {kIdentityRotation, Euler(0, 90, 0), 90},
        {kIdentityRotation, Euler(0, 270, 0), 90},
        {kIdentityRotation, Euler(0, 180, 0), 180},
        {Euler(0, 90, 0), -Euler(0, 90, 0), 0},
        {Euler(30, 0, 0), Euler(40, 0, 0), 10},
        {Euler(0, 0, 0.01f), kIdentityRotation, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_NEAR(Angle(c.a, c.b), c.degrees, 1e-3f);
        EXPECT_NEAR(Angle(c.b, c.a), c.degrees, 1e-3f);
    }
}

TEST(RotationTest, LocalAxesOfARotation) {
    const Quaternion q = Euler(0, 90, 0);
    EXPECT_TRUE(VectorNear(Forward(q), kRight));
    // A quarter yaw moves the whole horizontal pair: forward goes to right and right goes to back,
    // while up lies on the turning axis and stays.
    EXPECT_TRUE(VectorNear(Right(q), kBack));
    EXPECT_TRUE(VectorNear(Up(q), kUp));
    const Quaternion pitched = Euler(90, 0, 0);
    EXPECT_TRUE(VectorNear(Forward(pitched), kDown));
    // Pitching the nose down swings the local up axis to world forward.
    EXPECT_TRUE(VectorNear(Up(pitched), kForward));
}

}  // namespace
}  // namespace engine
