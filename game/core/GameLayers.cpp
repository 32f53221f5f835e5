/*
 * Claims the three fixed layer slots by name, outside the assert so a build without asserts still
 * does it.
 */
#include "game/core/GameLayers.h"

#include "engine/core/Layers.h"

#include <cassert>

namespace game {

void GameLayers::Register(engine::Layers& layers) {
  [[maybe_unused]] const bool named =
      layers.Name(Enemy, "Enemy") && layers.Name(Agent, "Agent") && layers.Name(Bullet, "Bullet");
  assert(named && "a game layer slot is taken by another name");
}

}  // namespace game
