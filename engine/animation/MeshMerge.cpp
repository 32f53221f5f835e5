/*
 * Flattens a node's mesh parts into a single mesh by moving each vertex into the root's space, and
 * offers power-of-two rounding for sizes.
 */
#include "engine/animation/MeshMerge.h"

#include "engine/core/Node.h"
#include "engine/render/MeshRenderer.h"

#include <glm/gtc/matrix_inverse.hpp>

namespace engine {

Mesh MergeMeshes(const Node& root) {
  Mesh merged;
  merged.name = root.GetName() + "_Merged";
  const glm::mat4 toRoot = root.GetWorldToLocalMatrix();
  for (const MeshRenderer* renderer : root.GetComponentsInChildren<MeshRenderer>()) {
    if (!renderer->IsEnabled()) continue;
    const Mesh& part = renderer->GetMesh();
    const glm::mat4 matrix = toRoot * renderer->GetNode().GetLocalToWorldMatrix();
    // The inverse transpose keeps normals perpendicular to their surface under uneven scaling.
    const glm::mat3 normals = glm::inverseTranspose(glm::mat3(matrix));
    // Indices count from their own part's first vertex, so they shift by what is already merged:
    // after 24 vertices, index 3 becomes 27.
    const auto base = static_cast<std::uint32_t>(merged.vertices.size());
    for (const MeshVertex& vertex : part.vertices) {
      MeshVertex moved = vertex;
      moved.position = glm::vec3(matrix * glm::vec4(vertex.position, 1.0f));
      const glm::vec3 normal = normals * vertex.normal;
      // A zero-length normal cannot be normalized, so the part's own is kept.
      moved.normal = glm::dot(normal, normal) > 0.0f ? glm::normalize(normal) : vertex.normal;
      merged.vertices.push_back(moved);
    }
    for (std::uint32_t index : part.indices) merged.indices.push_back(base + index);
  }
  merged.RecalculateBounds();
  return merged;
}

int NextPowerOfTwo(int n) {
  int p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p;
}

int ClosestPowerOfTwo(int n) {
  if (n <= 1) return 1;
  const int upper = NextPowerOfTwo(n);
  const int lower = upper == n ? n : upper >> 1;
  // For 6 the neighbours 4 and 8 are equally far, giving 4; 7 gives 8.
  return (n - lower) <= (upper - n) ? lower : upper;
}

}  // namespace engine
