#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// Materials and property blocks key their values by a hash of the property's
// name, so game code can look an id up once and reuse it (the way a gate keeps
// the id of "_BaseColor"). A pure function: no table to share between Worlds.
using PropertyId = std::uint32_t;

constexpr PropertyId PropertyToId(std::string_view name) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (char c : name) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  return hash;
}

// The properties the built-in shaders read.
namespace ShaderProperty {
inline constexpr PropertyId BaseColor = PropertyToId("_BaseColor");
inline constexpr PropertyId AnimColor = PropertyToId("_AnimColor");
inline constexpr PropertyId Metallic = PropertyToId("_Metallic");
inline constexpr PropertyId BaseMap = PropertyToId("_BaseMap");
inline constexpr PropertyId MainTexture = PropertyToId("_MainTexture");
// Baked animation maps: the map (positions, then normals, of every vertex per
// row), and per drawn copy the time within the clip, the clip's length, its
// first row in the map and its number of rows (negative: it plays once and
// holds its last row instead of wrapping).
inline constexpr PropertyId AnimMap = PropertyToId("_AnimMap");
inline constexpr PropertyId AnimTime = PropertyToId("_AnimTime");
inline constexpr PropertyId AnimLen = PropertyToId("_AnimLen");
inline constexpr PropertyId AnimFirstRow = PropertyToId("_AnimFirstRow");
inline constexpr PropertyId AnimRows = PropertyToId("_AnimRows");
}  // namespace ShaderProperty

}  // namespace engine
