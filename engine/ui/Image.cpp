/*
 * Turns an image's rectangle into coloured, optionally textured geometry for the mesh builder.
 * Populate settles the drawn rectangle first, shrinking it when the aspect ratio is kept, and then
 * emits a full quad, a quad cut along one axis, or a fan of triangles around the centre. All three
 * go through the same vertex helper, so position, uv and colour stay consistent between them.
 */
#include "engine/ui/Image.h"

#include "engine/ui/UiMeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace engine {

namespace {

struct Corner {
  float along;  // degrees from the start edge, in the fill's direction
  glm::vec2 point;
};

// Where a ray from the centre at `degrees` leaves the rectangle.
glm::vec2 EdgePoint(const Rect& rect, float degrees) {
  const glm::vec2 half = rect.Size() * 0.5f;
  const glm::vec2 direction(std::cos(degrees * kDeg2Rad), std::sin(degrees * kDeg2Rad));
  // The ray meets the nearer of the vertical and horizontal edges, hence the smaller t. An axis
  // the ray hardly moves along is skipped, which avoids dividing by almost zero.
  float t = std::numeric_limits<float>::max();
  if (std::abs(direction.x) > 1e-6f) t = std::min(t, half.x / std::abs(direction.x));
  if (std::abs(direction.y) > 1e-6f) t = std::min(t, half.y / std::abs(direction.y));
  return rect.Center() + direction * t;
}

}  // namespace

void Image::SetNativeSize() {
  if (sprite.texture == nullptr) return;
  if (RectTransform* rect = GetRectTransform()) rect->SetSize(sprite.PixelSize());
}

void Image::Populate(UiMeshBuilder& mesh, const UiFrame& frame) {
  const glm::vec4 colour = DrawColor();
  if (colour.a <= 0.0f) return;
  Rect rect = frame.rect;
  if (rect.IsEmpty()) return;
  Rect uv = sprite.texture != nullptr ? sprite.uv : Rect{{0.0f, 0.0f}, {1.0f, 1.0f}};

  if (preserveAspect && sprite.texture != nullptr) {
    const glm::vec2 native = sprite.PixelSize();
    if (native.x > 0.0f && native.y > 0.0f) {
      const float spriteAspect = native.x / native.y;
      const glm::vec2 size = rect.Size();
      glm::vec2 fitted = size;
      // A rectangle wider than the sprite keeps its height, otherwise its width: a square sprite
      // in 200x100 is drawn 100x100.
      if (size.x / size.y > spriteAspect) {
        fitted.x = size.y * spriteAspect;
      } else {
        fitted.y = size.x / spriteAspect;
      }
      rect = Rect{rect.Center() - fitted * 0.5f, rect.Center() + fitted * 0.5f};
    }
  }

  const Texture* texture = sprite.texture;
  auto vertex = [&](glm::vec2 local) {
    // The uv comes from the position within the whole drawn rectangle, so a partial fill reveals
    // part of the sprite instead of squeezing all of it in.
    const glm::vec2 t = (local - rect.min) / rect.Size();
    UiVertex v;
    v.position = frame.ToScreen(local);
    v.uv = uv.min + t * uv.Size();
    v.colour = colour;
    return v;
  };
  auto quad = [&](const Rect& part) {
    mesh.AddQuad(texture, false, vertex(part.min), vertex({part.max.x, part.min.y}), vertex(part.max),
                 vertex({part.min.x, part.max.y}));
  };

  if (type == ImageType::Simple) {
    quad(rect);
    return;
  }
  const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
  if (amount <= 0.0f) return;

  if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
    const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
    Rect part = rect;
    const float length = rect.Size()[axis] * amount;
    // Origin 0 keeps the min edge fixed, and any other value the max edge. At amount 0.25 a 200
    // wide bar draws its first or last 50 units.
    if (fillOrigin == 0) {
      part.max[axis] = rect.min[axis] + length;
    } else {
      part.min[axis] = rect.max[axis] - length;
    }
    quad(part);
    return;
  }

  // Radial: a fan from the centre, through every corner the sweep passes.
  static constexpr float kStartAngles[4] = {-90.0f, 0.0f, 90.0f, 180.0f};
  const float start = kStartAngles[fillOrigin % 4];
  const float direction = fillClockwise ? -1.0f : 1.0f;
  const float sweep = amount * 360.0f;
  const glm::vec2 centre = rect.Center();
  std::vector<Corner> points;
  points.push_back({0.0f, EdgePoint(rect, start)});
  const glm::vec2 corners[4] = {rect.min, {rect.max.x, rect.min.y}, rect.max, {rect.min.x, rect.max.y}};
  for (const glm::vec2& corner : corners) {
    const glm::vec2 d = corner - centre;
    const float angle = std::atan2(d.y, d.x) * kRad2Deg;
    // Adding 720 keeps the fmod argument positive for either direction. Clockwise from the bottom
    // (-90), the bottom-left corner of a square at -135 gives 45 + 720, so 45 degrees along.
    const float along = std::fmod((angle - start) * direction + 720.0f, 360.0f);
    // Corners beyond the sweep are left out. A quarter fill of that square sweeps 90 degrees and
    // passes only the corner at 45, giving two triangles.
    if (along > 0.0f && along < sweep) points.push_back({along, corner});
  }
  // The corners were gathered in a fixed order, but the fan needs them in sweep order. The start
  // point is already first and stays out of the sort.
  std::sort(points.begin() + 1, points.end(), [](const Corner& a, const Corner& b) { return a.along < b.along; });
  points.push_back({sweep, EdgePoint(rect, start + direction * sweep)});
  const UiVertex middle = vertex(centre);
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    // Counter-clockwise triangles whichever way the fill runs.
    const UiVertex a = vertex(points[i].point);
    const UiVertex b = vertex(points[i + 1].point);
    if (fillClockwise) {
      mesh.AddTriangle(texture, false, middle, b, a);
    } else {
      mesh.AddTriangle(texture, false, middle, a, b);
    }
  }
}

}  // namespace engine
