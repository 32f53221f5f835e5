#pragma once

#include "engine/core/Component.h"
#include "game/ui/GUIEvent.h"
#include "game/ui/GUIName.h"

#include <functional>

namespace DUroreduvi::GUI {

class GUIHandlerBase;
class GUIAnimPlayer;

// A screen: lives in its own canvas object and holds the widgets and the
// behaviour. Subclasses override Show to fill their widgets and end by calling
// the base Show; they close themselves with Hide.
class GUIBase : public engine::Component {
 public:
  GUIHandlerBase* handler = nullptr;
  GUIAnimPlayer* animController = nullptr;
  bool isCheckScale = false;
  bool selfHide = false;  // the screen itself asked to be hidden
  GUIEvent onBackKeyAndroid;

  virtual bool Show(const GUIParams& parameter);
  virtual void Hide(const GUIParams& parameter);
  virtual void OnBeginShowing() {}
  virtual void OnEndShowing() {}
  virtual void OnBeginHidding() {}
  virtual void OnEndHidding() {}
  virtual void OnBackKeyAndroid() {}

  // Adds a click listener to every button under the screen, inactive ones too.
  void AddActionToAllButton(const std::function<void()>& action);
  // Runs onBackKeyAndroid when the back key (Escape on desktop) went down this
  // frame and this screen is on top.
  void CheckBackKeyAndroid();
};

}  // namespace DUroreduvi::GUI
