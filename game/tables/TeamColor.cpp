/*
 * Maps a colour name to its position with a linear scan of kTeamColorNames, then uses that
 * position to index the caller's list.
 */
#include "game/tables/TeamColor.h"

#include <cassert>

namespace game {

int TeamColorIndexByName(std::string_view name) {
  for (size_t i = 0; i < kTeamColorNames.size(); ++i) {
    if (kTeamColorNames[i] == name) return static_cast<int>(i);
  }
  return 0;
}

bool IsTeamColorName(std::string_view name) {
  for (std::string_view known : kTeamColorNames) {
    if (known == name) return true;
  }
  return false;
}

const TeamColor& TeamColorByName(const std::vector<TeamColor>& teamColors, std::string_view name) {
  assert(!teamColors.empty());
  const size_t index = static_cast<size_t>(TeamColorIndexByName(name));
  // With a three-entry list, "Green" gives index 3 and so falls back to entry 0.
  return index < teamColors.size() ? teamColors[index] : teamColors.front();
}

}  // namespace game
