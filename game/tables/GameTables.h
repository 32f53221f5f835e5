#pragma once

#include "engine/core/SceneSingleton.h"
#include "game/tables/AuthoredTables.h"

namespace engine {
class World;
}

namespace game {

// The authored tables of one World (themes, gun, bullet, enemy and obstacle
// configs, skills, skins, team colours): their one home. The level template,
// the gun factory and the game manager read them here, so they live as long
// as the scene.
class GameTables : public engine::SceneSingleton<GameTables> {
 public:
  // The World's tables, made on first use.
  static GameTables& Of(engine::World& world);

  AuthoredTables tables = MakeAuthoredTables();
};

}  // namespace game
