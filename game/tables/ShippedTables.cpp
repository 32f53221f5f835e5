/*
 * Holds the fixed list that pairs each shipped table's path with a function creating its empty
 * collection.
 */
#include "game/tables/ShippedTables.h"

#include "game/tables/MapsCollection.h"
#include "game/tables/ObstacleCollection.h"
#include "game/tables/UnitCollection.h"
#include "game/tables/UpgradeCollections.h"
#include "game/tables/VanguardParamsGunsCollection.h"

#include <array>

namespace game {

namespace {

// Gives every collection type a plain function with the same signature, as the create pointer
// requires.
template <class T>
std::unique_ptr<ConfigTable> Make() {
  return std::make_unique<T>();
}

// The array's size follows from its entries. Keep their order, because callers of ShippedTables
// receive it unchanged.
constexpr std::array kShippedTables{
    ShippedTable{"tables/levels.csv", &Make<MapsCollection>},
    ShippedTable{"tables/units.csv", &Make<UnitCollection>},
    ShippedTable{"tables/upgrade_character.csv", &Make<UpgradeCharacterCollection>},
    ShippedTable{"tables/upgrade_coins.csv", &Make<UpgradeCoinsCollection>},
    ShippedTable{"tables/upgrade_damage.csv", &Make<UpgradeDamageCollection>},
    ShippedTable{"tables/upgrade_rate_of_fire.csv", &Make<UpgradeRateOfFireCollection>},
    ShippedTable{"tables/guns.csv", &Make<VanguardParamsGunsCollection>},
    ShippedTable{"tables/obstacles.csv", &Make<ObstacleCollection>},
};

}  // namespace

std::span<const ShippedTable> ShippedTables() { return kShippedTables; }

}  // namespace game
