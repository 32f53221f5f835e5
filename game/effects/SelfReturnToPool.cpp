/*
 * Starts one waiting routine per activation, chosen by type; each wait ends in ReturnObject, which
 * deactivates the node or despawns it.
 */
#include "game/effects/SelfReturnToPool.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/pool/PoolManager.h"
#include "engine/render/ParticleSystem.h"

namespace game {

void SelfReturnToPool::OnEnable() {
  if (type == ObjectType::Particle) {
    StartRoutine(WaitForParticles());
  } else {
    StartRoutine(WaitForLifeTime());
  }
}

engine::Routine SelfReturnToPool::WaitForParticles() {
  // Ends without reaching ReturnObject, so the object stays active.
  if (GetComponent<engine::ParticleSystem>() == nullptr) co_return;
  for (;;) {
    co_await engine::WaitSeconds{kCheckInterval};
    // Asked afresh each time, so a system removed meanwhile is never touched.
    const auto* particles = GetComponent<engine::ParticleSystem>();
    // A system that vanished during the wait counts as finished, so the object is still returned.
    if (particles == nullptr || !particles->IsAlive(true)) break;
  }
  ReturnObject();
}

engine::Routine SelfReturnToPool::WaitForLifeTime() {
  co_await engine::WaitSeconds{lifeTime};
  ReturnObject();
}

void SelfReturnToPool::ReturnObject() {
  if (OnlyDeactivate) {
    GetNode().SetActive(false);
  } else {
    GetWorld().GetPools().Despawn(GetNode());
  }
}

}  // namespace game
