/*
 * Drives a component's lifecycle hooks from two inputs, its own enabled flag and its node's
 * activity. SetEnabled records the flag and asks the World for a lifecycle pass, and
 * RefreshLifecycle runs just the hooks that bring `live` in line.
 */
#include "engine/core/Component.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"

namespace engine {

World& Component::GetWorld() const { return node->GetWorld(); }

void Component::SetEnabled(bool value) {
  if (enabled == value) return;
  enabled = value;
  GetWorld().RequestLifecycle(*this);
}

bool Component::IsActiveAndEnabled() const { return live; }

void Component::RefreshLifecycle() {
  if (destroyed) return;
  const bool nodeActive = node->IsActiveInHierarchy();
  if (nodeActive && !awoken) {
    awoken = true;
    Awake();
    // Awake may destroy the component or flip the node, which leaves nodeActive stale, so nothing
    // below may act on it.
    if (destroyed || node->IsActiveInHierarchy() != nodeActive) return;
  }
  const bool wantLive = enabled && nodeActive;
  if (wantLive && !live) {
    // Set before OnEnable, so a nested refresh from the hook does not enable it twice.
    live = true;
    GetWorld().OnLiveChanged(*this);
    // Start waits for the first frame the component is live.
    if (!started) GetWorld().QueueStart(*this);
    OnEnable();
  } else if (!wantLive && live) {
    live = false;
    GetWorld().OnLiveChanged(*this);
    OnDisable();
  }
  // Routines belong to the active object, not to the enabled flag.
  if (!nodeActive) GetWorld().GetRoutines().StopAllOf(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!node->IsActiveInHierarchy() || destroyed) {
    GetWorld().GetLog().Error("Routine not started: node '{}' is inactive", node->GetName());
    return {};
  }
  return GetWorld().GetRoutines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { GetWorld().GetRoutines().Stop(handle); }

void Component::StopAllRoutines() { GetWorld().GetRoutines().StopAllOf(*this); }

}  // namespace engine
