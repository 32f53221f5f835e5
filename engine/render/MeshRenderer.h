#pragma once

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

// Draws a built-in primitive or a loaded mesh with a material. Renderers of the
// same mesh and material draw together in one instanced call, whatever their
// property blocks hold.
class MeshRenderer : public Renderer {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(PrimitiveType primitive, Material* material = nullptr) : primitive(primitive) {
    SetSharedMaterial(material);
  }

  RendererKind Kind() const override { return RendererKind::Mesh; }

  PrimitiveType GetPrimitive() const { return primitive; }
  void SetPrimitive(PrimitiveType type) {
    primitive = type;
    customMesh = nullptr;
  }
  // A loaded mesh instead of a primitive (borrowed); nullptr goes back to the primitive.
  void SetMesh(const Mesh* mesh) { customMesh = mesh; }
  const Mesh& GetMesh() const { return customMesh != nullptr ? *customMesh : Mesh::Primitive(primitive); }

  // The mesh's box in world space.
  Bounds WorldBounds() const;

 private:
  PrimitiveType primitive = PrimitiveType::Box;
  const Mesh* customMesh = nullptr;
};

}  // namespace engine
