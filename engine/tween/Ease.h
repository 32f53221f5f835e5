#pragma once

namespace engine {

// Easing curves for tweens. Every tween starts out as OutQuad.
enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// Maps a linear fraction t of a tween's time to the eased fraction of its way.
// t is clamped to [0, 1]; the result is exactly 0 at t = 0 and exactly 1 at t = 1,
// and may leave [0, 1] in between (back, elastic).
float Evaluate(Ease ease, float t);

}  // namespace engine
