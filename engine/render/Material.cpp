/*
 * Keeps a material's textures in a flat list of slots searched by property id. Texture and scale
 * share one slot, so either setter may come first: the half not yet given starts as null or a
 * scale of 1. Colours, floats and offsets live in the property block instead.
 */
#include "engine/render/Material.h"

#include <utility>

namespace engine {

Material::Material(std::string materialName) : name(std::move(materialName)) {}

// The pointer aims into the vector, so a push_back can leave it dangling; the setters push only
// when nothing was found.
Material::TextureSlot* Material::FindSlot(PropertyId id) {
  for (TextureSlot& slot : textures) {
    if (slot.id == id) return &slot;
  }
  return nullptr;
}

const Material::TextureSlot* Material::FindSlot(PropertyId id) const {
  for (const TextureSlot& slot : textures) {
    if (slot.id == id) return &slot;
  }
  return nullptr;
}

void Material::SetTexture(PropertyId id, const Texture* texture) {
  if (TextureSlot* slot = FindSlot(id)) {
    slot->texture = texture;
    return;
  }
  textures.push_back({id, texture, glm::vec2(1.0f)});
}

const Texture* Material::GetTexture(PropertyId id) const {
  const TextureSlot* slot = FindSlot(id);
  return slot != nullptr ? slot->texture : nullptr;
}

void Material::SetTextureScale(PropertyId id, glm::vec2 scale) {
  if (TextureSlot* slot = FindSlot(id)) {
    slot->scale = scale;
    return;
  }
  textures.push_back({id, nullptr, scale});
}

glm::vec2 Material::GetTextureScale(PropertyId id) const {
  const TextureSlot* slot = FindSlot(id);
  return slot != nullptr ? slot->scale : glm::vec2(1.0f);
}

}  // namespace engine
