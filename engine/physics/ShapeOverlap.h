#pragma once

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

namespace engine {

// Axis-aligned box in world space.
struct Aabb {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};

  bool Overlaps(const Aabb& other) const {
    return min.x <= other.max.x && max.x >= other.min.x && min.y <= other.max.y && max.y >= other.min.y &&
           min.z <= other.max.z && max.z >= other.min.z;
  }
};

// A collider's shape placed in the world, in the two forms our overlap tests
// know: an oriented box, or a "round" shape (every point within `radius` of the
// segment a..b; a sphere is the segment of length zero, a capsule the rest).
struct WorldShape {
  enum class Kind { Box, Round };

  // Round shapes' data first: most colliders are round, and moving one
  // touches only these.
  Kind kind = Kind::Round;
  float radius = 0.0f;          // round
  glm::vec3 center{0.0f};
  glm::vec3 a{0.0f};            // round: segment ends
  glm::vec3 b{0.0f};
  glm::mat3 axes{1.0f};         // box: its local axes as columns
  glm::vec3 halfExtents{0.0f};  // box

  static WorldShape Sphere(glm::vec3 center, float radius);
  static WorldShape Capsule(glm::vec3 a, glm::vec3 b, float radius);
  static WorldShape Box(glm::vec3 center, const glm::mat3& axes, glm::vec3 halfExtents);

  Aabb Bounds() const;
};

// True when the two shapes share at least one point (touching counts).
bool ShapesOverlap(const WorldShape& first, const WorldShape& second);

// How far along from..to a sphere of `radius` first touches the shape, as a
// fraction of the way (0 when it starts touching); negative when it never does.
float SphereSweepEntry(const WorldShape& shape, glm::vec3 from, glm::vec3 to, float radius);
// Whether that fraction is there (not negative), answered from the closest
// approach where it settles the matter, so mostly without the search.
bool SphereSweepTouches(const WorldShape& shape, glm::vec3 from, glm::vec3 to, float radius);

// Squared distance between segments p0..p1 and q0..q1.
float SegmentSegmentDistanceSquared(glm::vec3 p0, glm::vec3 p1, glm::vec3 q0, glm::vec3 q1);
// Squared distance from segment p0..p1 to a box centred at the origin with the
// given half extents (the segment in the box's own frame); 0 when they meet.
float SegmentBoxDistanceSquared(glm::vec3 p0, glm::vec3 p1, glm::vec3 halfExtents);

}  // namespace engine
