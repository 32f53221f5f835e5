/*
 * Finds or makes the named materials and textures that prefabs borrow, from one library node per
 * World; each entry keeps its address once made.
 */
#include "game/content/GameMaterials.h"

namespace game {

GameMaterials& GameMaterials::Of(engine::World& world) {
  if (GameMaterials* existing = Instance(world)) return *existing;
  return world.CreateNode("[GameMaterials]").AddComponent<GameMaterials>();
}

engine::Material& GameMaterials::Get(std::string_view name) {
  auto it = materials.find(name);
  if (it == materials.end()) {
    it = materials.emplace(std::string(name), std::make_unique<engine::Material>(std::string(name))).first;
  }
  return *it->second;
}

engine::Material& GameMaterials::Color(std::string_view name, glm::vec4 color) {
  // Has to be asked before Get, which adds the missing name; afterwards the tint would never be
  // set.
  const bool fresh = !Has(name);
  engine::Material& material = Get(name);
  if (fresh) material.SetMainColor(color);
  return material;
}

engine::Texture& GameMaterials::GetTexture(std::string_view name) {
  auto it = textures.find(name);
  if (it == textures.end()) it = textures.emplace(std::string(name), std::make_unique<engine::Texture>()).first;
  return *it->second;
}

void TintRenderer(engine::Renderer& renderer, glm::vec4 color) {
  engine::MaterialPropertyBlock block;
  // Starts from the renderer's current block, so setting the tint keeps its other properties.
  renderer.GetPropertyBlock(block);
  block.SetColor(engine::ShaderProperty::BaseColor, color);
  renderer.SetPropertyBlock(block);
}

}  // namespace game
