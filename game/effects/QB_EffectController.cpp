/*
 * Restarts a particle effect and times its return to the pool. PlayFromPool spawns a node, Of
 * finds or adds its controller, and Play restarts the particles and then the timer. The delay
 * itself is a routine of the QB_AutoDestroy that Awake looks up or adds.
 */
#include "game/effects/QB_EffectController.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/pool/PoolManager.h"
#include "engine/render/ParticleSystem.h"
#include "game/effects/QB_AutoDestroy.h"

namespace game {

void QB_EffectController::Awake() {
  if (effect == nullptr) effect = GetComponent<engine::ParticleSystem>();
  if (autoDestroy == nullptr) autoDestroy = GetComponent<QB_AutoDestroy>();
  // Without one the effect would never go back to its pool.
  if (autoDestroy == nullptr) autoDestroy = &GetNode().AddComponent<QB_AutoDestroy>();
}

void QB_EffectController::Play(float timeToDestroy) {
  if (effect != nullptr) {
    effect->Stop(true, true);
    effect->Play();
  }
  if (autoDestroy == nullptr) {
    GetWorld().GetLog().Error("QB_EffectController: '{}' has no QB_AutoDestroy", GetNode().GetName());
    return;
  }
  // One timer per play: a replay must not be cut short by the earlier one.
  StopRoutine(timer);
  // The handle is kept so that the next Play can stop this routine.
  timer = StartRoutine(autoDestroy->AutoDestroyAfter(timeToDestroy));
}

QB_EffectController& QB_EffectController::Of(engine::Node& effect) {
  // An existing controller holds the handle of the pending return; a second one could not stop
  // that timer.
  if (auto* controller = effect.GetComponent<QB_EffectController>()) return *controller;
  return effect.AddComponent<QB_EffectController>();
}

QB_EffectController* QB_EffectController::PlayFromPool(engine::World& world, std::string_view poolName,
                                                       engine::Vector3 position, engine::Quaternion rotation,
                                                       float timeToDestroy) {
  engine::Node* node = world.GetPools().Spawn(poolName, position, rotation);
  if (node == nullptr) return nullptr;
  QB_EffectController& controller = Of(*node);
  controller.Play(timeToDestroy);
  return &controller;
}

}  // namespace game
