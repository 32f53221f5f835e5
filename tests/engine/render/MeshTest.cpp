// The built-in meshes: sizes, and faces that wind the way their normals point.
#include "engine/render/Mesh.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using engine::Mesh;
using engine::PrimitiveType;

// Checks the shared primitive meshes as plain data: size, index validity, winding and normals,
// along with the box that Bounds computes after a transform. Each primitive is centred on the
// origin, and the outward-normal test relies on that. Winding is compared with the stored normals,
// so the two cannot drift apart unnoticed.
TEST(MeshTest, PrimitivesHaveTheirUsualSizes) {
  struct Case {
    PrimitiveType type;
    // Extents are half sizes: a Box is 1 unit wide, a Capsule 2 units tall and a Plane 10 by 10.
    glm::vec3 extents;
  };
  const Case cases[] = {
      {PrimitiveType::Box, {0.5f, 0.5f, 0.5f}},      {PrimitiveType::Sphere, {0.5f, 0.5f, 0.5f}},
      {PrimitiveType::Capsule, {0.5f, 1.0f, 0.5f}},  {PrimitiveType::Cylinder, {0.5f, 1.0f, 0.5f}},
      {PrimitiveType::Plane, {5.0f, 0.0f, 5.0f}},    {PrimitiveType::Cone, {0.5f, 0.5f, 0.5f}},
      {PrimitiveType::Quad, {0.5f, 0.5f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(engine::PrimitiveName(c.type));
    const Mesh& mesh = Mesh::Primitive(c.type);
    EXPECT_NEAR(glm::length(mesh.bounds.center), 0.0f, 1e-5f);
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(mesh.bounds.extents[axis], c.extents[axis], 1e-4f);
  }
}

TEST(MeshTest, EveryTriangleFacesTheWayItsNormalsPoint) {
  for (int i = 0; i < engine::kPrimitiveTypeCount; ++i) {
    const auto type = static_cast<PrimitiveType>(i);
    SCOPED_TRACE(engine::PrimitiveName(type));
    const Mesh& mesh = Mesh::Primitive(type);
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
      const std::uint32_t a = mesh.indices[t];
      const std::uint32_t b = mesh.indices[t + 1];
      const std::uint32_t c = mesh.indices[t + 2];
      // Checked before the indices are used, so a bad one fails the test and is never read
      // through.
      ASSERT_LT(std::max({a, b, c}), mesh.vertices.size());
      const glm::vec3 pa = mesh.vertices[a].position;
      // The cross product of two edges points out of the side from which a, b, c run
      // counter-clockwise. With a at the origin, b at (1,0,0) and c at (0,1,0) it is (0,0,1). A
      // triangle without area gives zero and fails the strict comparison.
      const glm::vec3 face = glm::cross(mesh.vertices[b].position - pa, mesh.vertices[c].position - pa);
      const glm::vec3 normal = mesh.vertices[a].normal + mesh.vertices[b].normal + mesh.vertices[c].normal;
      ASSERT_GT(glm::dot(face, normal), 0.0f) << "triangle " << t / 3;
    }
    for (const engine::MeshVertex& vertex : mesh.vertices) ASSERT_NEAR(glm::length(vertex.normal), 1.0f, 1e-4f);
  }
}

TEST(MeshTest, ClosedPrimitivesPointTheirNormalsOutward) {
  // These shapes enclose the origin, so an outward normal leans the same way as its vertex
  // position. Plane and Quad are left out: they pass through the origin, where that product is
  // zero.
  for (PrimitiveType type : {PrimitiveType::Box, PrimitiveType::Sphere, PrimitiveType::Capsule,
                             PrimitiveType::Cylinder, PrimitiveType::Cone}) {
    SCOPED_TRACE(engine::PrimitiveName(type));
    for (const engine::MeshVertex& vertex : Mesh::Primitive(type).vertices) {
      ASSERT_GT(glm::dot(vertex.normal, vertex.position), 0.0f);
    }
  }
}

TEST(MeshTest, TransformedBoundsHoldTheTurnedBox) {
  engine::Bounds unit{{0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}};
  const glm::mat4 turned = glm::rotate(glm::mat4(1.0f), glm::radians(45.0f), glm::vec3(0.0f, 1.0f, 0.0f));
  // The rotation applies first and the translation second, so the box turns about its own centre
  // and then moves.
  const engine::Bounds out = unit.Transformed(glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f)) * turned);
  EXPECT_NEAR(out.center.x, 1.0f, 1e-5f);
  EXPECT_NEAR(out.center.z, 3.0f, 1e-5f);
  // A square of half width 0.5 turned by 45 degrees reaches 0.5 * cos 45 + 0.5 * sin 45 = 0.707
  // along x, the square root of 0.5. Height is unchanged by a turn about y.
  EXPECT_NEAR(out.extents.x, std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(out.extents.y, 0.5f, 1e-5f);
}

}  // namespace
