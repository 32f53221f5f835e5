/*
 * Plays tweens and callbacks from one list of timed items. The building calls fill that list until
 * playback starts, then Begin sorts it and resets the playhead. Render turns a loop number and
 * time into playhead moves, and MoveTo walks the items forward or backward over the stretch
 * covered. Callbacks can end the sequence in the middle of a walk, so state is updated before they
 * run and `dead` is checked after.
 */
#include "engine/tween/Sequence.h"

#include "engine/log/Logger.h"
#include "engine/tween/Tween.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {
// Slack in seconds, so rounding can't make a callback miss its moment or fire twice.
constexpr double kEpsilon = 1e-6;
}  // namespace

Sequence& Sequence::Append(Tween& tween) {
  Place(duration, tween, "Append");
  return *this;
}

Sequence& Sequence::Join(Tween& tween) {
  // After appending 1 s and 2 s tweens, `lastPlaced` is 1 and `duration` is 3: Join starts at 1,
  // Append at 3.
  Place(lastPlaced, tween, "Join");
  return *this;
}

Sequence& Sequence::Insert(float atSeconds, Tween& tween) {
  Place(std::max(0.0f, atSeconds), tween, "Insert");
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (!CanChange("AppendInterval")) return *this;
  // A Join after the interval starts with the gap, not after it.
  lastPlaced = duration;
  duration += std::max(0.0f, seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  if (CanChange("AppendCallback")) PlaceCallback(duration, std::move(callback));
  return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
  if (CanChange("InsertCallback")) PlaceCallback(std::max(0.0f, atSeconds), std::move(callback));
  return *this;
}

bool Sequence::CanChange(const char* operation) {
  if (dead || started || elapsed > 0.0) {
    log.Warning("Sequence {}: {} ignored, the sequence is already playing or finished", id, operation);
    return false;
  }
  return true;
}

void Sequence::Place(double at, Tween& tween, const char* operation) {
  if (!CanChange(operation)) return;
  if (!tween.IsActive() || tween.IsNested() || tween.started || tween.elapsed > 0.0) {
    log.Warning("Sequence {}: {} ignored, tween {} is already running, nested or finished", id, operation,
                tween.Id());
    return;
  }
  if (tween.loops < 0) log.Warning("Sequence {}: endless tween {} plays one loop in a sequence", id, tween.Id());
  Item item;
  item.at = at;
  item.span = tween.Span();
  item.tween = &tween;
  items.push_back(std::move(item));
  tween.owner = this;
  lastPlaced = at;
  // An insert inside the timeline doesn't lengthen it, yet a following Join starts at the insert's
  // time.
  duration = std::max(duration, at + items.back().span);
}

void Sequence::PlaceCallback(double at, std::function<void()> callback) {
  Item item;
  item.at = at;
  item.callback = std::move(callback);
  items.push_back(std::move(item));
  lastPlaced = at;
  duration = std::max(duration, at);
}

void Sequence::Begin() {
  // Time order; among equal times, the order they were added in.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.at < b.at; });
  if (loopType == LoopType::Incremental) {
    log.Warning("Sequence {}: incremental loops play as restart", id);
    loopType = LoopType::Restart;
  }
  playLoop = 0;
  playhead = 0.0;
  // Makes callbacks at time 0 due on the first move.
  fresh = true;
}

void Sequence::Render(int loopIndex, double loopTime) {
  const bool yoyo = loopType == LoopType::Yoyo;
  // Finish every pass the frame went through, so nothing in them is skipped.
  while (playLoop < loopIndex) {
    const bool backwards = yoyo && playLoop % 2 == 1;
    // With a 2 s duration, going from loop 0 to 0.5 s into loop 1 moves to 2 first. Restart then
    // rewinds and moves to 0.5, while yoyo turns back to 1.5.
    MoveTo(backwards ? 0.0 : duration);
    if (dead) return;
    ++playLoop;
    if (!yoyo) RewindAll();
  }
  const bool backwards = yoyo && loopIndex % 2 == 1;
  MoveTo(backwards ? duration - loopTime : loopTime);
}

void Sequence::MoveTo(double head) {
  // Moved first: a callback that completes the sequence re-enters here and
  // must carry on from this head, not replay what this walk already fired.
  const double from = playhead;
  const bool wasFresh = fresh;
  playhead = head;
  fresh = false;
  if (head >= from) {
    PlayForward(from, head, wasFresh);
  } else {
    PlayBackward(from, head);
  }
}

void Sequence::PlayForward(double from, double to, bool fresh) {
  for (size_t i = 0; i < items.size() && !dead; ++i) {
    Item& item = items[i];
    if (item.callback) {
      // Covers times after `from` up to and including `to`, so a callback on the border of two
      // frames fires once. `fresh` adds the start itself.
      const bool passed = (fresh || item.at > from + kEpsilon) && item.at <= to + kEpsilon;
      if (passed) Call(item.callback, "sequence callback");
      continue;
    }
    if (item.tween == nullptr || item.ended || item.at > to + kEpsilon) continue;
    Tween& tween = *item.tween;
    const bool ended = tween.GoTo(std::clamp(to - item.at, 0.0, item.span));
    item.atStart = false;
    if (ended && tween.IsActive()) {
      // Set before the call, so a callback that re-enters the walk can't complete this tween
      // again.
      item.ended = true;
      tween.Call(tween.onComplete, "OnComplete");
    }
  }
}

void Sequence::PlayBackward(double from, double to) {
  // Latest first, so where two tweens drive one value the earlier one has the last word.
  for (size_t i = items.size(); i-- > 0 && !dead;) {
    Item& item = items[i];
    if (item.callback) {
      // Excludes `from` and includes `to`: a callback at the turning point already fired on the
      // way there and isn't repeated.
      if (item.at < from - kEpsilon && item.at >= to - kEpsilon) Call(item.callback, "sequence callback");
      continue;
    }
    if (item.tween == nullptr || !item.tween->started) continue;
    Tween& tween = *item.tween;
    // The playhead is now before this tween, so it shows its start value. `atStart` avoids
    // rewinding it again each frame.
    if (to < item.at) {
      if (!item.atStart) tween.Rewind();
      item.atStart = true;
      item.ended = false;
      continue;
    }
    // Still beyond the tween's end, so its end value stands.
    if (item.ended && to >= item.at + item.span) continue;
    item.ended = tween.GoTo(std::min(to - item.at, item.span));
    item.atStart = false;
  }
}

void Sequence::RewindAll() {
  for (size_t i = items.size(); i-- > 0;) {
    Item& item = items[i];
    if (item.tween == nullptr) continue;
    if (item.tween->started && !item.atStart) item.tween->Rewind();
    item.atStart = true;
    item.ended = false;
  }
  playhead = 0.0;
  // Callbacks at time 0 become due again for the next pass.
  fresh = true;
}

void Sequence::OnStopped() {
  for (Item& item : items) {
    if (item.tween != nullptr) item.tween->Kill(false);
  }
}

void Sequence::Forget(const Tweener& tween) {
  for (Item& item : items) {
    // Only the pointer is cleared; erasing the item would shift the list under a walk in progress.
    if (item.tween == &tween) item.tween = nullptr;
  }
}

}  // namespace engine

