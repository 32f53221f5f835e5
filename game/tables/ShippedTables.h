#pragma once

#include "game/tables/ConfigBase.h"

#include <memory>
#include <span>
#include <string_view>

namespace game {

// A text table that ships with the game: where its text lives under the
// content root and how to make its (empty) collection.
struct ShippedTable {
  std::string_view path;  // content-relative, e.g. "tables/levels.csv"
  std::unique_ptr<ConfigTable> (*create)();

  // "levels.csv": the table's name, which also names its download cache entry.
  std::string_view FileName() const { return path.substr(path.rfind('/') + 1); }
};

// Every shipped table, in the order the configuration manager lists them:
// levels, units, the four upgrades, guns, obstacles.
std::span<const ShippedTable> ShippedTables();

}  // namespace game
