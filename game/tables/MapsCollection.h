#pragma once

#include "game/tables/ConfigBase.h"
#include "game/tables/MapsData.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class GSystem;
class UserData;

// The level table: one MapsData per row, in file order. Level numbers past
// the table replay it from its first row; the saved number keeps growing.
class MapsCollection : public ConfigBase<MapsData> {
 public:
  std::optional<std::vector<MapsData>> LoadDataFromText(const std::string& text, engine::Logger& log) const override;
  std::unique_ptr<ConfigTable> NewEmpty() const override { return std::make_unique<MapsCollection>(); }

  // The row that plays as level number `level` (1 and up); none for an empty
  // table or a level below 1.
  const MapsData* GetMapMasterDataByLevelInGroup(int level) const;
  // The 1-based position of that row; 0 when there is none.
  int GetMapIndexLevelInListRecords(int level) const;
  // The GroupID of that row ("" when none). Resets the unit speed factor to 1,
  // as every level start does.
  std::string GetGroupIDByLevel(int level, float& speedMultiplier) const;
  // The rows of one group, in table order.
  std::vector<const MapsData*> GetGroupMapMasterDataByGroupID(std::string_view groupID) const;
  bool IsHaveGroupID(std::string_view groupID) const;
  // Level of the first row of the group, 0 when none.
  int GetFirstLevelInGroupID(std::string_view groupID) const;
  // Level of the first Loop row, 0 when none.
  int GetFirstLevelLoop() const;
  // The saved attempt count minus the saved level number.
  int GetDistanceLevel(const UserData& userData) const;

  // Advances the saved level number after a won level: to the next row of the
  // group, else to the first row of the next group, else (groups exhausted)
  // to the loop section with the unit speed factor at 2. Records the attempt
  // through the player record system, which saves.
  void SetToNextLevel(GSystem& system, float& speedMultiplier) const;

  // "G07" -> 7; none when the id is not "G" and a number.
  static std::optional<int> GroupNumber(std::string_view groupID);
  // 7 -> "G07", 12 -> "G12".
  static std::string GroupIDForNumber(int number);
};

}  // namespace game
