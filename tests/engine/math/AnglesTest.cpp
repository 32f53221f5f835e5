/*
 * Checks the degree helpers that work around the circle, using tables of inputs and expected
 * results. Normalising maps an angle into [0, 360), the delta is the signed short way between two
 * angles, and the lerp and move tests expect that short way to be followed with a normalised
 * result.
 */
#include "engine/math/Angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace engine {
namespace {

struct UnaryCase {
    float input;
    float expected;
};

struct AngleCase {
    float a;
    float b;
    float amount;
    float expected;
};

// Whole turns are added or removed until the value fits: 725 - 720 = 5, and -725 + 1080 = 355.
TEST(AnglesTest, NormalizeAngleWrapsIntoZeroTo360) {
    const std::vector<UnaryCase> cases = {
        {0, 0},       {-90, 270},   {360, 0},     {725, 5},     {-725, 355},
        {720, 0},     {-360, 0},    {359.5f, 359.5f}, {180, 180}, {-180, 180},
        {90, 90},     {1080.25f, 0.25f},
    };
    for (const UnaryCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_FLOAT_EQ(NormalizeAngle(c.input), c.expected);
    }
}

// Floats near 360 are about 3e-5 apart, so adding 360 to -1e-6 rounds to exactly 360, which is out
// of range. Negative zero equals zero in comparisons, hence the separate sign bit check.
TEST(AnglesTest, NormalizeAngleNeverReturns360OrNegativeZero) {
    for (float input : {-0.0f, -1e-6f, -1e-30f, -360.0f, 360.0f, -720.0f}) {
        SCOPED_TRACE(input);
        const float result = NormalizeAngle(input);
        EXPECT_GE(result, 0.0f);
        EXPECT_LT(result, 360.0f);
        EXPECT_FALSE(std::signbit(result));
    }
}

// The range is (-180, 180]. From 0 to 190 gives 190 - 360 = -170, and a half turn comes out as
// +180 in either direction.
TEST(AnglesTest, DeltaAngleIsTheShortestSignedTurn) {
    struct Case {
        float current;
        float target;
        float expected;
    };
    const std::vector<Case> cases = {
        {10, 350, -20}, {350, 10, 20},  {0, 180, 180},  {180, 0, 180}, {0, -180, 180},
        {0, 540, 180},  {30, 30, 0},    {0, 190, -170}, {0, 170, 170}, {-10, 10, 20},
        {720, 45, 45},  {90, -90, 180}, {0, 181, -179},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target);
        EXPECT_FLOAT_EQ(DeltaAngle(c.current, c.target), c.expected);
    }
}

// The amount is clamped to 0..1. From 0 to 270 the short turn is -90, so half way is -45, returned
// as 315.
TEST(AnglesTest, LerpAngleFollowsTheShortestTurn) {
    const std::vector<AngleCase> cases = {
        {350, 10, 0.5f, 0},  {10, 350, 0.5f, 0},  {0, 90, 0.5f, 45},   {0, 90, 2, 90},
        {0, 90, -1, 0},      {-10, 20, 0.5f, 5},  {350, 10, 0.25f, 355}, {0, 270, 0.5f, 315},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " -> " << c.b << " at " << c.amount);
        EXPECT_NEAR(LerpAngle(c.a, c.b, c.amount), c.expected, 1e-4f);
    }
}

TEST(AnglesTest, MoveTowardsAngleStepsAndStopsOnTarget) {
    const std::vector<AngleCase> cases = {
        {350, 10, 5, 355}, {350, 10, 50, 10},  {10, 350, 5, 5},     {0, 180, 10, 10},
        {0, -90, 30, 330}, {0, -90, 100, 270}, {45, 45, 10, 45},    {100, 90, 10, 90},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " -> " << c.b << " by " << c.amount);
        EXPECT_NEAR(MoveTowardsAngle(c.a, c.b, c.amount), c.expected, 1e-4f);
    }
}

TEST(AnglesTest, MoveTowardsAngleArrivesExactlyAfterRepeatedSteps) {
    float angle = 300;
    // The turn from 300 to 40 is 100 degrees, so 14 steps cover 98 and the 15th lands. The last
    // five must leave the angle at exactly 40.
    for (int step = 0; step < 20; ++step) angle = MoveTowardsAngle(angle, 40, 7);
    EXPECT_EQ(angle, 40.0f);
}

}  // namespace
}  // namespace engine
