/*
 * Lets a renderer borrow a shared material until GetMaterial is first called, then swaps in a
 * private copy that it owns.
 */
#include "engine/render/Renderer.h"

#include "engine/render/Material.h"

namespace engine {

Renderer::~Renderer() = default;

void Renderer::SetSharedMaterial(Material* material) {
  sharedMaterial = material;
  ownMaterial.reset();
}

Material* Renderer::GetMaterial() {
  if (!ownMaterial) {
    ownMaterial = sharedMaterial != nullptr ? std::make_unique<Material>(*sharedMaterial)
                                            : std::make_unique<Material>("Material (instance)");
    if (sharedMaterial != nullptr) ownMaterial->name = sharedMaterial->name + " (instance)";
    // GetSharedMaterial returns the copy from here on, until SetSharedMaterial drops it.
    sharedMaterial = ownMaterial.get();
  }
  return ownMaterial.get();
}

}  // namespace engine
