#pragma once

// The value a tween drives. Internal to engine/tween.

#include "engine/core/Node.h"
#include "engine/math/Rotation.h"

#include <functional>
#include <utility>

namespace engine {

class TweenTrack {
 public:
  virtual ~TweenTrack() = default;
  // Reads the start value. A relative end is then taken as an offset from it.
  virtual void Capture(bool relative) = 0;
  // Writes the value `eased` of the way through loop number `increment` of an
  // incremental tween (0 for the other loop types).
  virtual void Apply(float eased, int increment) = 0;
  // The node the value lives on is being destroyed.
  virtual bool TargetGone() const { return false; }
};

// Arithmetic per value type. Vectors interpolate linearly, rotations along the
// shorter arc; ends are hit exactly so a finished tween sits on its target.
namespace tweenmath {

template <class T>
T Lerp(T a, T b, float t) {
  if (t == 0.0f) return a;
  if (t == 1.0f) return b;
  return a * (1.0f - t) + b * t;
}
template <class T>
T Difference(T from, T to) { return to - from; }
template <class T>
T Advance(T from, T step, int times) { return from + step * static_cast<float>(times); }

inline Quaternion Lerp(Quaternion a, Quaternion b, float t) {
  if (t == 0.0f) return a;
  if (t == 1.0f) return b;
  return SlerpUnclamped(a, b, t);  // back and elastic eases overshoot
}
inline Quaternion Difference(Quaternion from, Quaternion to) { return glm::inverse(from) * to; }
inline Quaternion Advance(Quaternion from, Quaternion step, int times) {
  if (times == 0) return from;
  const float angle = glm::angle(step);
  if (angle == 0.0f) return from;
  return from * glm::angleAxis(angle * static_cast<float>(times), glm::axis(step));
}

}  // namespace tweenmath

// A value read and written through a getter and a setter. `node`, when given,
// is the node both act on, so the tween can stop once it is destroyed.
template <class T>
class PropertyTrack final : public TweenTrack {
 public:
  PropertyTrack(std::function<T()> getter, std::function<void(T)> setter, T end, const Node* node)
      : getter(std::move(getter)), setter(std::move(setter)), end(end), start(end), step(end), node(node) {}

  void Capture(bool relative) override {
    start = getter ? getter() : end;
    if (relative) end = tweenmath::Advance(start, end, 1);
    step = tweenmath::Difference(start, end);
  }

  void Apply(float eased, int increment) override {
    if (!setter) return;
    if (increment == 0) {
      setter(tweenmath::Lerp(start, end, eased));
      return;
    }
    const T from = tweenmath::Advance(start, step, increment);
    setter(tweenmath::Lerp(from, tweenmath::Advance(start, step, increment + 1), eased));
  }

  bool TargetGone() const override { return node != nullptr && node->IsDestroyed(); }

 private:
  std::function<T()> getter;
  std::function<void(T)> setter;
  T end;
  T start;
  T step;
  const Node* node;
};

}  // namespace engine
