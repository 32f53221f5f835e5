/*
 * Creates and loads the shipped tables when the manager wakes; a duplicate manager returns before
 * that and loads none.
 */
#include "game/tables/ConfigManager.h"

#include "engine/core/World.h"
#include "game/tables/ShippedTables.h"

namespace game {

// Null if the instance is another kind of ConfigManagerBase.
ConfigManager* ConfigManager::Instance(engine::World& world) {
  return dynamic_cast<ConfigManager*>(ConfigManagerBase::Instance(world));
}

void ConfigManager::Awake() {
  ConfigManagerBase::Awake();
  if (IsDuplicate()) return;
  for (const ShippedTable& shipped : ShippedTables()) {
    AddShippedTable(shipped.path, shipped.create());
  }
}

}  // namespace game
