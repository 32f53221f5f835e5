/*
 * Evaluates a curve of time-sorted keys by finding the segment that contains the time and
 * interpolating linearly inside it.
 */
#include "game/ui/AnimationCurve.h"

namespace DUroreduvi::GUI {

float AnimationCurve::Evaluate(float time) const {
  if (keys.empty()) return 0.0f;
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const Key& b = keys[i];
    if (time > b.time) continue;
    const Key& a = keys[i - 1];
    const float span = b.time - a.time;
    if (span <= 0.0f) return b.value;
    // With keys (0, 0) and (2, 10), time 0.5 gives 10 * 0.25 = 2.5.
    return a.value + (b.value - a.value) * ((time - a.time) / span);
  }
  return keys.back().value;
}

float AnimationCurve::Duration() const { return keys.size() < 2 ? 0.0f : keys.back().time - keys.front().time; }

}  // namespace DUroreduvi::GUI
