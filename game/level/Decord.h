#pragma once

#include <vector>

namespace engine {
class Node;
class RandomSource;
}  // namespace engine

namespace game {

// One decoration set of a road piece, shown only on roads of its theme.
struct Decord {
  int ThemeID = 0;
  engine::Node* Root = nullptr;
  std::vector<engine::Node*> DecordTransforms;  // the individual props

  // Each prop shows with even odds and, when shown, is turned 0° or 90° about
  // the vertical (its x and z angles stay).
  void RandomTransform(engine::RandomSource& random) const;
};

}  // namespace game
