/*
 * Joins the World's registry while live and manages the material, shared until GetMaterial makes a
 * private copy.
 */
#include "engine/render/Renderer.h"

#include "engine/render/Material.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

Renderer::~Renderer() = default;

void Renderer::OnEnable() { RenderRegistry::Of(GetWorld()).Add(*this); }
void Renderer::OnDisable() { RenderRegistry::Of(GetWorld()).Remove(*this); }

void Renderer::SetSharedMaterial(Material* material) {
  sharedMaterial = material;
  // Ends any private copy, so a pointer got from GetMaterial dies here.
  ownMaterial.reset();
}

Material* Renderer::GetMaterial() {
  if (!ownMaterial) {
    ownMaterial = sharedMaterial != nullptr ? std::make_unique<Material>(*sharedMaterial)
                                            : std::make_unique<Material>("Material (instance)");
    if (sharedMaterial != nullptr) ownMaterial->name = sharedMaterial->name + " (instance)";
    // GetSharedMaterial must return the copy from now on.
    sharedMaterial = ownMaterial.get();
  }
  return ownMaterial.get();
}

}  // namespace engine
