#pragma once

#include <string>
#include <vector>

namespace game {

enum class SkinRarity { Common = 0, Uncommon = 1, Rare = 2, Legendary = 3 };

// One soldier skin, read by the crowd animation.
struct SkinConfig {
  int ID = 0;
  std::string BaseMesh;
  int FPS = 30;  // baked animation frame rate
  std::string icon;
  int price = 0;
  SkinRarity Rarity = SkinRarity::Common;
  std::vector<std::string> animations;  // baked mesh animations by name
  std::string meshAnimBake;
  int UnlockFragment = 0;
  bool CanChangeColorDuringGameplay = true;
  bool UserOnly = false;
};

}  // namespace game
