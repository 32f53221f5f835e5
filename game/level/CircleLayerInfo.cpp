#include "game/level/CircleLayerInfo.h"

#include <cstddef>

namespace game {

namespace {
constexpr float kTwoPi = 6.2831855f;
}

void BuildCircleLayers(int number, std::vector<CircleLayerInfo>& layers) {
  layers.clear();
  if (number <= 0) return;
  if (number < 6) {
    // Too few for the first real ring: the innermost holds none and there is
    // no outer ring to spread them over, so they share the ring of radius 0.7.
    layers.push_back({0, 0, 0.0f, 0.1f, 0.0f});
    layers.push_back({0, number, kTwoPi / static_cast<float>(number), 0.7f, 0.0f});
    return;
  }
  float r = 0.1f;
  while (number > 0) {
    const int capacity = static_cast<int>(r * kTwoPi / 0.7f);
    if (number >= capacity) {
      // An empty ring has no neighbours; its angle step stays 0 rather than 2π/0.
      const float radians = capacity > 0 ? kTwoPi / static_cast<float>(capacity) : 0.0f;
      layers.push_back({0, capacity, radians, r, 0.0f});
      r += 0.6f;
      number -= capacity;
    } else {
      const int count = static_cast<int>(layers.size());
      for (int k = number - 1; k >= 0; --k) {
        int idx = k % count;
        if (idx == 0) idx = 1;
        CircleLayerInfo& ring = layers[static_cast<size_t>(idx)];
        ring.Number += 1;
        ring.Radians = kTwoPi / static_cast<float>(ring.Number);
      }
      number = 0;
    }
  }
}

}  // namespace game
