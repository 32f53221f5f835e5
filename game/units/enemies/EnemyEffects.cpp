/*
 * Raises the boom as a game event and spawns the blast from its pool. The two steps are
 * independent, so a scene without the pool still gets the sound event.
 */
#include "game/units/enemies/EnemyEffects.h"

#include "engine/core/World.h"
#include "engine/pool/PoolManager.h"
#include "game/core/GameEvents.h"
#include "game/core/QB_GameConstants.h"
#include "game/effects/QB_EffectController.h"

namespace game {

namespace {
// Passed to PlayFromPool as the effect's lifetime.
constexpr float kExplosionSeconds = 1.5f;
}

void PlayExplosion(engine::World& world, engine::Vector3 at, bool withSound) {
  if (withSound) {
    GameEvents::Of(world).Raise(events::PlaySoundBoom{});
  }
  if (world.GetPools().HasPool(QB_GameConstants::OBJ_POOL_EXPLOSION_1)) {
    QB_EffectController::PlayFromPool(world, QB_GameConstants::OBJ_POOL_EXPLOSION_1, at, engine::kIdentityRotation,
                                      kExplosionSeconds);
  }
}

}  // namespace game
