#pragma once

#include "engine/tween/Tweener.h"

#include <functional>
#include <vector>

namespace engine {

class Tween;

// Tweens and callbacks laid out on one timeline and played as one: a tween put
// in a sequence is driven by it, not on its own. Lay the timeline out before
// the first Advance; once the sequence has started it no longer changes.
//
// A nested tween occupies its delay plus all its loops (an endless one counts
// one loop), measured when it is placed: give it its delay and loops first. Callbacks fire when the playhead passes them, also on the way back
// of a yoyo loop. Incremental loops play as Restart in a sequence.
class Sequence final : public TweenerOptions<Sequence> {
 public:
  // After everything added so far.
  Sequence& Append(Tween& tween);
  // Starting together with whatever was added just before.
  Sequence& Join(Tween& tween);
  Sequence& Insert(float atSeconds, Tween& tween);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& InsertCallback(float atSeconds, std::function<void()> callback);

  // One loop, in seconds.
  float Duration() const { return static_cast<float>(duration); }

 private:
  friend class TweenManager;
  friend class Tweener;

  struct Item {
    double at = 0.0;
    double span = 0.0;
    Tween* tween = nullptr;  // null for a callback, or once the tween has died
    std::function<void()> callback;
    bool ended = false;      // the tween sits on its end value
    bool atStart = true;     // the tween shows its start value (or has not started)
  };

  Sequence(TweenId id, Logger& log) : TweenerOptions<Sequence>(id, log) {}

  double LoopDuration() const override { return duration; }
  void Begin() override;
  void Render(int loop, double loopTime) override;
  void OnStopped() override;

  bool CanChange(const char* operation);
  void Place(double at, Tween& tween, const char* operation);
  void PlaceCallback(double at, std::function<void()> callback);
  void MoveTo(double head);
  void PlayForward(double from, double to, bool fromStart);
  void PlayBackward(double from, double to);
  void RewindAll();
  // A nested tween died; its slot on the timeline stays, empty.
  void Forget(const Tweener& tween);

  std::vector<Item> items;
  double duration = 0.0;
  double lastPlaced = 0.0;  // where Join puts the next tween
  int playLoop = 0;
  double playhead = 0.0;
  bool fresh = true;  // at the start of a pass: callbacks at the start time still due
};

}  // namespace engine
