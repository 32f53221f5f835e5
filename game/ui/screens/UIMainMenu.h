#pragma once

#include "game/ui/GUIBase.h"

#include <string>

namespace engine {
class Button;
class Text;
class World;
}  // namespace engine

namespace game {

// The screen between levels, over the built level and the waiting crowd: the
// level number, the coin balance and a tap anywhere to play.
class UIMainMenu : public DUroreduvi::GUI::GUIBase {
 public:
  engine::Button* tapToPlay = nullptr;
  engine::Text* txtLevel = nullptr;
  engine::Text* coinNumber = nullptr;
  std::string levelText = "Level {0}";
  float timeStartShowMainMenu = 0.0f;

  bool Show(const DUroreduvi::GUI::GUIParams& parameter) override;
  // Bound to the tap area: starts play and hides the menu.
  void TapToPlay();

  // The screen's template: a canvas with the level label, the coin balance
  // and the tap area.
  static void Build(engine::Node& root);
};

}  // namespace game
