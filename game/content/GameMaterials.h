#pragma once

#include "engine/core/SceneSingleton.h"
#include "engine/math/MathTypes.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace game {

// The materials and textures every prefab of the game borrows. Renderers keep
// raw pointers, so one owner per World keeps them alive as long as the scene.
class GameMaterials : public engine::SceneSingleton<GameMaterials> {
 public:
  // The World's library, made on first use.
  static GameMaterials& Of(engine::World& world);

  // The material of this name; a new one (opaque, lit, white) on first use.
  engine::Material& Get(std::string_view name);
  // The material of this name with its tint set on first use.
  engine::Material& Color(std::string_view name, glm::vec4 color);
  // A texture slot of this name, empty on first use.
  engine::Texture& GetTexture(std::string_view name);
  bool Has(std::string_view name) const { return materials.find(name) != materials.end(); }

 private:
  std::map<std::string, std::unique_ptr<engine::Material>, std::less<>> materials;
  std::map<std::string, std::unique_ptr<engine::Texture>, std::less<>> textures;
};

// Gives one renderer its own tint ("_BaseColor") through its property block,
// so renderers sharing a material still draw in one batch.
void TintRenderer(engine::Renderer& renderer, glm::vec4 color);

}  // namespace game
