/*
 * Connects a screen to its handler, which owns the status and transitions: Show and Hide record
 * what the screen asked for, maintain the back-key listener and pass the call on.
 */
#include "game/ui/GUIBase.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "game/ui/GUIHandlerBase.h"
#include "game/ui/QB_GUIManager.h"

namespace DUroreduvi::GUI {

bool GUIBase::Show(const GUIParams& parameter) {
  if (handler == nullptr) return false;
  selfHide = false;
  // The screen is its own key, so repeated Shows keep a single back-key listener.
  if (!onBackKeyAndroid.HasListener(this)) onBackKeyAndroid.AddListener([this] { OnBackKeyAndroid(); }, this);
  // Returns at once while the handler is already showing, so this does not recurse.
  return handler->Show(parameter);
}

void GUIBase::Hide(const GUIParams& parameter) {
  if (handler == nullptr) return;
  // Tells the handler's transition that it need not call Hide on the screen again.
  selfHide = true;
  onBackKeyAndroid.RemoveListener(this);
  handler->Hide(parameter);
}

void GUIBase::AddActionToAllButton(const std::function<void()>& action) {
  for (engine::Button* button : GetNode().GetComponentsInChildren<engine::Button>(true)) {
    button->onClick.AddListener(action);
  }
}

void GUIBase::CheckBackKeyAndroid() {
  if (handler == nullptr) return;
  if (!GetWorld().GetInput().GetKeyDown(engine::KeyCode::Escape)) return;
  QB_GUIManager* manager = QB_GUIManager::Instance(GetWorld());
  if (manager != nullptr && manager->IsGUIOnTop(handler->guiName)) onBackKeyAndroid.Invoke();
}

}  // namespace DUroreduvi::GUI
