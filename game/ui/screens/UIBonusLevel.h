#pragma once

#include "game/ui/GUIBase.h"

namespace engine {
class Button;
class Node;
}  // namespace engine

namespace game {

// The bonus-level offer: watch a video to play the bonus level, or skip it
// and go on to the next level.
class UIBonusLevel : public DUroreduvi::GUI::GUIBase {
 public:
  engine::Button* playButton = nullptr;
  engine::Button* skipButton = nullptr;

  // Through the rewarded guard; the reward hides the offer and shows the menu.
  void PlayBonusLevel();
  // Barrels back to their pool, the next level, the main menu again, offer hidden.
  void SkipBonusLevel();

  static void Build(engine::Node& root);
};

}  // namespace game
