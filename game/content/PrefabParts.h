#pragma once

#include "engine/math/MathTypes.h"
#include "engine/render/Mesh.h"

#include <string>
#include <string_view>

namespace engine {
class Material;
class MeshRenderer;
class Node;
class World;
}  // namespace engine

// The small builders every prefab of the game is put together from.
namespace game::prefab {

// A child node at a local position and rotation (Euler degrees).
engine::Node& AddNode(engine::Node& parent, std::string name, glm::vec3 position = glm::vec3(0.0f),
                      glm::vec3 euler = glm::vec3(0.0f));
// A child drawn as a primitive. Parts cast no shadow unless asked: units bring
// their own blob, and thousands of per-part shadows would only muddy the road.
engine::MeshRenderer& AddPart(engine::Node& parent, std::string name, engine::PrimitiveType type,
                              engine::Material& material, glm::vec3 position, glm::vec3 scale,
                              glm::vec3 euler = glm::vec3(0.0f), bool castShadows = false);
// Culls a unit (a stick figure with its gun and shadow disc, standing on its
// root) as one sphere instead of part by part.
void AddUnitRenderGroup(engine::Node& root);
// The World's material of this name, tinted on first use.
engine::Material& Paint(engine::World& world, std::string_view name, glm::vec4 color);
// The same, alpha blended (glass, shadows, effects).
engine::Material& Translucent(engine::World& world, std::string_view name, glm::vec4 color, bool lit = true);
// Unlit and blended without sorting, so thousands draw in one call: dark discs
// under units (Shade) and tracers and glows added onto the scene (Glow).
engine::Material& Shade(engine::World& world, std::string_view name, glm::vec4 color);
engine::Material& Glow(engine::World& world, std::string_view name, glm::vec4 color);

}  // namespace game::prefab
