/*
 * Keeps 32 name slots, where an empty string marks a free one and a slot's index is its layer
 * number.
 */
#include "engine/core/Layers.h"

namespace engine {

Layers::Layers() {
  names[Default] = "Default";
  names[1] = "TransparentFX";
  names[2] = "Ignore Raycast";
  names[4] = "Water";
  names[UI] = "UI";
}

int Layers::NameToLayer(std::string_view name) const {
  // Free slots hold empty strings, so an empty name would otherwise match slot 3.
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i) {
    if (names[i] == name) return i;
  }
  return -1;
}

const std::string& Layers::LayerToName(int layer) const {
  static const std::string empty;
  return layer >= 0 && layer < kCount ? names[layer] : empty;
}

bool Layers::Name(int layer, std::string_view name) {
  if (layer < 0 || layer >= kCount || name.empty()) return false;
  if (names[layer] == name) return true;
  // Refuses to rename a taken slot or to put one name on two, where NameToLayer would find only
  // the lower.
  if (!names[layer].empty() || NameToLayer(name) >= 0) return false;
  names[layer] = std::string(name);
  return true;
}

int Layers::Define(std::string_view name) {
  if (int existing = NameToLayer(name); existing >= 0) return existing;
  for (int i = kFirstUserLayer; i < kCount; ++i) {
    if (names[i].empty()) {
      names[i] = std::string(name);
      return i;
    }
  }
  return -1;
}

uint32_t Layers::GetMask(std::initializer_list<std::string_view> list) const {
  uint32_t mask = 0;
  // Default (0) and UI (5) give 1 | 32 = 33.
  for (std::string_view name : list) mask |= MaskOf(NameToLayer(name));
  return mask;
}

}  // namespace engine
