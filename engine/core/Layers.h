#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Named physics and rendering layers (0..31) and their bit masks. The engine
// names only the built-in layers below 8; a game names its own layers at
// start-up (Name for a fixed slot, Define for any free one).
class Layers {
 public:
  static constexpr int kCount = 32;
  static constexpr int Default = 0;
  static constexpr int UI = 5;
  // The first slot a game may name.
  static constexpr int kFirstUserLayer = 8;

  Layers();

  // -1 when the name is unknown.
  int NameToLayer(std::string_view name) const;
  const std::string& LayerToName(int layer) const;
  // Names the slot `layer`. False when the slot is out of range, or already
  // carries another name, or the name is already on another slot.
  bool Name(int layer, std::string_view name);
  // Names the first free slot from kFirstUserLayer on; returns the layer (the
  // existing one for a known name), or -1 when none is free.
  int Define(std::string_view name);
  // Mask of the named layers; unknown names add nothing.
  uint32_t GetMask(std::initializer_list<std::string_view> names) const;
  static constexpr uint32_t MaskOf(int layer) { return layer >= 0 && layer < kCount ? (1u << layer) : 0u; }

 private:
  std::array<std::string, kCount> names;
};

}  // namespace engine
