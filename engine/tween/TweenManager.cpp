/*
 * Creates tweens, sequences and delayed calls, steps them each frame and stops them on request.
 * Creation wraps a getter and a setter in a track, hands the tween to the owning list and indexes
 * it by id. Advance moves the free-standing tweeners on by the frame's time and finishes those
 * whose last loop is done; nested ones are left to their sequence. Killing merely marks a tweener
 * dead: its memory and id entry stay until the clean-up at the end of Advance, so callbacks may
 * create or kill tweeners while a loop is running.
 */
#include "engine/tween/TweenManager.h"

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/log/Logger.h"
#include "engine/math/Rotation.h"
#include "engine/tween/TweenTrack.h"

#include <algorithm>
#include <cassert>

namespace engine {

namespace {

// Holds off removal of dead tweeners while anything iterates over them.
class BusyScope {
 public:
  // A counter rather than a flag, because scopes nest: a callback inside Advance may call
  // KillTarget, and the end of that inner scope must leave the depth at 1, not 0.
  explicit BusyScope(int& depth) : depth(depth) { ++depth; }
  ~BusyScope() { --depth; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  int& depth;
};

}  // namespace

// Both arguments are kept as references, so the clock and the logger must outlive the manager.
TweenManager::TweenManager(const Time& time, Logger& log) : time(time), log(log) {}

// Dropped without callbacks: whatever they would touch is being torn down too.
TweenManager::~TweenManager() = default;

template <class T>
Tween& TweenManager::Create(std::function<T()> getter, std::function<void(T)> setter, T end, float duration,
                            const Node* node) {
  auto track = std::make_unique<PropertyTrack<T>>(std::move(getter), std::move(setter), end, node);
  // Plain new because Tween's constructor is private and open to this class as a friend, which
  // make_unique is not. Ids count up from 1, so kNoTween (0) is not handed out.
  Tween& tween = Adopt(std::unique_ptr<Tween>(new Tween(nextId++, log, duration, std::move(track))));
  // Lets KillTarget(node) find the tween. A later SetTarget may replace this, but the track keeps
  // its own node pointer for TargetGone.
  if (node != nullptr) tween.SetTarget(node);
  return tween;
}

Tween& TweenManager::Adopt(std::unique_ptr<Tween> tween) {
  Tween& ref = *tween;
  // The raw pointer stays good when the vector grows, since only the unique_ptrs move and not the
  // tweens they own.
  byId.emplace(ref.Id(), &ref);
  tweeners.push_back(std::move(tween));
  return ref;
}

// ---- node tweens ----

Tween& TweenManager::Move(Node& node, glm::vec3 position, float duration) {
  // The lambdas hold a raw pointer, so the node's memory must still exist when the track asks it
  // whether it is destroyed.
  Node* n = &node;
  return Create<glm::vec3>([n] { return n->GetPosition(); }, [n](glm::vec3 v) { n->SetPosition(v); }, position,
                           duration, n);
}

Tween& TweenManager::LocalMove(Node& node, glm::vec3 localPosition, float duration) {
  Node* n = &node;
  return Create<glm::vec3>([n] { return n->GetLocalPosition(); }, [n](glm::vec3 v) { n->SetLocalPosition(v); },
                           localPosition, duration, n);
}

Tween& TweenManager::Rotate(Node& node, glm::quat rotation, float duration) {
  Node* n = &node;
  return Create<glm::quat>([n] { return n->GetRotation(); }, [n](glm::quat q) { n->SetRotation(q); }, rotation,
                           duration, n);
}

Tween& TweenManager::Rotate(Node& node, glm::vec3 eulerDegrees, float duration) {
  // The angles collapse into one orientation, so full turns are lost: 360 degrees ends at the same
  // rotation as 0.
  return Rotate(node, Euler(eulerDegrees), duration);
}

Tween& TweenManager::LocalRotate(Node& node, glm::quat localRotation, float duration) {
  Node* n = &node;
  return Create<glm::quat>([n] { return n->GetLocalRotation(); }, [n](glm::quat q) { n->SetLocalRotation(q); },
                           localRotation, duration, n);
}

Tween& TweenManager::LocalRotate(Node& node, glm::vec3 eulerDegrees, float duration) {
  return LocalRotate(node, Euler(eulerDegrees), duration);
}

Tween& TweenManager::Scale(Node& node, glm::vec3 scale, float duration) {
  Node* n = &node;
  return Create<glm::vec3>([n] { return n->GetLocalScale(); }, [n](glm::vec3 v) { n->SetLocalScale(v); }, scale,
                           duration, n);
}

Tween& TweenManager::Scale(Node& node, float uniformScale, float duration) {
  return Scale(node, glm::vec3(uniformScale), duration);
}

// ---- values ----

Tween& TweenManager::To(std::function<float()> getter, std::function<void(float)> setter, float end,
                        float duration) {
  // Without a node the track's TargetGone stays false, so the caller has to kill the tween before
  // anything the getter or setter refers to goes away.
  return Create<float>(std::move(getter), std::move(setter), end, duration, nullptr);
}

Tween& TweenManager::To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, glm::vec3 end,
                        float duration) {
  return Create<glm::vec3>(std::move(getter), std::move(setter), end, duration, nullptr);
}

Tween& TweenManager::To(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, glm::vec4 end,
                        float duration) {
  return Create<glm::vec4>(std::move(getter), std::move(setter), end, duration, nullptr);
}

Tween& TweenManager::Fade(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, float alpha,
                          float duration) {
  // Tween the alpha alone and merge it into the colour as it is at each step, so
  // a colour change made meanwhile by someone else survives.
  auto readAlpha = [getter] { return getter ? getter().w : 0.0f; };
  // The getter is copied, not moved, as both lambdas need it. If red is being faded and someone
  // sets green halfway, the next step reads green, replaces its w and writes green back.
  auto writeAlpha = [getter, setter = std::move(setter)](float value) {
    if (!getter || !setter) return;
    glm::vec4 colour = getter();
    colour.w = value;
    setter(colour);
  };
  return Create<float>(std::move(readAlpha), std::move(writeAlpha), alpha, duration, nullptr);
}

Tween& TweenManager::Float(float from, float to, float duration, std::function<void(float)> onUpdate) {
  // The constant getter makes Capture read `from` as the start value, so nothing outside has to
  // store the number between steps.
  return Create<float>([from] { return from; }, std::move(onUpdate), to, duration, nullptr);
}

Sequence& TweenManager::NewSequence() {
  auto owned = std::unique_ptr<Sequence>(new Sequence(nextId++, log));
  Sequence& ref = *owned;
  byId.emplace(ref.Id(), &ref);
  tweeners.push_back(std::move(owned));
  return ref;
}

TweenId TweenManager::DelayedCall(float seconds, std::function<void()> action, bool realTime) {
  // With no length and no track the tween is over on the first step that reaches the delay. For
  // 0.5 s and steps of 0.2 s, the elapsed time goes 0.2, 0.4, 0.6, and the action runs on the
  // third.
  Tween& call = Adopt(std::unique_ptr<Tween>(new Tween(nextId++, log, 0.0f, nullptr)));
  call.SetDelay(seconds).SetUpdate(realTime).OnComplete(std::move(action));
  return call.Id();
}

// ---- running ----

void TweenManager::Advance() {
  assert(!advancing && "TweenManager::Advance called from inside a tween callback");
  // Where asserts are compiled out, a nested call is ignored instead of stepping tweeners twice in
  // one frame.
  if (advancing) return;
  advancing = true;
  {
    // The inner block ends this scope before RemoveDead below, which would otherwise see busy
    // above 0 and return without removing anything.
    BusyScope scope(busy);
    // Only those that existed when the frame's step began; later ones wait a frame.
    const size_t count = tweeners.size();
    for (size_t i = 0; i < count; ++i) {
      // Indexing, not iterators: a callback that creates a tween may reallocate the vector, while
      // the tweener itself stays where it is.
      Tweener& tweener = *tweeners[i];
      if (!tweener.IsActive() || tweener.IsNested()) continue;
      const double step = tweener.IsRealTime() ? time.unscaledDeltaTime : time.deltaTime;
      // GoTo takes an absolute time and stores it in elapsed. It returns false for a tweener that
      // died on the way, so Finish is not asked to complete a killed one.
      if (tweener.GoTo(tweener.elapsed + step)) tweener.Finish(true);
    }
  }
  advancing = false;
  RemoveDead();
}

void TweenManager::RemoveDead() {
  if (busy > 0) return;
  for (const auto& tweener : tweeners) {
    // Ids go first, while the tweeners they point to still exist; the other order would leave
    // dangling pointers in byId.
    if (!tweener->IsActive()) byId.erase(tweener->Id());
  }
  std::erase_if(tweeners, [](const std::unique_ptr<Tweener>& tweener) { return !tweener->IsActive(); });
}

Tweener* TweenManager::Find(TweenId id) const {
  const auto found = byId.find(id);
  return found == byId.end() ? nullptr : found->second;
}

bool TweenManager::Kill(TweenId id, bool complete) {
  Tweener* tweener = Find(id);
  // Find can still return a dead tweener, because its id stays in the map until the next clean-up.
  if (tweener == nullptr || !tweener->IsActive()) return false;
  tweener->Kill(complete);
  return true;
}

bool TweenManager::Complete(TweenId id) { return Kill(id, true); }

bool TweenManager::IsActive(TweenId id) const {
  const Tweener* tweener = Find(id);
  return tweener != nullptr && tweener->IsActive();
}

int TweenManager::KillTarget(const void* target, bool complete) {
  if (target == nullptr) return 0;
  BusyScope scope(busy);
  int stopped = 0;
  // Fixed before any callback runs, so tweeners that callbacks create for the same target are left
  // running.
  const size_t count = tweeners.size();
  // Free-standing ones first, so a sequence of the target settles its own tweens.
  for (const bool nestedPass : {false, true}) {
    for (size_t i = 0; i < count; ++i) {
      Tweener& tweener = *tweeners[i];
      // A nested tween already stopped along with its sequence in the first pass is inactive by
      // the second, so it is not counted again.
      if (!tweener.IsActive() || tweener.IsNested() != nestedPass || tweener.GetTarget() != target) continue;
      tweener.Kill(complete);
      ++stopped;
    }
  }
  return stopped;
}

void TweenManager::KillAll(bool complete) {
  BusyScope scope(busy);
  const size_t count = tweeners.size();
  for (size_t i = 0; i < count; ++i) {
    Tweener& tweener = *tweeners[i];
    if (tweener.IsActive() && !tweener.IsNested()) tweener.Kill(complete);
  }
}

void TweenManager::KillForDestroyedNodes(const std::unordered_set<const void*>& nodes) {
  BusyScope scope(busy);
  const size_t count = tweeners.size();
  // Free-standing ones first, as in KillTarget. A node tween may be grouped
  // under another target, so its own node is asked too.
  for (const bool nestedPass : {false, true}) {
    for (size_t i = 0; i < count; ++i) {
      Tweener& tweener = *tweeners[i];
      if (!tweener.IsActive() || tweener.IsNested() != nestedPass) continue;
      // Kill(false) skips the jump to the end value, so no setter writes to a dying node; OnKill
      // still fires.
      if (nodes.contains(tweener.GetTarget()) || tweener.TargetGone()) tweener.Kill(false);
    }
  }
}

size_t TweenManager::ActiveCount() const {
  return static_cast<size_t>(std::count_if(tweeners.begin(), tweeners.end(), [](const auto& tweener) {
    return tweener->IsActive() && !tweener->IsNested();
  }));
}

}  // namespace engine
