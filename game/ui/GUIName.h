#pragma once

#include <any>
#include <vector>

namespace DUroreduvi::GUI {

// Screen ids: each is the index of that screen's handler in the manager's list.
enum GUIName : int {
  GUI_UIMainMenuHandler = 0,
  GUI_UIGameplayHandler = 1,
  GUI_UIEndGameHandler = 2,
  GUI_UISettingHandler = 3,
  GUI_UIDialogHandler = 4,
  GUI_UIInventoryHandler = 5,
  GUI_UIProgressionCompleteHandler = 6,
  GUI_UIRatingHandler = 7,
  GUI_UIGenericOverlayHandler = 8,
  GUI_UIBonusLevelHandler = 9,
};
inline constexpr int kGUINameCount = 10;

// The loosely typed parameter list of Show and Hide; each screen defines what
// it reads from it.
using GUIParams = std::vector<std::any>;

enum class GUIStatus { Invalid = 0, Ready = 1, Showing = 2, Showed = 3, Hiding = 4, Hidden = 5 };
enum class GUIAnimationType { None = 0, AnimationClip = 1, Scripting = 2 };
enum class GUIAnimShowHide { Direct = 0, MoveHorizontal = 1, MoveVertical = 2, RotateX = 3, RotateY = 4, RotateZ = 5, Zoom = 6 };
enum class GUIHideAction { Disable = 0, Destroy = 1 };

}  // namespace DUroreduvi::GUI
