#pragma once

#include "engine/math/MathTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// The built-in meshes, sized like the engines we learn from: a 1-unit box, a
// sphere of diameter 1, a capsule and a cylinder 2 units tall and 1 wide, a
// cone 1 unit tall on a base of diameter 1, a 10 x 10 plane facing +y and a
// 1 x 1 quad in the xy plane facing -z (toward a camera that looks along +z).
enum class PrimitiveType : std::uint8_t { Box, Sphere, Capsule, Cylinder, Plane, Cone, Quad };
inline constexpr int kPrimitiveTypeCount = 7;

const char* PrimitiveName(PrimitiveType type);

// An axis-aligned box.
struct Bounds {
  glm::vec3 center{0.0f};
  glm::vec3 extents{0.0f};  // half the size
  glm::vec3 Min() const { return center - extents; }
  glm::vec3 Max() const { return center + extents; }
  // The box around this one after a transform.
  Bounds Transformed(const glm::mat4& matrix) const;
};

struct MeshVertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec2 uv{0.0f};
};

// Triangles in the game's space. Front faces wind so that the right-handed
// cross product of their edges points along the outward normal.
class Mesh {
 public:
  std::string name;
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
  Bounds bounds;
  // Bump after changing vertices or indices so a GPU copy is refreshed.
  std::uint32_t revision = 0;

  void RecalculateBounds();

  static Mesh CreatePrimitive(PrimitiveType type);
  // The shared, immutable built-in mesh of a kind.
  static const Mesh& Primitive(PrimitiveType type);
};

}  // namespace engine
