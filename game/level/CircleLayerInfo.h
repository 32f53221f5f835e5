#pragma once

#include <vector>

namespace game {

// One ring of a ring layout (neutral rings, truck riders).
struct CircleLayerInfo {
  int Layer = 0;  // always 0
  int Number = 0;
  float Radians = 0.0f;  // angle between neighbours, 2π / Number
  float Radius = 0.0f;
  float Angle = 0.0f;  // always 0
};

// Rings from radius 0.1 outward, 0.6 apart, each holding as many as fit 0.7
// apart; what does not fill another ring is spread over the outer rings, never
// the innermost (which holds none). Fills `layers` (cleared first). Numbers of
// 1 to 5 fit no ring: they give an empty list.
void BuildCircleLayers(int number, std::vector<CircleLayerInfo>& layers);

}  // namespace game
