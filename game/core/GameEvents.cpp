/*
 * Hands out the World's one event hub, adding it on a fresh node if absent.
 */
#include "game/core/GameEvents.h"

#include "engine/core/World.h"

namespace game {

GameEvents& GameEvents::Of(engine::World& world) {
  if (GameEvents* existing = Instance(world)) return *existing;
  return world.CreateNode("[GameEvents]").AddComponent<GameEvents>();
}

}  // namespace game
