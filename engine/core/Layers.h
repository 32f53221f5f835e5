#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Named physics and rendering layers (0..31) and their bit masks.
class Layers {
 public:
  static constexpr int kCount = 32;
  static constexpr int Default = 0;
  static constexpr int UI = 5;
  static constexpr int Enemy = 8;
  static constexpr int Agent = 9;
  // Bullets get their own layer so their collision mask can be narrowed to
  // what they hit.
  static constexpr int Bullet = 10;

  Layers();

  // -1 when the name is unknown.
  int NameToLayer(std::string_view name) const;
  const std::string& LayerToName(int layer) const;
  // Names a free layer slot; returns the layer, or -1 when none is free.
  int Define(std::string_view name);
  // Mask of the named layers; unknown names add nothing.
  uint32_t GetMask(std::initializer_list<std::string_view> names) const;
  static constexpr uint32_t MaskOf(int layer) { return layer >= 0 && layer < kCount ? (1u << layer) : 0u; }

 private:
  std::array<std::string, kCount> names;
};

}  // namespace engine
