#pragma once

#include <type_traits>

#include "engine/routines/Routine.h"

#include <cstdint>

namespace engine {

class Node;
class World;
class Collider;
struct Collision;

template <class T>
constexpr bool OverridesUpdate();
template <class T>
constexpr bool OverridesLateUpdate();

// Behaviour attached to a Node. The World calls the lifecycle hooks:
//   Awake      once, when the node is first active in the hierarchy (even if disabled)
//   OnEnable   each time the component becomes enabled on an active node
//   Start      once, before the component's first Update
//   Update / LateUpdate   every frame while enabled on an active node
//   OnDisable  when disabled, deactivated, or before destruction
//   OnDestroy  when destroyed at the end of the frame (only if Awake ran)
//   OnApplicationPause / OnApplicationQuit   when the application is paused,
//              resumed or closing (World::RaiseApplicationPause / RaiseApplicationQuit)
// Physics contacts arrive through OnTriggerEnter / OnCollisionEnter after the step.
class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  Node& GetNode() const { return *node; }
  World& GetWorld() const;

  bool IsEnabled() const { return enabled; }
  void SetEnabled(bool value);
  // Enabled, on a node active in the hierarchy, and not being destroyed.
  bool IsActiveAndEnabled() const;
  // Destroy was called on it (or on its node); it goes at the end of the frame.
  bool IsDestroyed() const { return destroyRequested || destroyed; }

  template <class T>
  T* GetComponent() const;

  // Routines run on the World's scheduler and belong to this component: they stop
  // when it is destroyed or its node is deactivated. Starting one on an inactive
  // node logs an error and returns an empty handle. The routine runs at once up
  // to its first wait.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Physics callbacks; the engine dispatches them after the physics step.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnCollisionEnter(Collision& /*collision*/) {}

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // A component type that does not override these never enters the World's
  // per-frame lists (see OverridesUpdate below), so thousands of renderers
  // and colliders cost nothing per frame.
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // The application went to the background (true) or came back (false), and
  // the application is closing. Raised through the World (see
  // World::RaiseApplicationPause / RaiseApplicationQuit) to every component
  // whose node is active, enabled or not.
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class Node;
  friend class World;
  friend class RoutineScheduler;
  // The hooks are protected: these must be able to name Component's own.
  template <class T>
  friend constexpr bool OverridesUpdate();
  template <class T>
  friend constexpr bool OverridesLateUpdate();

  // Brings Awake/OnEnable/OnDisable in line with the enabled flag and the node's
  // activity. The single place those hooks are called from.
  void RefreshLifecycle();

  Node* node = nullptr;
  bool enabled = true;
  bool awoken = false;
  bool started = false;
  bool live = false;  // OnEnable ran without a matching OnDisable
  bool startQueued = false;  // waiting in the World's pending-start list
  size_t updateSlot = SIZE_MAX;      // place in the World's Update list, if any
  size_t lateUpdateSlot = SIZE_MAX;  // and in its LateUpdate list
  bool wantsUpdate = true;      // T overrides Update; decided when added
  bool wantsLateUpdate = true;  // T overrides LateUpdate
  bool destroyRequested = false;
  bool destroyed = false;  // OnDestroy ran; the object is about to be freed
  size_t registryIndex = 0;
  int runningRoutines = 0;  // kept by the scheduler
};

// Whether a component type (or a class between it and Component) declares its
// own Update / LateUpdate. Naming the member through T finds the nearest
// declaration; one that is not Component's own, or one this code may not name
// (a protected or private override), means T overrides it. Both are friends of
// Component, so a type that inherits the protected no-op is told apart.
template <class T>
constexpr bool OverridesUpdate() {
  if constexpr (requires { &T::Update; }) {
    return !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
  } else {
    return true;
  }
}
template <class T>
constexpr bool OverridesLateUpdate() {
  if constexpr (requires { &T::LateUpdate; }) {
    return !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
  } else {
    return true;
  }
}

}  // namespace engine
