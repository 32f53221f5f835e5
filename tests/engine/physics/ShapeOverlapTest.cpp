/*
 * Checks the engine's overlap, distance and sweep functions against geometry that can be worked
 * out by hand. The helpers build world-space shapes from literals, a table of pairs goes through
 * one parameterised test in both argument orders, and two further tests call the segment distance
 * functions underneath with known squared distances. The last test compares two sweep functions
 * with each other over a range of near misses and shallow hits, so it pins their agreement even
 * where the exact answer is left open.
 */
#include "engine/physics/ShapeOverlap.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <string>

namespace {

using engine::WorldShape;

WorldShape Ball(glm::vec3 c, float r) { return WorldShape::Sphere(c, r); }
WorldShape Pill(glm::vec3 a, glm::vec3 b, float r) { return WorldShape::Capsule(a, b, r); }
// The half extents run from centre to face, and the yaw turns the crate about the y axis. A crate
// with half extents of 1 yawed by 45 degrees therefore reaches sqrt(2), about 1.414, along x
// instead of 1, which the turned cases below rely on.
WorldShape Crate(glm::vec3 c, glm::vec3 half, float yawDegrees = 0.0f) {
  const glm::mat3 axes = glm::mat3_cast(glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)));
  return WorldShape::Box(c, axes, half);
}

struct OverlapCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  WorldShape first;
  WorldShape second;
  bool overlap;
};

class ShapeOverlapTest : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(ShapeOverlapTest, AgreesWithTheGeometryBothWaysRound) {
  const OverlapCase& c = GetParam();
  EXPECT_EQ(engine::ShapesOverlap(c.first, c.second), c.overlap);
  EXPECT_EQ(engine::ShapesOverlap(c.second, c.first), c.overlap);
  // The check runs one way only, because bounds may meet where the shapes do not. In
  // SphereOffBoxCorner the bounds overlap, yet the corner is sqrt(0.72), about 0.849, from the
  // centre of a sphere of radius 0.8.
  if (c.overlap) {
    EXPECT_TRUE(c.first.Bounds().Overlaps(c.second.Bounds())) << "bounds enclose the shapes";
  }
}

const glm::vec3 kUp(0, 1, 0);

INSTANTIATE_TEST_SUITE_P(
    Pairs, ShapeOverlapTest,
    ::testing::Values(
        OverlapCase{"SpheresTouching", Ball({0, 0, 0}, 1), Ball({2, 0, 0}, 1), true},
        OverlapCase{"SpheresApart", Ball({0, 0, 0}, 1), Ball({2.01f, 0, 0}, 1), false},
        OverlapCase{"SphereBesideCapsuleCore", Ball({1.2f, 1.5f, 0}, 0.5f), Pill({0, 0, 0}, {0, 3, 0}, 0.75f), true},
        OverlapCase{"SphereBeyondCapsuleCap", Ball({0, 4.3f, 0}, 0.5f), Pill({0, 0, 0}, {0, 3, 0}, 0.75f), false},
        OverlapCase{"CrossedCapsules", Pill({-2, 0, 0}, {2, 0, 0}, 0.3f), Pill({0, -2, 0.5f}, {0, 2, 0.5f}, 0.3f), true},
        OverlapCase{"SkewCapsulesApart", Pill({-2, 0, 0}, {2, 0, 0}, 0.2f), Pill({0, -2, 0.5f}, {0, 2, 0.5f}, 0.2f), false},
        OverlapCase{"ParallelCapsules", Pill({0, 0, 0}, {0, 2, 0}, 0.3f), Pill({0.59f, 1, 0}, {0.59f, 3, 0}, 0.3f), true},
        OverlapCase{"SphereNearBoxFace", Ball({1.9f, 0, 0}, 1), Crate({0, 0, 0}, {1, 1, 1}), true},
        OverlapCase{"SphereOffBoxCorner", Ball({1.6f, 1.6f, 0}, 0.8f), Crate({0, 0, 0}, {1, 1, 1}), false},
        OverlapCase{"SphereInsideBox", Ball({0.2f, 0, 0}, 0.1f), Crate({0, 0, 0}, {1, 1, 1}), true},
        OverlapCase{"SphereOnTurnedBoxCorner", Ball({1.5f, 0, 0}, 0.1f), Crate({0, 0, 0}, {1, 1, 1}, 45), true},
        OverlapCase{"CapsuleThroughBox", Pill({-5, 0.5f, 0}, {5, 0.5f, 0}, 0.1f), Crate({0, 0, 0}, {1, 1, 1}), true},
        OverlapCase{"CapsulePassingOverBox", Pill({-5, 1.5f, 0}, {5, 1.5f, 0}, 0.4f), Crate({0, 0, 0}, {1, 1, 1}), false},
        OverlapCase{"CapsuleAcrossBoxEdge", Pill({-3, 4, 0}, {3, -2, 0}, 0.3f), Crate({2, 0, 0}, {1, 1, 1}), true},
        OverlapCase{"CapsuleMissingBoxEdge", Pill({0, 3.5f, 0}, {3.5f, 0, 0}, 0.3f), Crate({0, 0, 0}, {1, 1, 1}), false},
        OverlapCase{"BoxesFaceToFace", Crate({0, 0, 0}, {1, 1, 1}), Crate({2, 0, 0}, {1, 1, 1}), true},
        OverlapCase{"BoxesApart", Crate({0, 0, 0}, {1, 1, 1}), Crate({2.1f, 0, 0}, {1, 1, 1}), false},
        OverlapCase{"TurnedBoxCornerIn", Crate({0, 0, 0}, {1, 1, 1}), Crate({2.3f, 0, 0}, {1, 1, 1}, 45), true},
        OverlapCase{"TurnedBoxCornerOut", Crate({0, 0, 0}, {1, 1, 1}), Crate({2.5f, 0, 0}, {1, 1, 1}, 45), false},
        OverlapCase{"TurnedBoxesEdgeGap",
                    Crate({0, 0, 0}, {1, 1, 1}, 45), Crate({2.9f, 0, 0}, {1, 1, 1}, 45), false}),
    [](const auto& info) { return std::string(info.param.name); });

// The box is centred on the origin and given by its half extents, and results are squared. From
// (3, 3, 0) the corner edge is 2 away on two axes, giving 8. The slanted path comes nearest at its
// midpoint (1.5, 1.5, 0), so checking only its ends would miss the 0.5.
TEST(SegmentBoxDistanceTest, IsExactAlongEveryKindOfPath) {
  const glm::vec3 unit(1, 1, 1);
  EXPECT_FLOAT_EQ(engine::SegmentBoxDistanceSquared({3, 0, 0}, {3, 0, 5}, unit), 4.0f) << "parallel to a face";
  EXPECT_FLOAT_EQ(engine::SegmentBoxDistanceSquared({3, 3, 0}, {4, 4, 0}, unit), 8.0f) << "nearest at an end";
  EXPECT_NEAR(engine::SegmentBoxDistanceSquared({0, 3, 0}, {3, 0, 0}, unit), 0.5f, 1e-6f)
      << "passing the (1, 1) edge at distance sqrt(0.5)";
  EXPECT_FLOAT_EQ(engine::SegmentBoxDistanceSquared({-5, 0, 0}, {5, 0, 0}, unit), 0.0f) << "straight through";
  EXPECT_FLOAT_EQ(engine::SegmentBoxDistanceSquared({0.5f, 0, 0}, {0.5f, 0, 0}, unit), 0.0f) << "a point inside";
}

// Parallel segments have no single closest pair, and a zero-length segment has no direction to
// divide by. The cases cover a shared stretch one unit apart, two points 3-4-5 apart, a point
// facing the middle of a segment, and a gap of 2 along one line.
TEST(SegmentSegmentDistanceTest, HandlesParallelAndDegenerateSegments) {
  EXPECT_FLOAT_EQ(engine::SegmentSegmentDistanceSquared({0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {3, 1, 0}), 1.0f);
  EXPECT_FLOAT_EQ(engine::SegmentSegmentDistanceSquared({0, 0, 0}, {0, 0, 0}, {3, 4, 0}, {3, 4, 0}), 25.0f);
  EXPECT_FLOAT_EQ(engine::SegmentSegmentDistanceSquared({0, 0, 0}, {0, 0, 0}, {-1, 2, 0}, {1, 2, 0}), 4.0f);
  EXPECT_FLOAT_EQ(engine::SegmentSegmentDistanceSquared({0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {5, 0, 0}), 4.0f)
      << "collinear, end to end";
}

// A sphere of radius 0.1 swept along z past each shape, its path this far
// clear of the shape's side (negative: into it). The quick answer must agree
// with the search's, including within the search's own grazing tolerance.
TEST(SphereSweepTouchesTest, AgreesWithTheSearchFromDeepInToClearlyPast) {
  struct Target {
    const char* name;
    WorldShape shape;
    float sideX;  // where the path's centre line grazes it
  };
  // Each sideX is the shape's half width at height 1 plus the sweeping radius of 0.1, for example
  // 0.3 + 0.1 for the capsule.
  const Target targets[] = {
      {"ball", Ball({0, 1, 0}, 0.5f), 0.6f},
      {"upright capsule", Pill({0, 0, 0}, {0, 2, 0}, 0.3f), 0.4f},
      {"crate", Crate({0, 1, 0}, {1, 1, 1}), 1.1f},
      {"crate turned on its edge", Crate({0, 1, 0}, {1, 1, 1}, 45), std::sqrt(2.0f) + 0.1f},
  };
  const float clearances[] = {-0.3f, -2e-3f, -1e-4f, 0.0f, 5e-6f, 1e-4f, 5e-4f, 2e-3f, 0.3f};
  for (const Target& t : targets) {
    for (float clearance : clearances) {
      const glm::vec3 from(t.sideX + clearance, 1.0f, -3.0f);
      // The short path ends with the sphere's front at z = -1.9, while the deepest target, the
      // turned crate, begins at about -1.414, so it must miss whatever the clearance.
      for (const glm::vec3& to : {glm::vec3(from.x, 1.0f, 3.0f), glm::vec3(from.x, 1.0f, -2.0f)}) {
        const bool reaches = to.z > 0.0f;
        const float entry = engine::SphereSweepEntry(t.shape, from, to, 0.1f);
        const bool touches = engine::SphereSweepTouches(t.shape, from, to, 0.1f);
        const std::string where = std::string(t.name) + ", clearance " + std::to_string(clearance) +
                                  (reaches ? ", passing it" : ", stopping short");
        // A negative entry means the search found no touch.
        EXPECT_EQ(touches, entry >= 0.0f) << where;
        // Clearances above zero but below 2e-3 get no fixed answer, since the tolerance may decide
        // them. There only the agreement above is required.
        if (!reaches || clearance >= 2e-3f) {
          EXPECT_FALSE(touches) << where;
        } else if (clearance <= 0.0f) {
          EXPECT_TRUE(touches) << where;
        }
      }
    }
  }
  // Starting inside touches at once.
  EXPECT_TRUE(engine::SphereSweepTouches(Ball({0, 0, 0}, 1), {0.5f, 0, 0}, {5, 0, 0}, 0.1f));
  EXPECT_FLOAT_EQ(engine::SphereSweepEntry(Ball({0, 0, 0}, 1), {0.5f, 0, 0}, {5, 0, 0}, 0.1f), 0.0f);
}

}  // namespace
