/*
 * Creates named child nodes, gives them a primitive mesh where asked, and fetches the materials
 * they are drawn with. AddPart builds on AddNode, while Translucent, Shade and Glow all go through
 * Blended, which fixes how a material draws when its name is first used. Materials are shared by
 * name within a World, so callers that use one name must agree on its look.
 */
#include "game/content/PrefabParts.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderGroup.h"
#include "game/content/GameMaterials.h"

namespace game::prefab {

engine::Node& AddNode(engine::Node& parent, std::string name, glm::vec3 position, glm::vec3 euler) {
  engine::Node& node = parent.GetWorld().CreateNode(std::move(name), &parent);
  node.SetLocalPosition(position);
  node.SetLocalEulerAngles(euler);
  return node;
}

engine::MeshRenderer& AddPart(engine::Node& parent, std::string name, engine::PrimitiveType type,
                              engine::Material& material, glm::vec3 position, glm::vec3 scale, glm::vec3 euler,
                              bool castShadows) {
  engine::Node& node = AddNode(parent, std::move(name), position, euler);
  // The scale sits on the part's own node and would stretch children too, so hang joints and
  // groups on plain AddNode nodes.
  node.SetLocalScale(scale);
  auto& renderer = node.AddComponent<engine::MeshRenderer>(type, &material);
  renderer.castShadows = castShadows;
  return renderer;
}

void AddUnitRenderGroup(engine::Node& root) {
  // A figure 1.6 tall with its gun held out about a metre ahead of its chest.
  root.AddComponent<engine::RenderGroup>(glm::vec3(0.0f, 0.9f, 0.2f), 1.6f);
}

engine::Material& Paint(engine::World& world, std::string_view name, glm::vec4 color) {
  return GameMaterials::Of(world).Color(name, color);
}

namespace {
// Surface and lit take effect on first use; a later caller gets the existing material whatever it
// passes.
engine::Material& Blended(engine::World& world, std::string_view name, glm::vec4 color, engine::SurfaceType surface,
                          bool lit) {
  GameMaterials& materials = GameMaterials::Of(world);
  // Asked before Color, which creates the missing entry; asked afterwards, the name would look old
  // and the surface would stay unset.
  const bool fresh = !materials.Has(name);
  engine::Material& material = materials.Color(name, color);
  if (fresh) {
    material.surface = surface;
    material.lit = lit;
  } else if (material.surface != surface) {
    // The first template to ask names how the material draws; a later one
    // asking for another way would silently change with the build order.
    world.GetLog().Error("Material {} is asked for with another surface than it was made with", name);
  }
  return material;
}
}  // namespace

engine::Material& Translucent(engine::World& world, std::string_view name, glm::vec4 color, bool lit) {
  return Blended(world, name, color, engine::SurfaceType::Transparent, lit);
}

engine::Material& Shade(engine::World& world, std::string_view name, glm::vec4 color) {
  return Blended(world, name, color, engine::SurfaceType::Shade, false);
}

engine::Material& Glow(engine::World& world, std::string_view name, glm::vec4 color) {
  return Blended(world, name, color, engine::SurfaceType::Additive, false);
}

}  // namespace game::prefab
