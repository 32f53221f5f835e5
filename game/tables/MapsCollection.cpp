/*
 * Turns the level table's text into rows and works out which row a level number plays and which
 * level follows a won one. Level numbers are first folded to a 1-based position in records, and
 * the other lookups go from that position to a row and its group. SetToNextLevel combines these
 * lookups, writes the result into the player record and leaves the attempt to GSystem.
 */
#include "game/tables/MapsCollection.h"

#include "engine/core/World.h"
#include "game/data/GSystem.h"
#include "game/data/UserData.h"
#include "game/tables/TableText.h"

namespace game {

std::optional<std::vector<MapsData>> MapsCollection::LoadDataFromText(const std::string& text,
                                                                      engine::Logger& log) const {
  // A single short row makes ReadRows give nothing, so a damaged table is refused whole instead of
  // shifting the positions of later rows.
  std::optional<std::vector<TableText::TableRow>> rows = TableText::ReadRows(text, MapsData::kColumnCount, log);
  if (!rows) return std::nullopt;
  std::vector<MapsData> maps;
  maps.reserve(rows->size());
  for (const TableText::TableRow& row : *rows) maps.push_back(MapsData::FromFields(row.fields));
  return maps;
}

int MapsCollection::GetMapIndexLevelInListRecords(int level) const {
  const int n = static_cast<int>(records.size());
  if (n == 0 || level < 1) return 0;
  if (level <= n) return level;
  // With 30 rows, level 31 gives (0 % 30) + 1 = 1 and level 65 gives (34 % 30) + 1 = 5.
  return ((level - n - 1) % n) + 1;
}

const MapsData* MapsCollection::GetMapMasterDataByLevelInGroup(int level) const {
  const int position = GetMapIndexLevelInListRecords(level);
  // The pointer leads into records and is valid only while that list stays unchanged.
  return position == 0 ? nullptr : &records[static_cast<size_t>(position - 1)];
}

std::string MapsCollection::GetGroupIDByLevel(int level, float& speedMultiplier) const {
  speedMultiplier = 1.0f;
  const MapsData* row = GetMapMasterDataByLevelInGroup(level);
  return row != nullptr ? row->GroupID : std::string();
}

std::vector<const MapsData*> MapsCollection::GetGroupMapMasterDataByGroupID(std::string_view groupID) const {
  std::vector<const MapsData*> rows;
  for (const MapsData& row : records) {
    if (row.GroupID == groupID) rows.push_back(&row);
  }
  return rows;
}

bool MapsCollection::IsHaveGroupID(std::string_view groupID) const {
  for (const MapsData& row : records) {
    if (row.GroupID == groupID) return true;
  }
  return false;
}

int MapsCollection::GetFirstLevelInGroupID(std::string_view groupID) const {
  for (const MapsData& row : records) {
    if (row.GroupID == groupID) return row.Level;
  }
  return 0;
}

int MapsCollection::GetFirstLevelLoop() const {
  for (const MapsData& row : records) {
    if (row.Loop) return row.Level;
  }
  return 0;
}

int MapsCollection::GetDistanceLevel(const UserData& userData) const {
  return userData.LevelAttempt.Attempt - userData.LevelMap;
}

std::optional<int> MapsCollection::GroupNumber(std::string_view groupID) {
  if (groupID.size() < 2) return std::nullopt;
  // The number is read in base ten, so the leading zero of "07" does no harm.
  return TableText::ParseInt(groupID.substr(1));
}

// Groups are compared as text, so the zero padding must match the way the table writes its ids.
std::string MapsCollection::GroupIDForNumber(int number) { return (number < 10 ? "G0" : "G") + std::to_string(number); }

void MapsCollection::SetToNextLevel(GSystem& system, float& speedMultiplier) const {
  engine::Logger& log = system.GetWorld().GetLog();
  if (!system.userData) {
    log.Warning("SetToNextLevel: no player record loaded");
    return;
  }
  UserData& user = *system.userData;
  // Counted before the row lookup, so it grows even when no next level is found below.
  user.RealLevelMap += 1;

  const int position = GetMapIndexLevelInListRecords(user.LevelMap);
  // This call also resets speedMultiplier to 1, so the loop branch must set its 2 afterwards.
  const std::string group = GetGroupIDByLevel(position, speedMultiplier);
  const std::vector<const MapsData*> groupRows = GetGroupMapMasterDataByGroupID(group);
  size_t found = groupRows.size();
  for (size_t i = 0; i < groupRows.size(); ++i) {
    // Comparing Level with a position relies on each row's Level being its 1-based place in the
    // table.
    if (groupRows[i]->Level == position) {
      found = i;
      break;
    }
  }
  if (found == groupRows.size()) return;

  if (found + 1 < groupRows.size()) {
    user.LevelMap = groupRows[found + 1]->Level;
  } else {
    // Provisional when the groups run out: the loop branch replaces it with the loop row's own
    // group number, if that can be read.
    user.GroupNumberPlay += 1;
    const std::optional<int> number = GroupNumber(group);
    const std::string nextGroup = number ? GroupIDForNumber(*number + 1) : std::string();
    if (number && IsHaveGroupID(nextGroup)) {
      user.LevelMap = GetFirstLevelInGroupID(nextGroup);
    } else {
      // The groups are done: replay the loop section, faster.
      const MapsData* loopRow = nullptr;
      for (const MapsData& row : records) {
        if (row.Loop) {
          loopRow = &row;
          break;
        }
      }
      if (loopRow == nullptr) {
        // Level 0 plays no row; with no loop section the whole table is the loop.
        log.Warning("Level table has no Loop row; replaying it from its first row");
        // A row was matched above, so records cannot be empty here.
        loopRow = &records.front();
      }
      user.LevelMap = loopRow->Level;
      if (const std::optional<int> loopGroup = GroupNumber(loopRow->GroupID)) user.GroupNumberPlay = *loopGroup;
      system.SetAttemptData(user.LevelMap, user.LevelAttempt.Attempt + 1);
      speedMultiplier = 2.0f;
      return;
    }
  }
  system.SetAttemptData(user.LevelMap, user.LevelAttempt.Attempt + 1);
}

}  // namespace game
