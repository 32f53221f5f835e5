/*
 * Turns a loop number and time into an eased fraction for the track, after Begin has captured the
 * track's starting state. Without a track, these steps do nothing.
 */
#include "engine/tween/Tween.h"

#include "engine/tween/TweenTrack.h"

namespace engine {

Tween::Tween(TweenId id, Logger& log, float duration, std::unique_ptr<TweenTrack> track)
    : TweenerOptions<Tween>(id, log), duration(std::max(0.0f, duration)), track(std::move(track)) {}

Tween::~Tween() = default;

void Tween::Begin() {
  if (track) track->Capture(relative);
}

void Tween::Render(int loopIndex, double loopTime) {
  if (!track) return;
  // Zero duration goes straight to the end, avoiding a division by zero; 0.5 s of 2 s gives 0.25.
  float fraction = duration > 0.0f ? static_cast<float>(loopTime / duration) : 1.0f;
  // A yoyo's way back replays the curve backwards in time.
  if (loopType == LoopType::Yoyo && loopIndex % 2 == 1) fraction = 1.0f - fraction;
  const int increment = loopType == LoopType::Incremental ? loopIndex : 0;
  track->Apply(Evaluate(ease, fraction), increment);
}

void Tween::Rewind() {
  if (track) track->Apply(0.0f, 0);
}

bool Tween::TargetGone() const { return track && track->TargetGone(); }

}  // namespace engine
