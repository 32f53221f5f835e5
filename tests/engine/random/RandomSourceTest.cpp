/*
 * Checks RandomSource in two ways: against recorded outputs for fixed seeds, and against the
 * properties its ranges, chances and points must have. Draw pulls raw values to compare two
 * sources or to check where a source stands in its sequence. The seeds are fixed, so the
 * statistical tests give the same result on each run, and their tolerances matter when the
 * generator or a mapping changes.
 */
#include "engine/random/RandomSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

namespace engine {
namespace {

// The source is taken by reference, so drawing advances the caller's generator and a later Draw
// continues from there.
std::vector<uint32_t> Draw(RandomSource& source, int count) {
    std::vector<uint32_t> values;
    for (int i = 0; i < count; ++i) values.push_back(source.NextUInt());
    return values;
}

// These pin the generator: if any changes, every recorded run and replay changes with it.
TEST(RandomSourceTest, Seed42MatchesThePcg32ReferenceOutput) {
    RandomSource source(42);
    const std::vector<uint32_t> expected = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u,
                                            0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
    EXPECT_EQ(Draw(source, 6), expected);
}

TEST(RandomSourceTest, RecordedSequenceForAFixedSeed) {
    RandomSource defaultSeeded;
    const std::vector<uint32_t> expectedRaw = {0x9b6bdda9u, 0x0c31fc48u, 0xce97f8efu,
                                               0x822c03d4u, 0x943e8cf2u, 0x1b75dde3u};
    EXPECT_EQ(Draw(defaultSeeded, 6), expectedRaw);

    // The integers, units and ranged floats below come from this one source in turn, so adding,
    // removing or reordering a call shifts the values recorded after it.
    RandomSource source(2024);
    std::vector<int32_t> integers;
    for (int i = 0; i < 8; ++i) integers.push_back(source.Range(0, 100));
    EXPECT_EQ(integers, (std::vector<int32_t>{57, 18, 50, 33, 88, 25, 8, 80}));

    std::vector<float> units;
    for (int i = 0; i < 4; ++i) units.push_back(source.Value());
    // The floats are compared exactly, so a change in how a mapping rounds fails here even if the
    // raw bits stay the same.
    EXPECT_EQ(units, (std::vector<float>{0.982604325f, 0.587525308f, 0.63672477f, 0.49724713f}));

    std::vector<float> ranged;
    for (int i = 0; i < 4; ++i) ranged.push_back(source.Range(-5.0f, 5.0f));
    EXPECT_EQ(ranged, (std::vector<float>{0.959351659f, 0.642096996f, -3.77047348f, 2.19182611f}));
}

TEST(RandomSourceTest, RecordedPointsForAFixedSeed) {
    // The circle and sphere points share one source, so the recorded sphere values also depend on
    // how many draws the circle points use.
    RandomSource source(5);
    const Vector2 circle0 = source.InsideUnitCircle();
    const Vector2 circle1 = source.InsideUnitCircle();
    EXPECT_EQ(circle0, Vector2(0.231566191f, 0.341531992f));
    EXPECT_EQ(circle1, Vector2(0.561887741f, -0.0552318692f));
    const Vector3 sphere0 = source.OnUnitSphere();
    const Vector3 sphere1 = source.OnUnitSphere();
    EXPECT_EQ(sphere0, Vector3(0.524885833f, -0.0806662589f, 0.847341597f));
    EXPECT_EQ(sphere1, Vector3(0.875462055f, 0.483017981f, 0.0161198713f));
}

TEST(RandomSourceTest, SameSeedSameSequenceAndReseedRestarts) {
    RandomSource a(7);
    RandomSource b(7);
    EXPECT_EQ(Draw(a, 1000), Draw(b, 1000));

    RandomSource fresh(99);
    const std::vector<uint32_t> expected = Draw(fresh, 50);
    // By now a has drawn 1000 values, so matching a new source shows that Seed discards the old
    // position completely.
    a.Seed(99);
    EXPECT_EQ(Draw(a, 50), expected);
}

TEST(RandomSourceTest, DifferentSeedsGiveDifferentSequences) {
    // 1ULL << 32 has the same low 32 bits as 0, and (1ULL << 32) + 1 the same as 1, so a seed cut
    // to 32 bits would repeat a sequence.
    const std::vector<uint64_t> seeds = {0, 1, 2, 3, 42, 1ULL << 32, (1ULL << 32) + 1,
                                         0xFFFFFFFFFFFFFFFFULL};
    std::map<std::vector<uint32_t>, uint64_t> seen;
    for (uint64_t seed : seeds) {
        RandomSource source(seed);
        // emplace leaves an existing entry in place, so on a repeat the iterator points at the
        // earlier seed, which the message names.
        const auto [it, inserted] = seen.emplace(Draw(source, 8), seed);
        EXPECT_TRUE(inserted) << "seed " << seed << " repeats seed " << it->second;
    }
}

TEST(RandomSourceTest, SourcesDoNotShareState) {
    RandomSource a(5);
    RandomSource b(5);
    // If the state were shared, these draws would move b on as well and it would no longer match
    // an untouched source.
    Draw(a, 100);
    RandomSource reference(5);
    EXPECT_EQ(Draw(b, 10), Draw(reference, 10));
}

// The first argument is included and the second excluded, whichever is larger: Range(5, 1) gives
// 5, 4, 3 and 2, and Range(0, 1) can give just 0.
TEST(RandomSourceTest, IntegerRangeExcludesTheMaximum) {
    struct Case {
        int32_t min;
        int32_t max;
        int32_t lowest;   // smallest value that must appear
        int32_t highest;  // largest value that must appear
    };
    const std::vector<Case> cases = {
        {0, 10, 0, 9}, {-5, 5, -5, 4}, {0, 1, 0, 0}, {100, 103, 100, 102},
        // Reversed: the first argument stays the included end.
        {5, 1, 2, 5}, {0, -3, -2, 0},
    };
    RandomSource source(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Range(" << c.min << ", " << c.max << ")");
        std::map<int32_t, int> counts;
        // The map keeps its keys sorted, so its first and last keys are the smallest and largest
        // values drawn. With at most 10 possible values, 5000 draws leave practically no chance of
        // missing one, and the size check rules out gaps.
        for (int i = 0; i < 5000; ++i) ++counts[source.Range(c.min, c.max)];
        EXPECT_EQ(counts.begin()->first, c.lowest);
        EXPECT_EQ(counts.rbegin()->first, c.highest);
        EXPECT_EQ(static_cast<int32_t>(counts.size()), c.highest - c.lowest + 1);
    }
}

TEST(RandomSourceTest, IntegerRangeEdgeCases) {
    RandomSource source(11);
    for (int i = 0; i < 100; ++i) {
        // Equal ends leave nothing between them, and the shared value is returned.
        EXPECT_EQ(source.Range(3, 3), 3);
        EXPECT_EQ(source.Range(-1, 0), -1);
        // This span is 4294967295, too large for int32_t, so the width has to be computed in a
        // wider or unsigned type.
        const int32_t any = source.Range(std::numeric_limits<int32_t>::min(),
                                         std::numeric_limits<int32_t>::max());
        EXPECT_LT(any, std::numeric_limits<int32_t>::max());
        const int32_t reversed = source.Range(std::numeric_limits<int32_t>::max(),
                                              std::numeric_limits<int32_t>::min());
        EXPECT_GT(reversed, std::numeric_limits<int32_t>::min());
    }
}

TEST(RandomSourceTest, IntegerRangeIsRoughlyUniform) {
    RandomSource source(8);
    std::vector<int> counts(6, 0);
    const int draws = 60000;
    for (int i = 0; i < draws; ++i) ++counts[source.Range(0, 6)];
    // Each value is expected 10000 times with a standard deviation of about 91, so 500 leaves wide
    // room for chance but not for a visible bias.
    for (int count : counts) EXPECT_NEAR(count, draws / 6, 500);
}

TEST(RandomSourceTest, FloatRangeStaysWithinBothEnds) {
    struct Case {
        float min;
        float max;
    };
    // {10, 2} is reversed and {2, 2} has no width, so lo and hi are sorted out below and the last
    // case must return 2 on each draw.
    const std::vector<Case> cases = {{0, 1}, {-5, 5}, {0.1f, 0.7f}, {10, 2}, {-3.3f, 1e6f}, {2, 2}};
    RandomSource source(21);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Range(" << c.min << ", " << c.max << ")");
        const float lo = std::min(c.min, c.max);
        const float hi = std::max(c.min, c.max);
        // The extremes start at the opposite ends, so the first value drawn replaces both unless
        // it lies exactly on one.
        float smallest = hi;
        float largest = lo;
        for (int i = 0; i < 5000; ++i) {
            const float value = source.Range(c.min, c.max);
            ASSERT_GE(value, lo);
            ASSERT_LE(value, hi);
            smallest = std::min(smallest, value);
            largest = std::max(largest, value);
        }
        // Spread over (nearly) the whole interval.
        EXPECT_LE(smallest, lo + (hi - lo) * 0.01f);
        EXPECT_GE(largest, hi - (hi - lo) * 0.01f);
    }
}

TEST(RandomSourceTest, FloatMappingsReachBothEnds) {
    EXPECT_EQ(RandomSource::UnitFromBits(0u), 0.0f);
    // The low eight bits make no difference at either end: 0xFF still gives 0 and 0xFFFFFF00
    // already gives 1, while 0x100 and 0xFFFFFEFF fall strictly between.
    EXPECT_EQ(RandomSource::UnitFromBits(0xFFu), 0.0f);
    EXPECT_EQ(RandomSource::UnitFromBits(0xFFFFFFFFu), 1.0f);
    EXPECT_EQ(RandomSource::UnitFromBits(0xFFFFFF00u), 1.0f);
    EXPECT_LT(RandomSource::UnitFromBits(0xFFFFFEFFu), 1.0f);
    EXPECT_GT(RandomSource::UnitFromBits(0x100u), 0.0f);
    EXPECT_LT(RandomSource::UnitFromBits(0x7FFFFFFFu), RandomSource::UnitFromBits(0x80000000u));

    struct Case {
        float min;
        float max;
    };
    const std::vector<Case> cases = {{0, 1}, {0.1f, 0.7f}, {-3.3f, 1e6f}, {10, 2}, {-1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        // Both ends must be hit exactly, although min + (max - min) can round to a neighbour of
        // max in float arithmetic. For the reversed {10, 2}, 0 maps to 10 and 1 maps to 2.
        EXPECT_EQ(RandomSource::MapToRange(0.0f, c.min, c.max), c.min);
        EXPECT_EQ(RandomSource::MapToRange(1.0f, c.min, c.max), c.max);
        // The largest unit below 1 must not spill past the end through rounding.
        const float nearlyOne = RandomSource::UnitFromBits(0xFFFFFEFFu);
        const float nearEnd = RandomSource::MapToRange(nearlyOne, c.min, c.max);
        EXPECT_LE(nearEnd, std::max(c.min, c.max));
        EXPECT_GE(nearEnd, std::min(c.min, c.max));
    }
}

TEST(RandomSourceTest, ValueFollowsItsDocumentedMapping) {
    RandomSource a(77);
    RandomSource b(77);
    float sum = 0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        const float value = a.Value();
        // Both sources start from the same seed and stay in step for 20000 values, which shows
        // that Value uses exactly one NextUInt per call.
        ASSERT_EQ(value, RandomSource::UnitFromBits(b.NextUInt()));
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
        sum += value;
    }
    // The mean of this many uniform values has a standard deviation of about 0.002, so 0.01 is
    // nearly five times that.
    EXPECT_NEAR(sum / draws, 0.5f, 0.01f);
}

TEST(RandomSourceTest, ChanceHonoursProbability) {
    RandomSource source(13);
    const int draws = 20000;
    int hits = 0;
    for (int i = 0; i < draws; ++i) {
        // A unit value can be exactly 0 and exactly 1, so comparing one with the probability by a
        // lone < would fail for 1 and a lone <= would fail for 0.
        EXPECT_FALSE(source.Chance(0.0f));
        EXPECT_TRUE(source.Chance(1.0f));
        if (source.Chance(0.25f)) ++hits;
    }
    EXPECT_NEAR(static_cast<double>(hits) / draws, 0.25, 0.015);
}

// Even the certain outcomes must use a draw, so that changing a probability does not shift the
// random values that follow it.
TEST(RandomSourceTest, ChanceUsesOneDrawWhateverTheProbability) {
    RandomSource a(31);
    RandomSource b(31);
    a.Chance(0.0f);
    b.Chance(1.0f);
    EXPECT_EQ(Draw(a, 5), Draw(b, 5));
}

TEST(RandomSourceTest, PointsInsideCircleAndSphere) {
    RandomSource source(17);
    const int draws = 4000;
    int circleQuadrants[4] = {};
    Vector3 sphereSum{0, 0, 0};
    Vector3 surfaceSum{0, 0, 0};
    float farthestInCircle = 0;
    for (int i = 0; i < draws; ++i) {
        const Vector2 p = source.InsideUnitCircle();
        ASSERT_LE(glm::dot(p, p), 1.0f);
        // About 2% of a unit disc's area lies beyond radius 0.99, so some 80 of the 4000 points
        // should fall there; points bunched near the centre would fail the check below.
        farthestInCircle = std::max(farthestInCircle, glm::length(p));
        // The index adds 1 for x >= 0 and 2 for y >= 0, so a point at (-0.5, 0.5) is counted in
        // slot 2.
        ++circleQuadrants[(p.x >= 0 ? 1 : 0) + (p.y >= 0 ? 2 : 0)];

        const Vector3 inside = source.InsideUnitSphere();
        ASSERT_LE(glm::dot(inside, inside), 1.0f);
        sphereSum += inside;

        const Vector3 surface = source.OnUnitSphere();
        ASSERT_NEAR(glm::length(surface), 1.0f, 1e-5f);
        surfaceSum += surface;
    }
    for (int count : circleQuadrants) EXPECT_NEAR(count, draws / 4, 200);
    EXPECT_GT(farthestInCircle, 0.99f);
    // Points spread evenly in direction cancel out, so the average vector stays near zero; for the
    // surface points its typical length is about 0.016.
    EXPECT_LT(glm::length(sphereSum / static_cast<float>(draws)), 0.05f);
    EXPECT_LT(glm::length(surfaceSum / static_cast<float>(draws)), 0.05f);
}

}  // namespace
}  // namespace engine
