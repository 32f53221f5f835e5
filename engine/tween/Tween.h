#pragma once

#include "engine/tween/Ease.h"
#include "engine/tween/Tweener.h"

#include <memory>

namespace engine {

class TweenTrack;

// One value moving from where it is when the tween starts (after its delay) to
// a target over a duration. Created by the TweenManager.
class Tween final : public TweenerOptions<Tween> {
 public:
  ~Tween() override;

  Tween& SetEase(Ease value) {
    ease = value;
    return *this;
  }
  // The target is an offset from the start value: added to it, or for rotations
  // turned on top of it. Read when the tween starts.
  Tween& SetRelative(bool value = true) {
    relative = value;
    return *this;
  }
  Ease GetEase() const { return ease; }
  // One loop, in seconds.
  float Duration() const { return duration; }

 private:
  friend class TweenManager;
  friend class Sequence;

  // A null track makes a tween that only keeps time (delayed calls).
  Tween(TweenId id, Logger& log, float duration, std::unique_ptr<TweenTrack> track);

  double LoopDuration() const override { return duration; }
  void Begin() override;
  void Render(int loop, double loopTime) override;
  void Rewind() override;
  bool TargetGone() const override;

  float duration;
  Ease ease = Ease::OutQuad;
  bool relative = false;
  std::unique_ptr<TweenTrack> track;
};

}  // namespace engine
