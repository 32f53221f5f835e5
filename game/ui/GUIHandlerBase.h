#pragma once

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/math/MathTypes.h"
#include "engine/routines/Routine.h"
#include "game/ui/AnimationCurve.h"
#include "game/ui/GUIAnimPlayer.h"
#include "game/ui/GUIEvent.h"
#include "game/ui/GUIName.h"

#include <string>
#include <vector>

namespace engine {
class Camera;
class Canvas;
class Node;
class RectTransform;
}  // namespace engine

namespace DUroreduvi::GUI {

class GUIBase;

// Always in the scene: creates its screen from the template on first use and
// drives the screen's status and its show and hide transitions.
class GUIHandlerBase : public engine::Component {
 public:
  // ---- settings ----
  engine::Prefab guiPrefabObj;  // holds one GUIBase and one Canvas somewhere below its root
  bool processBackKey = true;
  std::string guiName;
  engine::Camera* guiCamera = nullptr;
  GUIAnimationType guiAnimType = GUIAnimationType::None;
  GUIAnimShowHide showAnim = GUIAnimShowHide::Direct;
  GUIAnimShowHide hideAnim = GUIAnimShowHide::Direct;
  AnimationCurve showCurve;
  AnimationCurve hideCurve;
  GUIAnimClip showAnimClip;
  GUIAnimClip hideAnimClip;
  GUIHideAction hideAction = GUIHideAction::Disable;

  // ---- run-time state ----
  GUIStatus status = GUIStatus::Invalid;
  engine::Node* guiObject = nullptr;
  GUIBase* gui = nullptr;
  engine::Canvas* guiCanvas = nullptr;
  engine::Node* rootGUI = nullptr;
  engine::RoutineHandle showingGUI;
  engine::RoutineHandle hiddingGUI;
  std::vector<engine::Vector3> oPosition;
  std::vector<engine::Vector3> oEulerAngles;
  std::vector<engine::Vector3> oScale;
  GUIEvent onBeginShowing;
  GUIEvent onEndShowing;
  GUIEvent onBeginHidding;
  GUIEvent onEndHidding;

  // Creates the screen object; false (and the status stays Invalid) when that fails.
  bool Init();
  virtual bool Show(const GUIParams& parameter);
  virtual void Hide(const GUIParams& parameter);
  bool IsShowed() const { return status == GUIStatus::Showed; }
  GUIStatus GetStatus() const { return status; }
  template <class T>
  T* GetGUI() const {
    return guiObject == nullptr ? nullptr : dynamic_cast<T*>(gui);
  }
  // The type name used in error lines.
  virtual const char* TypeName() const { return "GUIHandlerBase"; }

 protected:
  // Creates the screen object under the GUI root; null on failure.
  virtual engine::Node* InitExc();
  void OnEnable() override;

 private:
  void BindScreen();
  std::vector<engine::RectTransform*> CanvasChildren() const;
  void StopTransitions();
  engine::Routine Transition(bool showing, GUIAnimShowHide kind, AnimationCurve curve, GUIParams parameter);
  void ApplyPose(const std::vector<engine::RectTransform*>& children, GUIAnimShowHide kind, float c) const;
  void RestorePose(const std::vector<engine::RectTransform*>& children) const;
};

// The concrete handlers add nothing to the base.
#define DUROREDUVI_GUI_HANDLER(NAME)                           \
  class NAME : public GUIHandlerBase {                         \
   public:                                                     \
    const char* TypeName() const override { return #NAME; } \
  };
DUROREDUVI_GUI_HANDLER(UIMainMenuHandler)
DUROREDUVI_GUI_HANDLER(UIGameplayHandler)
DUROREDUVI_GUI_HANDLER(UIEndGameHandler)
DUROREDUVI_GUI_HANDLER(UISettingHandler)
DUROREDUVI_GUI_HANDLER(UIDialogHandler)
DUROREDUVI_GUI_HANDLER(UIInventoryHandler)
DUROREDUVI_GUI_HANDLER(UIProgressionCompleteHandler)
DUROREDUVI_GUI_HANDLER(UIRatingHandler)
DUROREDUVI_GUI_HANDLER(UIGenericOverlayHandler)
DUROREDUVI_GUI_HANDLER(UIBonusLevelHandler)
#undef DUROREDUVI_GUI_HANDLER

}  // namespace DUroreduvi::GUI
