/*
 * Stores overrides in a flat list keyed by id and kind together, so one id can hold a colour, a
 * float and a texture offset side by side. Every value sits in a vec4; the typed lookups read back
 * the components their kind uses, and the renderer's pass reads the list directly.
 */
#include "engine/render/MaterialPropertyBlock.h"

#include <algorithm>

namespace engine {

// Overwrites a matching entry in place, which keeps each id and kind unique; ApplyTo and
// operator== both depend on that.
void MaterialPropertyBlock::Set(PropertyId id, Kind kind, glm::vec4 value) {
  for (Entry& entry : entries) {
    if (entry.id == id && entry.kind == kind) {
      entry.value = value;
      return;
    }
  }
  entries.push_back({id, kind, value});
}

// The pointer aims into the vector, so it is good only until an entry is added or the block is
// cleared.
const MaterialPropertyBlock::Entry* MaterialPropertyBlock::Find(PropertyId id, Kind kind) const {
  for (const Entry& entry : entries) {
    if (entry.id == id && entry.kind == kind) return &entry;
  }
  return nullptr;
}

std::optional<glm::vec4> MaterialPropertyBlock::FindColor(PropertyId id) const {
  const Entry* entry = Find(id, Kind::Color);
  if (entry == nullptr) return std::nullopt;
  return entry->value;
}

std::optional<float> MaterialPropertyBlock::FindFloat(PropertyId id) const {
  const Entry* entry = Find(id, Kind::Float);
  if (entry == nullptr) return std::nullopt;
  // Floats live in x; the setter fills the other three components with 0.
  return entry->value.x;
}

std::optional<glm::vec2> MaterialPropertyBlock::FindTextureOffset(PropertyId id) const {
  const Entry* entry = Find(id, Kind::TextureOffset);
  if (entry == nullptr) return std::nullopt;
  return glm::vec2(entry->value);
}

void MaterialPropertyBlock::ApplyTo(PropertyId tint, PropertyId texture, glm::vec4& color, float& metallic,
                                    glm::vec2& offset, glm::vec2* animation) const {
  // Set keeps one entry per id and kind, so the first match is the only one.
  for (const Entry& entry : entries) {
    if (entry.kind == Kind::Color && entry.id == tint) {
      color = entry.value;
    } else if (entry.kind == Kind::Float && entry.id == ShaderProperty::Metallic) {
      metallic = entry.value.x;
    } else if (animation != nullptr && entry.kind == Kind::Float && entry.id == ShaderProperty::AnimTime) {
      animation->x = entry.value.x;
    } else if (animation != nullptr && entry.kind == Kind::Float && entry.id == ShaderProperty::AnimLen) {
      animation->y = entry.value.x;
    } else if (entry.kind == Kind::TextureOffset && entry.id == texture) {
      offset = glm::vec2(entry.value);
    }
  }
}

bool MaterialPropertyBlock::operator==(const MaterialPropertyBlock& other) const {
  // With equal counts and unique keys, finding each entry in the other block is enough, and
  // insertion order does not matter: {tint, metallic} equals {metallic, tint}.
  if (entries.size() != other.entries.size()) return false;
  return std::all_of(entries.begin(), entries.end(), [&](const Entry& entry) {
    const Entry* match = other.Find(entry.id, entry.kind);
    return match != nullptr && match->value == entry.value;
  });
}

}  // namespace engine
