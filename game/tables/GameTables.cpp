/*
 * Looks up the tables component of a world and creates its node when there is none.
 */
#include "game/tables/GameTables.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"

namespace game {

GameTables& GameTables::Of(engine::World& world) {
  if (GameTables* existing = Instance(world)) return *existing;
  return world.CreateNode("[GameTables]").AddComponent<GameTables>();
}

}  // namespace game
