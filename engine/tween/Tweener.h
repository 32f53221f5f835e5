#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

class Logger;
class Sequence;

using TweenId = uint64_t;
inline constexpr TweenId kNoTween = 0;

enum class LoopType {
  Restart,      // every loop runs from the start value to the end value
  Yoyo,         // every second loop runs back from the end to the start
  Incremental,  // every loop carries on from where the previous one ended
};

// What tweens, sequences and delayed calls share: their clock (delay, loops,
// game or real time), the target they belong to and their callbacks.
//
// The TweenManager owns every Tweener. A reference handed out at creation stays
// valid until the tweener completes or is killed; the memory is reclaimed at the
// end of the next Advance, so callbacks running at that moment are safe.
class Tweener {
 public:
  Tweener(const Tweener&) = delete;
  Tweener& operator=(const Tweener&) = delete;
  virtual ~Tweener() = default;

  TweenId Id() const { return id; }
  // False once it has completed or been killed.
  bool IsActive() const { return !dead; }
  const void* GetTarget() const { return target; }
  bool IsRealTime() const { return realTime; }
  // Placed in a sequence, which drives it from then on.
  bool IsNested() const { return owner != nullptr; }
  float GetDelay() const { return delay; }
  int GetLoops() const { return loops; }

  // Stops it for good. With complete it first jumps to its end value and fires
  // OnComplete (an endless one ends the loop it is in). OnKill fires either way.
  void Kill(bool complete = false);

 protected:
  Tweener(TweenId id, Logger& log) : id(id), log(log) {}

  // Length of one loop in seconds.
  virtual double LoopDuration() const = 0;
  // The first moment past the delay: read start values.
  virtual void Begin() = 0;
  // Shows the state loopTime seconds into loop number `loop` (0-based).
  virtual void Render(int loop, double loopTime) = 0;
  // Shows the start values again (a sequence replaying from its start).
  virtual void Rewind() {}
  // The object it animates is gone; it then stops without a word.
  virtual bool TargetGone() const { return false; }
  // Called once it is dead, after OnKill.
  virtual void OnStopped() {}

  // Moves to t seconds after its first step, delay included. Returns true when
  // the last loop is done. A tween whose target is gone is killed instead.
  bool GoTo(double t);
  void RenderEnd();
  // Marks it dead and fires OnComplete (when completed) and OnKill.
  void Finish(bool completed);
  // Runs a user callback; an exception is logged, never let through a frame.
  void Call(const std::function<void()>& callback, const char* what);
  // Loops to run: -1 endless; an empty loop runs once, since it cannot repeat.
  int ResolvedLoops() const;
  // Delay plus every loop; an endless tweener counts one loop.
  double Span() const;

  TweenId id;
  Logger& log;
  const void* target = nullptr;
  float delay = 0.0f;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  bool realTime = false;
  std::function<void()> onComplete;
  std::function<void()> onUpdate;
  std::function<void()> onKill;

  Sequence* owner = nullptr;
  double elapsed = 0.0;  // seconds since its first step, delay included
  int loop = 0;          // the loop it is in
  bool started = false;  // past the delay, start values read
  bool stopping = false;
  bool dead = false;

 private:
  friend class TweenManager;
  friend class Sequence;
};

// The fluent setters, returning the concrete type so calls chain:
//   tweens.Move(node, target, 0.5f).SetEase(Ease::OutBack).SetDelay(0.2f);
template <class Self>
class TweenerOptions : public Tweener {
 public:
  Self& SetDelay(float seconds) {
    delay = std::max(0.0f, seconds);
    return AsSelf();
  }
  // count: number of loops, -1 for endless (0 counts as 1).
  Self& SetLoops(int count, LoopType type = LoopType::Restart) {
    loops = count < 0 ? -1 : std::max(1, count);
    loopType = type;
    return AsSelf();
  }
  // Real time keeps running while the game is paused (timeScale 0).
  Self& SetUpdate(bool useRealTime) {
    realTime = useRealTime;
    return AsSelf();
  }
  // KillTarget(target) stops everything that belongs to it.
  Self& SetTarget(const void* value) {
    target = value;
    return AsSelf();
  }
  Self& OnComplete(std::function<void()> callback) {
    onComplete = std::move(callback);
    return AsSelf();
  }
  // After every step that changed the value.
  Self& OnUpdate(std::function<void()> callback) {
    onUpdate = std::move(callback);
    return AsSelf();
  }
  // When it dies for any reason, after OnComplete if it completed.
  Self& OnKill(std::function<void()> callback) {
    onKill = std::move(callback);
    return AsSelf();
  }

 protected:
  using Tweener::Tweener;

 private:
  Self& AsSelf() { return static_cast<Self&>(*this); }
};

}  // namespace engine
