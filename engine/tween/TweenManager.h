#pragma once

#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweener.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class Logger;
class Node;
struct Time;

// Runs every tween, sequence and delayed call of one World. The World calls
// Advance once per frame, after routines and before LateUpdate.
//
// Creation returns a reference for chaining settings; it stays valid until the
// tween completes or is killed. A tween created during Advance (from a callback)
// takes its first step on the next frame. Start values are read when a tween
// starts, after its delay, so chained tweens pick up where the last one ended.
// Callbacks may create, kill or complete any tween, their own included.
class TweenManager {
 public:
  TweenManager(const Time& time, Logger& log);
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // --- Node tweens: the node is their target, and they stop quietly once it is destroyed ---
  Tween& Move(Node& node, glm::vec3 position, float duration);
  Tween& LocalMove(Node& node, glm::vec3 localPosition, float duration);
  Tween& Rotate(Node& node, glm::quat rotation, float duration);
  Tween& Rotate(Node& node, glm::vec3 eulerDegrees, float duration);
  Tween& LocalRotate(Node& node, glm::quat localRotation, float duration);
  Tween& LocalRotate(Node& node, glm::vec3 eulerDegrees, float duration);
  // Local scale.
  Tween& Scale(Node& node, glm::vec3 scale, float duration);
  Tween& Scale(Node& node, float uniformScale, float duration);

  // --- Any value behind a getter and a setter (field of view, colours, ...) ---
  Tween& To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
  Tween& To(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, glm::vec3 end,
            float duration);
  Tween& To(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, glm::vec4 end,
            float duration);
  // Only the alpha (w) of a colour; the other channels are left as they are.
  Tween& Fade(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, float alpha,
              float duration);
  // A number from `from` to `to`, handed to onUpdate every step.
  Tween& Float(float from, float to, float duration, std::function<void(float)> onUpdate);

  // An empty timeline to fill with Append, Join, Insert, ...
  Sequence& NewSequence();

  // Runs action once after `seconds`; screen and end-of-level waits use real time.
  // Kill(id) cancels it, Complete(id) runs it at once.
  TweenId DelayedCall(float seconds, std::function<void()> action, bool realTime = true);

  // Steps every running tween by the frame's deltaTime, or unscaledDeltaTime for
  // real-time ones. A tween reaching its end is set exactly to its end value,
  // then OnComplete fires, then OnKill.
  void Advance();

  // Stops a tween, sequence or delayed call (see Tweener::Kill). False if it was
  // not running.
  bool Kill(TweenId id, bool complete = false);
  // Kill(id, true).
  bool Complete(TweenId id);
  bool IsActive(TweenId id) const;
  // Stops everything whose target is `target`; returns how many were stopped.
  int KillTarget(const void* target, bool complete = false);
  void KillAll(bool complete = false);
  // Quietly stops, in one pass, every tween targeting one of these nodes and
  // every node tween whose node is being destroyed, whatever its target.
  void KillForDestroyedNodes(const std::unordered_set<const void*>& nodes);
  // Running tweens, sequences and delayed calls; a tween inside a sequence counts with it.
  size_t ActiveCount() const;

 private:
  template <class T>
  Tween& Create(std::function<T()> getter, std::function<void(T)> setter, T end, float duration,
                const Node* node);
  Tween& Adopt(std::unique_ptr<Tween> tween);
  Tweener* Find(TweenId id) const;
  void RemoveDead();

  const Time& time;
  Logger& log;
  TweenId nextId = 1;
  std::vector<std::unique_ptr<Tweener>> tweeners;  // in creation order
  std::unordered_map<TweenId, Tweener*> byId;
  int busy = 0;  // nesting depth of Advance / KillTarget / KillAll: removal waits for 0
  bool advancing = false;
};

}  // namespace engine
