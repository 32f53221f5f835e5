#pragma once

#include "engine/render/DrawList.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

#include <functional>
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
  // Or, when set, the owner hands its copies over as the frame is drawn by
  // appending them to the list it is given, and `instances` plays no part. An
  // owner keeping its copies in arrays of its own then writes them once,
  // straight into the draw list, and not at all where nothing draws (headless).
  std::function<void(std::vector<MeshInstance>&)> source;

  // The copies drawn now, appended to `out`.
  void AppendInstances(std::vector<MeshInstance>& out) const {
    if (source) {
      source(out);
    } else {
      out.insert(out.end(), instances.begin(), instances.end());
    }
  }

 private:
  const Mesh* mesh = &Mesh::Primitive(PrimitiveType::Box);
};

}  // namespace engine
