/*
 * Rectangle arithmetic that layout, drawing and hit tests build on. Nothing forces max to lie
 * above min, so Width and Height can be negative.
 */
#pragma once

#include "engine/math/MathTypes.h"

#include <algorithm>

namespace engine {

// An axis-aligned rectangle, y up.
struct Rect {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};

  static Rect FromMinSize(glm::vec2 min, glm::vec2 size) { return {min, min + size}; }
  glm::vec2 Size() const { return max - min; }
  glm::vec2 Center() const { return (min + max) * 0.5f; }
  float Width() const { return max.x - min.x; }
  float Height() const { return max.y - min.y; }
  // Edges included, so neighbouring cells both answer for a point on their border.
  bool Contains(glm::vec2 point) const {
    return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
  }
  // The negated test also counts a rectangle with NaN edges as empty.
  bool IsEmpty() const { return !(max.x > min.x && max.y > min.y); }
  Rect Intersect(const Rect& other) const {
    Rect out{glm::max(min, other.min), glm::min(max, other.max)};
    // Disjoint rectangles would give max below min; raising it leaves a zero size. Spans 0..10 and
    // 20..30 become 20..20.
    out.max = glm::max(out.max, out.min);
    return out;
  }
  // Strict comparisons: rectangles that only touch do not overlap.
  bool Overlaps(const Rect& other) const {
    return min.x < other.max.x && other.min.x < max.x && min.y < other.max.y && other.min.y < max.y;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine
