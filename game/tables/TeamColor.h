#pragma once

#include "engine/math/MathTypes.h"

#include <array>
#include <string_view>
#include <vector>

namespace game {

struct TeamColor {
  int ID = 0;
  engine::Vector4 Color{1.0f, 1.0f, 1.0f, 1.0f};  // RGBA
};

// The colour names the level table uses, in team colour order.
inline constexpr std::array<std::string_view, 6> kTeamColorNames{"Red", "Yellow", "Blue", "Green", "Purple", "Gray"};

// Position of a colour name in the team colours; any other text (compared
// exactly) is 0, red.
int TeamColorIndexByName(std::string_view name);
bool IsTeamColorName(std::string_view name);

// The team colour of a name from a list in the order above. The list must not
// be empty; a short list falls back to its first entry as well.
const TeamColor& TeamColorByName(const std::vector<TeamColor>& teamColors, std::string_view name);

}  // namespace game
