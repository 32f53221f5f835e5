#include "engine/tween/Tweener.h"

#include "engine/log/Logger.h"
#include "engine/tween/Sequence.h"

#include <cmath>
#include <exception>
#include <utility>

namespace engine {

namespace {
// Frame steps are floats summed in double; within this a boundary counts as reached,
// so a 1 s tween stepped 60 times by 1/60 lands on frame 60 whatever the rounding.
constexpr double kEpsilon = 1e-6;
// Keeps the loop index of an endless tween representable.
constexpr double kMaxLoopIndex = 1e9;
}  // namespace

void Tweener::Kill(bool complete) {
  if (dead || stopping) return;
  stopping = true;
  if (complete && TargetGone()) complete = false;
  if (complete) RenderEnd();
  Finish(complete);
}

int Tweener::ResolvedLoops() const {
  if (LoopDuration() <= 0.0) return 1;
  // A sequence gives an endless tween one loop (see Sequence::Place).
  if (loops < 0 && owner != nullptr) return 1;
  return loops;
}

double Tweener::Span() const {
  const int count = ResolvedLoops();
  return delay + LoopDuration() * (count > 0 ? count : 1);
}

bool Tweener::GoTo(double t) {
  if (dead) return false;
  if (TargetGone()) {
    Finish(false);
    return false;
  }
  elapsed = t;
  if (t + kEpsilon < delay) {
    if (started) Rewind();
    return false;
  }
  if (!started) {
    started = true;
    Begin();
  }
  const double duration = LoopDuration();
  const int count = ResolvedLoops();
  const double active = std::max(0.0, t - delay);
  const bool ended = count > 0 && active + kEpsilon >= duration * count;
  if (ended) {
    loop = count - 1;
    Render(loop, duration);
  } else {
    loop = static_cast<int>(std::min(std::floor(active / duration), kMaxLoopIndex));
    Render(loop, std::max(0.0, active - loop * duration));
  }
  if (dead) return false;
  Call(onUpdate, "OnUpdate");
  return ended && !dead;
}

void Tweener::RenderEnd() {
  if (dead || TargetGone()) return;
  if (!started) {
    started = true;
    Begin();
  }
  const int count = ResolvedLoops();
  if (count > 0) loop = count - 1;
  Render(loop, LoopDuration());
  if (!dead) Call(onUpdate, "OnUpdate");
}

void Tweener::Finish(bool completed) {
  if (dead) return;
  dead = true;
  // Moved out first: each fires once, and may safely replace itself meanwhile.
  const auto complete = std::move(onComplete);
  const auto kill = std::move(onKill);
  if (completed) Call(complete, "OnComplete");
  Call(kill, "OnKill");
  // Its sequence must not reach it any more: the memory goes at the next clean-up.
  if (owner != nullptr) owner->Forget(*this);
  OnStopped();
}

void Tweener::Call(const std::function<void()>& callback, const char* what) {
  if (!callback) return;
  try {
    callback();
  } catch (const std::exception& e) {
    log.Error("Tween {}: {} threw: {}", id, what, e.what());
  } catch (...) {
    log.Error("Tween {}: {} threw a non-standard exception", id, what);
  }
}

}  // namespace engine
