/*
 * Connects the GUI manager's screen ids to the screens themselves. Each registration pairs an id
 * with a handler type and a prefab made from a name and a static Build function. The manager hands
 * back the new handler, and the template helper then fills in its name and what happens to the
 * screen on hiding. Build is passed as a function pointer and is not called here.
 */
#include "game/ui/screens/GameScreens.h"

#include "game/ui/QB_GUIManager.h"
#include "game/ui/screens/UIBonusLevel.h"
#include "game/ui/screens/UIDialog.h"
#include "game/ui/screens/UIEndGame.h"
#include "game/ui/screens/UIGameplay.h"
#include "game/ui/screens/UIGenericOverlay.h"
#include "game/ui/screens/UIInventory.h"
#include "game/ui/screens/UIMainMenu.h"
#include "game/ui/screens/UIProgressionComplete.h"
#include "game/ui/screens/UIRating.h"
#include "game/ui/screens/UISetting.h"

namespace game {

using namespace DUroreduvi::GUI;

namespace {

// Handler cannot be deduced from the arguments, so callers name it explicitly. It must have
// guiName and hideAction members.
template <class Handler>
void Register(GUIManagerBase& manager, GUIName id, const char* name, void (*build)(engine::Node&),
              GUIHideAction hideAction = GUIHideAction::Disable) {
  Handler& handler = manager.AddHandler<Handler>(id, engine::Prefab(name, build));
  handler.guiName = name;
  handler.hideAction = hideAction;
}

}  // namespace

// The id, handler type, name and Build function of a row must belong to the same screen. The
// compiler does not check that they match, since the ids share one type and so do the Build
// functions.
void RegisterGameScreens(GUIManagerBase& manager) {
  Register<UIMainMenuHandler>(manager, GUI_UIMainMenuHandler, "UIMainMenu", &UIMainMenu::Build);
  Register<UIGameplayHandler>(manager, GUI_UIGameplayHandler, "UIGameplay", &UIGameplay::Build);
  Register<UIEndGameHandler>(manager, GUI_UIEndGameHandler, "UIEndGame", &UIEndGame::Build);
  Register<UISettingHandler>(manager, GUI_UISettingHandler, "UISetting", &UISetting::Build);
  Register<UIDialogHandler>(manager, GUI_UIDialogHandler, "UIDialog", &UIDialog::Build);
  // Its cells are made on every show, so each show gets a fresh screen.
  Register<UIInventoryHandler>(manager, GUI_UIInventoryHandler, "UIInventory", &UIInventory::Build,
                               GUIHideAction::Destroy);
  Register<UIProgressionCompleteHandler>(manager, GUI_UIProgressionCompleteHandler, "UIProgressionComplete",
                                         &UIProgressionComplete::Build);
  Register<UIRatingHandler>(manager, GUI_UIRatingHandler, "UIRating", &UIRating::Build);
  Register<UIGenericOverlayHandler>(manager, GUI_UIGenericOverlayHandler, "UIGenericOverlay",
                                    &UIGenericOverlay::Build);
  Register<UIBonusLevelHandler>(manager, GUI_UIBonusLevelHandler, "UIBonusLevel", &UIBonusLevel::Build);
}

}  // namespace game
