#pragma once

#include "engine/math/MathTypes.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/ShaderProperty.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Texture;

enum class SurfaceType : std::uint8_t {
  Opaque,
  Transparent,  // alpha blended over the opaque scene, sorted back to front (glass)
  // Alpha blended without sorting, all in one instanced batch. Exact for dark
  // colours (shadow discs): blending black only scales what is underneath, and
  // the scalings of overlapping discs multiply the same in any order.
  Shade,
  // Added onto the scene without sorting, in one instanced batch: a sum does not
  // depend on order (tracers, glows).
  Additive,
};

// How a mesh is shaded and which named properties feed the shader. Many
// renderers share one material; per-renderer differences go in property
// blocks. Whoever creates a material owns it and keeps it alive while
// renderers point at it (the scene's content does, the way it keeps textures).
//
// The built-in shader multiplies one tint colour (by default "_BaseColor"; a
// material for baked character models reads "_AnimColor" instead) with the
// texture bound to one property (by default "_BaseMap"), adds simple
// directional and ambient light unless `lit` is off, and a highlight that
// grows with "_Metallic".
class Material {
 public:
  explicit Material(std::string name = "Material");

  std::string name;
  SurfaceType surface = SurfaceType::Opaque;
  bool lit = true;
  PropertyId tintProperty = ShaderProperty::BaseColor;
  PropertyId textureProperty = ShaderProperty::BaseMap;

  void SetColor(PropertyId id, glm::vec4 value) { properties.SetColor(id, value); }
  void SetColor(std::string_view name, glm::vec4 value) { properties.SetColor(name, value); }
  void SetFloat(PropertyId id, float value) { properties.SetFloat(id, value); }
  void SetFloat(std::string_view name, float value) { properties.SetFloat(name, value); }
  // Colours read white and floats 0 until set.
  glm::vec4 GetColor(PropertyId id) const { return properties.GetColor(id, glm::vec4(1.0f)); }
  glm::vec4 GetColor(std::string_view name) const { return GetColor(PropertyToId(name)); }
  float GetFloat(PropertyId id) const { return properties.GetFloat(id, 0.0f); }
  float GetFloat(std::string_view name) const { return GetFloat(PropertyToId(name)); }
  bool HasColor(PropertyId id) const { return properties.FindColor(id).has_value(); }
  bool HasFloat(PropertyId id) const { return properties.FindFloat(id).has_value(); }

  // The tint colour ("_BaseColor" unless tintProperty says otherwise).
  glm::vec4 Color() const { return GetColor(tintProperty); }
  void SetMainColor(glm::vec4 value) { SetColor(tintProperty, value); }

  // Textures are borrowed, like the material itself.
  void SetTexture(PropertyId id, const Texture* texture);
  void SetTexture(std::string_view name, const Texture* texture) { SetTexture(PropertyToId(name), texture); }
  const Texture* GetTexture(PropertyId id) const;
  const Texture* GetTexture(std::string_view name) const { return GetTexture(PropertyToId(name)); }
  const Texture* MainTexture() const { return GetTexture(textureProperty); }

  // Offset and tiling of a texture property. Changing the shared material's
  // offset scrolls every renderer that uses it.
  void SetTextureOffset(PropertyId id, glm::vec2 offset) { properties.SetTextureOffset(id, offset); }
  void SetTextureOffset(std::string_view name, glm::vec2 offset) { properties.SetTextureOffset(name, offset); }
  glm::vec2 GetTextureOffset(PropertyId id) const {
    return properties.FindTextureOffset(id).value_or(glm::vec2(0.0f));
  }
  glm::vec2 GetTextureOffset(std::string_view name) const { return GetTextureOffset(PropertyToId(name)); }
  void SetTextureScale(PropertyId id, glm::vec2 scale);
  void SetTextureScale(std::string_view name, glm::vec2 scale) { SetTextureScale(PropertyToId(name), scale); }
  glm::vec2 GetTextureScale(PropertyId id) const;
  glm::vec2 GetTextureScale(std::string_view name) const { return GetTextureScale(PropertyToId(name)); }

 private:
  struct TextureSlot {
    PropertyId id = 0;
    const Texture* texture = nullptr;
    glm::vec2 scale{1.0f};
  };
  TextureSlot* FindSlot(PropertyId id);
  const TextureSlot* FindSlot(PropertyId id) const;

  MaterialPropertyBlock properties;
  std::vector<TextureSlot> textures;
};

}  // namespace engine
