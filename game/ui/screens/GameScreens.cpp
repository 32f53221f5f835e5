#include "game/ui/screens/GameScreens.h"

#include "game/ui/QB_GUIManager.h"
#include "game/ui/screens/UIEndGame.h"
#include "game/ui/screens/UIMainMenu.h"

namespace game {

using namespace DUroreduvi::GUI;

void RegisterGameScreens(GUIManagerBase& manager) {
  manager.AddHandler<GUIHandlerBase>(GUI_UIMainMenuHandler, engine::Prefab("UIMainMenu", &UIMainMenu::Build)).guiName =
      "UIMainMenu";
  manager.AddHandler<GUIHandlerBase>(GUI_UIEndGameHandler, engine::Prefab("UIEndGame", &UIEndGame::Build)).guiName =
      "UIEndGame";
}

}  // namespace game
