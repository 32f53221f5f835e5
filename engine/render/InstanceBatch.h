#pragma once

#include "engine/render/DrawList.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

#include <vector>

namespace engine {

// Many copies of one mesh with one material, drawn from an array its owner
// fills, for things too many and too short-lived to be a node each (bullets in
// flight). Each copy carries its own world matrix and colour; the node's pose
// plays no part. The copies join the instanced call of every other renderer
// of the same mesh and material, and are not culled one by one: the GPU clips
// those off screen.
class InstanceBatch : public Renderer {
 public:
  InstanceBatch() = default;
  explicit InstanceBatch(const Mesh& mesh, Material* material = nullptr) : mesh(&mesh) { SetSharedMaterial(material); }

  RendererKind Kind() const override { return RendererKind::Instances; }

  // Borrowed; a built-in primitive or a loaded mesh.
  const Mesh& GetMesh() const { return *mesh; }
  void SetMesh(const Mesh& value) { mesh = &value; }

  // What the owner writes; drawn as it stands when the frame is drawn.
  std::vector<MeshInstance> instances;

 private:
  const Mesh* mesh = &Mesh::Primitive(PrimitiveType::Box);
};

}  // namespace engine
