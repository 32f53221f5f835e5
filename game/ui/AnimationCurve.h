#pragma once

#include <cstddef>
#include <vector>

namespace DUroreduvi::GUI {

// Keys of (time, value), evaluated with straight lines between keys and held
// flat outside them. Enough for the show and hide curves of screens.
class AnimationCurve {
 public:
  struct Key {
    float time = 0.0f;
    float value = 0.0f;
  };
  std::vector<Key> keys;

  AnimationCurve() = default;
  AnimationCurve(std::vector<Key> curveKeys) : keys(std::move(curveKeys)) {}  // NOLINT: reads like a literal
  static AnimationCurve Linear(float fromTime, float fromValue, float toTime, float toValue) {
    return AnimationCurve({{fromTime, fromValue}, {toTime, toValue}});
  }
  // Keys must be in ascending time.
  float Evaluate(float time) const;
  // Last key's time minus the first's; 0 with fewer than two keys.
  float Duration() const;
};

}  // namespace DUroreduvi::GUI
