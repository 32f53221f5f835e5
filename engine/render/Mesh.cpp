/*
 * Builds the primitive meshes from code and computes bounding boxes. CreatePrimitive picks a
 * generator, which appends vertices and indices; round shapes describe a profile that AddLathe
 * revolves, and flat ends come from AddDisc. FixWinding then settles triangle order from the
 * vertex normals, so a generator must supply outward normals but need not care about corner order.
 * Bounds are measured last, and Primitive caches one finished mesh per type.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {

constexpr float kTau = 6.28318530717958647692f;

// One point of a lathe profile: radius and height, with the profile's normal.
struct ProfilePoint {
  float radius;
  float y;
  float normalRadial;
  float normalY;
  float v;  // texture coordinate along the profile
};

// Corners must go round the perimeter, since the quad is split along the a-c diagonal.
void AddQuad(Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
}

// Revolves a profile (bottom to top) around the y axis.
void AddLathe(Mesh& mesh, const std::vector<ProfilePoint>& profile, int segments) {
  const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
  for (const ProfilePoint& point : profile) {
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments);
      const float angle = u * kTau;
      const float sx = std::sin(angle);
      const float cz = std::cos(angle);
      MeshVertex vertex;
      vertex.position = {point.radius * sx, point.y, point.radius * cz};
      vertex.normal = glm::normalize(glm::vec3(point.normalRadial * sx, point.normalY, point.normalRadial * cz));
      vertex.uv = {u, point.v};
      mesh.vertices.push_back(vertex);
    }
  }
  const auto stride = static_cast<std::uint32_t>(segments + 1);
  // Written as ring + 1 < size because size() - 1 would wrap round for an empty profile. With 24
  // segments the stride is 25, so vertex 3 of ring 1 is first + 28.
  for (std::uint32_t ring = 0; ring + 1 < profile.size(); ++ring) {
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      const std::uint32_t a = first + ring * stride + s;
      AddQuad(mesh, a, a + 1, a + stride + 1, a + stride);
    }
  }
}

// A flat disc facing up (normalY = 1) or down (-1) at height y.
void AddDisc(Mesh& mesh, float radius, float y, float normalY, int segments) {
  const auto centre = static_cast<std::uint32_t>(mesh.vertices.size());
  mesh.vertices.push_back({{0.0f, y, 0.0f}, {0.0f, normalY, 0.0f}, {0.5f, 0.5f}});
  for (int s = 0; s <= segments; ++s) {
    const float angle = static_cast<float>(s) / static_cast<float>(segments) * kTau;
    const float sx = std::sin(angle);
    const float cz = std::cos(angle);
    mesh.vertices.push_back({{radius * sx, y, radius * cz}, {0.0f, normalY, 0.0f}, {0.5f + 0.5f * sx, 0.5f + 0.5f * cz}});
  }
  for (int s = 0; s < segments; ++s) {
    const auto a = centre + 1 + static_cast<std::uint32_t>(s);
    mesh.indices.insert(mesh.indices.end(), {centre, a, a + 1});
  }
}

// Faces share no vertices, which keeps the normals flat: 6 faces of 4 corners give 24 vertices.
void AddBox(Mesh& mesh) {
  struct Face {
    glm::vec3 normal, u, v;
  };
  const std::array<Face, 6> faces{{
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
      {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
  }};
  for (const Face& face : faces) {
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const glm::vec2& c : corners) {
      // On the +x face, corner (-1, -1) gives 0.5 * ((1,0,0) - (0,0,1) - (0,1,0)) = (0.5, -0.5,
      // -0.5), with uv (0, 0).
      const glm::vec3 position = 0.5f * (face.normal + c.x * face.u + c.y * face.v);
      mesh.vertices.push_back({position, face.normal, 0.5f * (c + 1.0f)});
    }
    AddQuad(mesh, base, base + 1, base + 2, base + 3);
  }
}

void AddSphere(Mesh& mesh, int segments, int rings) {
  std::vector<ProfilePoint> profile;
  for (int r = 0; r <= rings; ++r) {
    const float t = static_cast<float>(r) / static_cast<float>(rings);  // 0 bottom pole, 1 top pole
    // Half a turn from pole to pole: t = 0 gives radial 0 and up -1, t = 0.5 gives the equator
    // with radial 1 and up 0.
    const float polar = kTau * 0.5f * t;
    const float radial = std::sin(polar);
    const float up = -std::cos(polar);
    profile.push_back({0.5f * radial, 0.5f * up, radial, up, t});
  }
  AddLathe(mesh, profile, segments);
}

// Both hemispheres end in a ring of radius 0.5, at y = -0.5 and y = 0.5. The lathe joins
// neighbouring rings, so the straight side appears between them without code of its own.
void AddCapsule(Mesh& mesh, int segments, int capRings) {
  std::vector<ProfilePoint> profile;
  // Bottom hemisphere centred at y = -0.5, then the top one at y = 0.5.
  for (int r = 0; r <= capRings; ++r) {
    const float a = (static_cast<float>(r) / static_cast<float>(capRings)) * kTau * 0.25f;  // 0: pole
    const float radial = std::sin(a);
    const float down = std::cos(a);
    profile.push_back({0.5f * radial, -0.5f - 0.5f * down, radial, -down, 0.0f});
  }
  for (int r = capRings; r >= 0; --r) {
    const float a = (static_cast<float>(r) / static_cast<float>(capRings)) * kTau * 0.25f;
    const float radial = std::sin(a);
    const float up = std::cos(a);
    profile.push_back({0.5f * radial, 0.5f + 0.5f * up, radial, up, 0.0f});
  }
  // Taking v from height spreads the texture evenly along the axis: y = -1, -0.5, 0.5 and 1 map to
  // 0, 0.25, 0.75 and 1.
  for (ProfilePoint& point : profile) point.v = (point.y + 1.0f) * 0.5f;
  AddLathe(mesh, profile, segments);
}

void AddCylinder(Mesh& mesh, int segments) {
  AddLathe(mesh, {{0.5f, -1.0f, 1.0f, 0.0f, 0.0f}, {0.5f, 1.0f, 1.0f, 0.0f, 1.0f}}, segments);
  AddDisc(mesh, 0.5f, 1.0f, 1.0f, segments);
  AddDisc(mesh, 0.5f, -1.0f, -1.0f, segments);
}

void AddCone(Mesh& mesh, int segments) {
  // The side's normal leans up by the slope: radius 0.5 over height 1.
  const glm::vec2 n = glm::normalize(glm::vec2(1.0f, 0.5f));
  // The tip is a full ring of radius 0 rather than one vertex, so each segment keeps its own
  // normal there. The triangles this collapses are removed by FixWinding.
  AddLathe(mesh, {{0.5f, -0.5f, n.x, n.y, 0.0f}, {0.0f, 0.5f, n.x, n.y, 1.0f}}, segments);
  AddDisc(mesh, 0.5f, -0.5f, -1.0f, segments);
}

// Indices start from 0 with no base offset, so the mesh must be empty on entry. With 10 cells
// there are 11 x 11 vertices, one unit apart.
void AddPlane(Mesh& mesh, int cells) {
  const auto stride = static_cast<std::uint32_t>(cells + 1);
  for (int z = 0; z <= cells; ++z) {
    for (int x = 0; x <= cells; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(cells);
      const float v = static_cast<float>(z) / static_cast<float>(cells);
      mesh.vertices.push_back({{10.0f * u - 5.0f, 0.0f, 10.0f * v - 5.0f}, {0, 1, 0}, {u, v}});
    }
  }
  for (std::uint32_t z = 0; z < static_cast<std::uint32_t>(cells); ++z) {
    for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(cells); ++x) {
      const std::uint32_t a = z * stride + x;
      AddQuad(mesh, a, a + 1, a + stride + 1, a + stride);
    }
  }
}

void AddQuadMesh(Mesh& mesh) {
  mesh.vertices = {{{-0.5f, -0.5f, 0}, {0, 0, -1}, {0, 0}},
                   {{0.5f, -0.5f, 0}, {0, 0, -1}, {1, 0}},
                   {{0.5f, 0.5f, 0}, {0, 0, -1}, {1, 1}},
                   {{-0.5f, 0.5f, 0}, {0, 0, -1}, {0, 1}}};
  AddQuad(mesh, 0, 1, 2, 3);
}

// Generators above pick their corner order for readability; this makes every
// triangle wind the same way relative to its normals and drops the slivers at
// the poles, so back-face culling works on every primitive.
void FixWinding(Mesh& mesh) {
  std::vector<std::uint32_t> fixed;
  fixed.reserve(mesh.indices.size());
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    std::uint32_t a = mesh.indices[i];
    std::uint32_t b = mesh.indices[i + 1];
    std::uint32_t c = mesh.indices[i + 2];
    const glm::vec3 pa = mesh.vertices[a].position;
    const glm::vec3 face = glm::cross(mesh.vertices[b].position - pa, mesh.vertices[c].position - pa);
    // This is the squared length of the cross product, so the limit means a length of 1e-6, or an
    // area of half that. It must come before the winding test, as a collapsed triangle has no
    // usable direction.
    if (glm::dot(face, face) < 1e-12f) continue;
    const glm::vec3 normal = mesh.vertices[a].normal + mesh.vertices[b].normal + mesh.vertices[c].normal;
    // Only the sign matters, so the summed normals need no normalising. Swapping two corners
    // reverses the winding.
    if (glm::dot(face, normal) < 0.0f) std::swap(b, c);
    fixed.insert(fixed.end(), {a, b, c});
  }
  mesh.indices = std::move(fixed);
}

}  // namespace

const char* PrimitiveName(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Box: return "Box";
    case PrimitiveType::Sphere: return "Sphere";
    case PrimitiveType::Capsule: return "Capsule";
    case PrimitiveType::Cylinder: return "Cylinder";
    case PrimitiveType::Plane: return "Plane";
    case PrimitiveType::Cone: return "Cone";
    case PrimitiveType::Quad: return "Quad";
  }
  return "Unknown";
}

Bounds Bounds::Transformed(const glm::mat4& matrix) const {
  // Arvo's method: the new extents are the absolute matrix times the old ones.
  Bounds out;
  out.center = glm::vec3(matrix * glm::vec4(center, 1.0f));
  // glm indexes by column first, so matrix[0][row] is the x axis's share of this row. Without the
  // absolute values, opposite signs would cancel and shrink the box. A box with extents of 0.5
  // turned 45 degrees about y gets x extent 0.707 * 0.5 + 0.707 * 0.5 = 0.707.
  for (int row = 0; row < 3; ++row) {
    out.extents[row] = std::abs(matrix[0][row]) * extents.x + std::abs(matrix[1][row]) * extents.y +
                       std::abs(matrix[2][row]) * extents.z;
  }
  return out;
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds = {};
    return;
  }
  // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
  // lies away from it.
  glm::vec3 low = vertices.front().position;
  glm::vec3 high = low;
  for (const MeshVertex& vertex : vertices) {
    low = glm::min(low, vertex.position);
    high = glm::max(high, vertex.position);
  }
  bounds.center = 0.5f * (low + high);
  bounds.extents = 0.5f * (high - low);
}

Mesh Mesh::CreatePrimitive(PrimitiveType type) {
  Mesh mesh;
  mesh.name = PrimitiveName(type);
  switch (type) {
    case PrimitiveType::Box: AddBox(mesh); break;
    case PrimitiveType::Sphere: AddSphere(mesh, 24, 16); break;
    case PrimitiveType::Capsule: AddCapsule(mesh, 20, 6); break;
    case PrimitiveType::Cylinder: AddCylinder(mesh, 24); break;
    case PrimitiveType::Plane: AddPlane(mesh, 10); break;
    case PrimitiveType::Cone: AddCone(mesh, 24); break;
    case PrimitiveType::Quad: AddQuadMesh(mesh); break;
  }
  // Winding is fixed after the generator has written all positions and normals, which it reads.
  FixWinding(mesh);
  mesh.RecalculateBounds();
  return mesh;
}

const Mesh& Mesh::Primitive(PrimitiveType type) {
  // Built once and never changed afterwards: shared constants, not shared state.
  static const std::array<Mesh, kPrimitiveTypeCount> meshes = [] {
    std::array<Mesh, kPrimitiveTypeCount> built;
    // The enum value doubles as the array index, so the enumerators must run from 0 without gaps
    // and agree with kPrimitiveTypeCount.
    for (int i = 0; i < kPrimitiveTypeCount; ++i) built[i] = CreatePrimitive(static_cast<PrimitiveType>(i));
    return built;
  }();
  return meshes[static_cast<size_t>(type)];
}

}  // namespace engine
