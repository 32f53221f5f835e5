#include "engine/physics/ShapeOverlap.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {

// Used on squared lengths as well as on direction components, so a segment shorter than about 3e-5
// is treated as a point.
constexpr float kEpsilon = 1e-9f;

float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

// Minimum over t in [0, 1] of the squared distance from p + t d to the box
// [-h, h]. The function is convex and quadratic between the parameters where
// the moving point crosses a face plane, so the minimum of each piece is exact.
float SegmentBoxDistanceSquaredImpl(glm::vec3 p, glm::vec3 d, glm::vec3 h) {
  // Room for both ends plus at most two face crossings on each of three axes.
  std::array<float, 8> cuts{};
  int cutCount = 0;
  cuts[cutCount++] = 0.0f;
  cuts[cutCount++] = 1.0f;
  for (int i = 0; i < 3; ++i) {
    // A segment running parallel to these faces crosses neither, and the division below would be
    // by almost zero.
    if (std::fabs(d[i]) <= kEpsilon) continue;
    for (float face : {-h[i], h[i]}) {
      const float t = (face - p[i]) / d[i];
      if (t > 0.0f && t < 1.0f) cuts[cutCount++] = t;
    }
  }
  std::sort(cuts.begin(), cuts.begin() + cutCount);
  float best = INFINITY;
  for (int k = 0; k + 1 < cutCount; ++k) {
    const float t0 = cuts[k];
    const float t1 = cuts[k + 1];
    // No face is crossed inside a piece, so its midpoint tells which side of each slab the whole
    // piece is on.
    const float mid = 0.5f * (t0 + t1);
    // On this piece each axis is either inside its slab or past a fixed face.
    float qa = 0.0f;
    float qb = 0.0f;
    float qc = 0.0f;
    for (int i = 0; i < 3; ++i) {
      const float x = p[i] + mid * d[i];
      float face = 0.0f;
      if (x > h[i]) {
        face = h[i];
      } else if (x < -h[i]) {
        face = -h[i];
      } else {
        continue;
      }
      // Adds (offset + t * d)² for this axis to the quadratic qa t² + qb t + qc. Axes inside their
      // slab add nothing.
      const float offset = p[i] - face;
      qa += d[i] * d[i];
      qb += 2.0f * d[i] * offset;
      qc += offset * offset;
    }
    float t = t0;
    // The vertex of the parabola, held within the piece. For p = (-3, 2, 0), d = (6, 0, 0) and h =
    // (1, 1, 1) the first piece ends at 1/3 and has qa = 36, qb = -24, qc = 5, giving t = 1/3 and
    // a squared distance of 1. When qa is about 0 the distance hardly changes, so the start will
    // do.
    if (qa > kEpsilon) t = std::clamp(-qb / (2.0f * qa), t0, t1);
    best = std::min(best, std::max(0.0f, (qa * t + qb) * t + qc));
    if (best <= 0.0f) return 0.0f;
  }
  return best;
}

// Sums the squared excess past each face and is 0 anywhere inside. For h = (1, 1, 1) the point (4,
// -5, 0) gives 9 + 16 = 25.
float PointBoxDistanceSquared(glm::vec3 p, glm::vec3 h) {
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float excess = std::fabs(p[i]) - h[i];
    if (excess > 0.0f) sum += excess * excess;
  }
  return sum;
}

bool RoundRound(const WorldShape& first, const WorldShape& second) {
  const float reach = first.radius + second.radius;
  return SegmentSegmentDistanceSquared(first.a, first.b, second.a, second.b) <= reach * reach;
}

bool RoundBox(const WorldShape& round, const WorldShape& box) {
  const glm::mat3 toLocal = glm::transpose(box.axes);
  const glm::vec3 a = toLocal * (round.a - box.center);
  const glm::vec3 b = toLocal * (round.b - box.center);
  // A sphere has equal ends, so the cheaper point test is enough for it.
  const float distance = a == b ? PointBoxDistanceSquared(a, box.halfExtents)
                                : SegmentBoxDistanceSquared(a, b, box.halfExtents);
  return distance <= round.radius * round.radius;
}

// Separating axis test of two oriented boxes (the 15 axes).
bool BoxBox(const WorldShape& first, const WorldShape& second) {
  const glm::vec3 ea = first.halfExtents;
  const glm::vec3 eb = second.halfExtents;
  float r[3][3];
  float absR[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // The second box's axes expressed in the first box's frame. The tests below need only these
      // dot products and t, no further world vectors.
      r[i][j] = glm::dot(first.axes[i], second.axes[j]);
      absR[i][j] = std::fabs(r[i][j]) + 1e-6f;  // parallel edges make cross axes degenerate
    }
  }
  const glm::vec3 d = second.center - first.center;
  const glm::vec3 t(glm::dot(d, first.axes[0]), glm::dot(d, first.axes[1]), glm::dot(d, first.axes[2]));
  for (int i = 0; i < 3; ++i) {
    const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
    // The boxes are apart along this axis if their centers are further apart than both half-widths
    // together. Aligned boxes with half extents of 1 and centers 2.5 apart fail here, as 2.5 > 1 +
    // 1.
    if (std::fabs(t[i]) > ea[i] + rb) return false;
  }
  // The same test on the second box's face normals, with t projected onto them through r.
  for (int j = 0; j < 3; ++j) {
    const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
    const float proj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(proj) > ra + eb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    // The axis is the cross product of edge i and edge j, so only the other two axes of each box
    // add to its width. It is not normalized, which is fine because both sides of the comparison
    // scale with its length.
    const int i1 = (i + 1) % 3;
    const int i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3;
      const int j2 = (j + 2) % 3;
      const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
      const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
      const float proj = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::fabs(proj) > ra + rb) return false;
    }
  }
  return true;
}

}  // namespace

// A sphere is a capsule whose ends coincide, which lets the round tests handle both without a
// separate case.
WorldShape WorldShape::Sphere(glm::vec3 center, float radius) {
  WorldShape shape;
  shape.kind = Kind::Round;
  shape.center = center;
  shape.a = center;
  shape.b = center;
  shape.radius = radius;
  return shape;
}

WorldShape WorldShape::Capsule(glm::vec3 a, glm::vec3 b, float radius) {
  WorldShape shape;
  shape.kind = Kind::Round;
  shape.center = 0.5f * (a + b);
  shape.a = a;
  shape.b = b;
  shape.radius = radius;
  return shape;
}

WorldShape WorldShape::Box(glm::vec3 center, const glm::mat3& axes, glm::vec3 halfExtents) {
  WorldShape shape;
  shape.kind = Kind::Box;
  shape.center = center;
  shape.axes = axes;
  shape.halfExtents = halfExtents;
  return shape;
}

Aabb WorldShape::Bounds() const {
  if (kind == Kind::Round) {
    const glm::vec3 r(radius);
    return {glm::min(a, b) - r, glm::max(a, b) + r};
  }
  // Each axis reaches furthest with its sign chosen per coordinate, hence the absolute values. A
  // box with half extents of 1 turned 45 degrees about y reaches 0.707 + 0.707 = 1.414 in x.
  const glm::vec3 reach = glm::abs(axes[0]) * halfExtents.x + glm::abs(axes[1]) * halfExtents.y +
                          glm::abs(axes[2]) * halfExtents.z;
  return {center - reach, center + reach};
}

bool ShapesOverlap(const WorldShape& first, const WorldShape& second) {
  using Kind = WorldShape::Kind;
  if (first.kind == Kind::Round && second.kind == Kind::Round) return RoundRound(first, second);
  if (first.kind == Kind::Round) return RoundBox(first, second);
  // Overlap is symmetric, so the arguments are swapped to put the round shape first as RoundBox
  // expects.
  if (second.kind == Kind::Round) return RoundBox(second, first);
  return BoxBox(first, second);
}

// Here s runs along the first segment and t along the second, both in 0 to 1. Segments without
// length are handled first, because the general case divides by a and e.
float SegmentSegmentDistanceSquared(glm::vec3 p0, glm::vec3 p1, glm::vec3 q0, glm::vec3 q1) {
  // Closest points of two segments, after Ericson's Real-Time Collision Detection.
  const glm::vec3 d1 = p1 - p0;
  const glm::vec3 d2 = q1 - q0;
  const glm::vec3 r = p0 - q0;
  const float a = glm::dot(d1, d1);
  const float e = glm::dot(d2, d2);
  const float f = glm::dot(d2, r);
  float s = 0.0f;
  float t = 0.0f;
  if (a <= kEpsilon && e <= kEpsilon) {
    const glm::vec3 diff = p0 - q0;
    return glm::dot(diff, diff);
  }
  if (a <= kEpsilon) {
    t = Clamp01(f / e);
  } else {
    const float c = glm::dot(d1, r);
    if (e <= kEpsilon) {
      s = Clamp01(-c / a);
    } else {
      const float b = glm::dot(d1, d2);
      const float denom = a * e - b * b;
      // Parallel segments have a denominator near 0, and any s will do as a start. For
      // (0,0,0)-(4,0,0) and (1,1,0)-(3,1,0), s = 0 gives t = -0.5; clamping t to 0 then moves s to
      // 0.25, and the squared distance is 1.
      s = denom > kEpsilon ? Clamp01((b * f - c * e) / denom) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0.0f) {
        t = 0.0f;
        // Once t is clamped the earlier s is no longer the closest, so it is solved again for that
        // end of the second segment.
        s = Clamp01(-c / a);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = Clamp01((b - c) / a);
      }
    }
  }
  const glm::vec3 diff = (p0 + d1 * s) - (q0 + d2 * t);
  return glm::dot(diff, diff);
}

namespace {

// Distance from a sphere at `p` to the shape's surface; 0 or less when they meet.
float SphereGap(const WorldShape& shape, glm::vec3 p, float radius) {
  // The sphere is passed as a segment with equal ends.
  if (shape.kind == WorldShape::Kind::Round) {
    return std::sqrt(SegmentSegmentDistanceSquared(p, p, shape.a, shape.b)) - (radius + shape.radius);
  }
  const glm::vec3 local = glm::transpose(shape.axes) * (p - shape.center);
  return std::sqrt(PointBoxDistanceSquared(local, shape.halfExtents)) - radius;
}

// How close the path from..to comes to the shape's surface, exactly (the
// closest approach in closed form rather than searched for).
float PathGap(const WorldShape& shape, glm::vec3 from, glm::vec3 to, float radius) {
  if (shape.kind == WorldShape::Kind::Round) {
    return std::sqrt(SegmentSegmentDistanceSquared(from, to, shape.a, shape.b)) - (radius + shape.radius);
  }
  const glm::mat3 toLocal = glm::transpose(shape.axes);
  const glm::vec3 p0 = toLocal * (from - shape.center);
  const glm::vec3 p1 = toLocal * (to - shape.center);
  return std::sqrt(SegmentBoxDistanceSquaredImpl(p0, p1 - p0, shape.halfExtents)) - radius;
}

// Most sweeps handed to the search pass clear of the shape. A path whose
// closest approach stays this far outside the search's own tolerance is a
// miss whatever the search would find (every point it samples is at least
// that far away), so it is told apart without searching. The margin dwarfs
// the rounding of either computation.
constexpr float kSurelyClear = 1e-3f;

}  // namespace

float SphereSweepEntry(const WorldShape& shape, glm::vec3 from, glm::vec3 to, float radius) {
  if (PathGap(shape, from, to, radius) > kSurelyClear) return -1.0f;
  const glm::vec3 way = to - from;
  auto gap = [&](float t) { return SphereGap(shape, from + t * way, radius); };
  if (gap(0.0f) <= 0.0f) return 0.0f;
  // The gap is a convex function of t (distance to a convex set along a
  // line): its minimum first, then the first crossing before it.
  float lo = 0.0f;
  float hi = 1.0f;
  for (int i = 0; i < 40 && hi - lo > 1e-6f; ++i) {
    const float m1 = lo + (hi - lo) / 3.0f;
    const float m2 = hi - (hi - lo) / 3.0f;
    if (gap(m1) <= gap(m2)) {
      hi = m2;
    } else {
      lo = m1;
    }
  }
  float nearest = 0.5f * (lo + hi);
  if (gap(1.0f) < gap(nearest)) nearest = 1.0f;
  // A grazing touch within the search's own precision still counts.
  if (gap(nearest) > 1e-5f) return -1.0f;
  float outside = 0.0f;
  float inside = nearest;
  for (int i = 0; i < 32 && inside - outside > 1e-6f; ++i) {
    const float mid = 0.5f * (outside + inside);
    if (gap(mid) <= 0.0f) {
      inside = mid;
    } else {
      outside = mid;
    }
  }
  return inside;
}

bool SphereSweepTouches(const WorldShape& shape, glm::vec3 from, glm::vec3 to, float radius) {
  const float closest = PathGap(shape, from, to, radius);
  if (closest > kSurelyClear) return false;
  // As deep in as this, the search's nearest point is inside too.
  if (closest < -kSurelyClear) return true;
  return SphereSweepEntry(shape, from, to, radius) >= 0.0f;
}

// Both points must be in the box's own frame, with the box centered at the origin.
float SegmentBoxDistanceSquared(glm::vec3 p0, glm::vec3 p1, glm::vec3 halfExtents) {
  return SegmentBoxDistanceSquaredImpl(p0, p1 - p0, halfExtents);
}

}  // namespace engine
