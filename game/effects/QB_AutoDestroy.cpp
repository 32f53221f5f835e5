#include "game/effects/QB_AutoDestroy.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/pool/PoolManager.h"

namespace game {

engine::Routine QB_AutoDestroy::AutoDestroyAfter(float time) {
  co_await engine::WaitSeconds{time};
  // The pool destroys a node it does not own, with a warning.
  GetWorld().GetPools().Despawn(GetNode());
}

}  // namespace game
