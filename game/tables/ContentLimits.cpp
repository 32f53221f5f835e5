/*
 * Looks up the ranges that a table's columns must keep, such as 0 to 50 for Bullet in
 * tables/guns.csv. The lists are built on the first call and shared by reference from then on.
 */
#include "game/tables/ContentLimits.h"

#include <map>
#include <string>

namespace game::ContentLimits {

const std::vector<TableText::FieldRange>& FieldRanges(std::string_view tablePath) {
  using Range = TableText::FieldRange;
  // std::less<> lets find take the string_view as it is, without building a string. Keys must
  // match the path exactly, case included.
  static const std::map<std::string, std::vector<Range>, std::less<>> ranges{
      // The level table has none: a dropped row would move every later level.
      // Speed 0 is for barrels only; UnitData::StandsStill says which.
      {"tables/units.csv",
       {{2, "Damage", false, 0, 1000000}, {3, "Speed", false, 0, 100}, {4, "Health", false, 0, 10000000, true}}},
      {"tables/guns.csv",
       {{4, "Damage", false, 0, 1000000},
        {5, "RangeAttack", false, 0, 1000},
        {6, "Bullet", true, 0, 50},
        {7, "BulletSpeed", false, 0, 1000},
        {8, "RateOfFire", false, 0, 3600},
        {9, "Angle", false, 0, 360},
        {10, "AoE", false, 0, 100},
        {11, "NumberApply", true, 0, 100}}},
      {"tables/upgrade_character.csv",
       {{0, "Level", true, 0, 1000}, {1, "Number", true, 0, kMaxStartCrowd}, {2, "Price", true, 0, 1000000000}}},
      {"tables/upgrade_coins.csv", {{0, "Level", true, 0, 1000}, {1, "CoinEarn", true, 0, 1000000}, {2, "Price", true, 0, 1000000000}}},
      {"tables/upgrade_damage.csv",
       {{0, "Level", true, 0, 1000}, {1, "AddDamage", true, 0, 1000000}, {2, "Price", true, 0, 1000000000}}},
      {"tables/upgrade_rate_of_fire.csv",
       {{0, "Level", true, 0, 1000}, {1, "AddFireRatePercent", false, 0, 100}, {2, "Price", true, 0, 1000000000}}},
  };
  // Static because the function returns a reference, which must stay valid after the call. An
  // unlisted path thus gets an empty list, not an error.
  static const std::vector<Range> none;
  const auto found = ranges.find(tablePath);
  return found != ranges.end() ? found->second : none;
}

}  // namespace game::ContentLimits
