#pragma once

#include "game/tables/ConfigManagerBase.h"

namespace engine {
class World;
}

namespace game {

// The game's configuration manager: every shipped table, filled from its
// text under the content root when the manager wakes. The update routine is
// not started here; whoever turns on isUsingCloud starts InitConfig().
class ConfigManager : public DUroreduvi::Config::ConfigManagerBase {
 public:
  static ConfigManager* Instance(engine::World& world);

 protected:
  void Awake() override;
};

}  // namespace game
