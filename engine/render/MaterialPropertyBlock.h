#pragma once

#include "engine/math/MathTypes.h"
#include "engine/render/ShaderProperty.h"

#include <optional>
#include <string_view>
#include <vector>

namespace engine {

// Per-renderer overrides of material properties: colours, floats and texture
// offsets by name. A block is a plain value: a renderer keeps its own copy
// (SetPropertyBlock copies in, GetPropertyBlock copies out), so changing one
// renderer's block never shows on another renderer of the same material, and
// renderers with different blocks still draw in one instanced batch.
class MaterialPropertyBlock {
 public:
  void SetColor(PropertyId id, glm::vec4 value) { Set(id, Kind::Color, value); }
  void SetColor(std::string_view name, glm::vec4 value) { SetColor(PropertyToId(name), value); }
  void SetFloat(PropertyId id, float value) { Set(id, Kind::Float, glm::vec4(value, 0.0f, 0.0f, 0.0f)); }
  void SetFloat(std::string_view name, float value) { SetFloat(PropertyToId(name), value); }
  // Offset of the texture bound to the named property (texture scrolling).
  void SetTextureOffset(PropertyId id, glm::vec2 offset) {
    Set(id, Kind::TextureOffset, glm::vec4(offset, 0.0f, 0.0f));
  }
  void SetTextureOffset(std::string_view name, glm::vec2 offset) { SetTextureOffset(PropertyToId(name), offset); }

  std::optional<glm::vec4> FindColor(PropertyId id) const;
  std::optional<float> FindFloat(PropertyId id) const;
  std::optional<glm::vec2> FindTextureOffset(PropertyId id) const;
  // Unset properties read as the fallback (black and 0, as the engines we learn from do).
  glm::vec4 GetColor(PropertyId id, glm::vec4 fallback = glm::vec4(0.0f, 0.0f, 0.0f, 0.0f)) const {
    return FindColor(id).value_or(fallback);
  }
  glm::vec4 GetColor(std::string_view name) const { return GetColor(PropertyToId(name)); }
  float GetFloat(PropertyId id, float fallback = 0.0f) const { return FindFloat(id).value_or(fallback); }
  float GetFloat(std::string_view name) const { return GetFloat(PropertyToId(name)); }
  bool HasColor(std::string_view name) const { return FindColor(PropertyToId(name)).has_value(); }
  bool HasFloat(std::string_view name) const { return FindFloat(PropertyToId(name)).has_value(); }

  // What the block says about one drawn copy, in one pass over it: the tint
  // (under `tint`), "_Metallic" and the offset of the texture under
  // `texture`, and, given `animation`, "_AnimTime" and "_AnimLen" into its
  // x and y; each left as it is when the block does not set it.
  void ApplyTo(PropertyId tint, PropertyId texture, glm::vec4& color, float& metallic, glm::vec2& offset,
               glm::vec2* animation = nullptr) const;

  bool IsEmpty() const { return entries.empty(); }
  // A hint for passes over many renderers: starts fetching the overrides,
  // which live apart from the renderer, so that the wait overlaps other work.
  void Prefetch() const {
    if (!entries.empty()) __builtin_prefetch(entries.data());
  }
  void Clear() { entries.clear(); }

  bool operator==(const MaterialPropertyBlock& other) const;

 private:
  enum class Kind : std::uint8_t { Color, Float, TextureOffset };
  struct Entry {
    PropertyId id = 0;
    Kind kind = Kind::Color;
    glm::vec4 value{0.0f};
  };

  void Set(PropertyId id, Kind kind, glm::vec4 value);
  const Entry* Find(PropertyId id, Kind kind) const;

  // A handful of entries at most: a flat list beats a map here.
  std::vector<Entry> entries;
};

}  // namespace engine
