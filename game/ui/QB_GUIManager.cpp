/*
 * Keeps the screen handlers in a list indexed by screen id and forwards show, hide and status
 * requests to them. GetHandlerBase is the common lookup, turning a bad id, an empty slot or a
 * destroyed handler into null, which its callers answer with false. QB_GUIManager adds one
 * registered instance per world.
 */
#include "game/ui/QB_GUIManager.h"

#include "engine/core/Node.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Canvas.h"
#include "game/ui/GUIBase.h"

#include <typeindex>

namespace DUroreduvi::GUI {

void GUIManagerBase::SetHandler(int index, GUIHandlerBase* handler) {
  if (index < 0) return;
  // Gaps are filled with null: setting index 5 in a list of 2 grows it to 6 and leaves slots 2 to
  // 4 empty.
  if (listHandler.size() <= static_cast<size_t>(index)) listHandler.resize(static_cast<size_t>(index) + 1, nullptr);
  listHandler[static_cast<size_t>(index)] = handler;
}

engine::Node& GUIManagerBase::HandlerNode() {
  engine::Node& node = GetWorld().CreateNode("GUIHandler", &GetNode());
  return node;
}

GUIHandlerBase* GUIManagerBase::GetHandlerBase(int index) {
  GUIHandlerBase* handler = nullptr;
  if (index >= 0 && static_cast<size_t>(index) < listHandler.size()) handler = listHandler[static_cast<size_t>(index)];
  if (handler != nullptr && handler->IsDestroyed()) handler = nullptr;
  if (handler == nullptr) {
    // Ids outside warned share its last slot, so repeated calls for a missing screen log one line
    // instead of flooding the log.
    const size_t slot = index >= 0 && static_cast<size_t>(index) < warned.size() ? static_cast<size_t>(index) : warned.size() - 1;
    if (!warned[slot]) {
      warned[slot] = true;
      GetWorld().GetLog().Warning("GUI: no screen registered for id {}; calls for it do nothing", index);
    }
  }
  return handler;
}

bool GUIManagerBase::ShowGUI(int index, const GUIParams& parameter) {
  GUIHandlerBase* handler = GetHandlerBase(index);
  // Show also returns true for a screen that is already up or only starting its transition, so
  // success does not mean IsShowed.
  if (handler == nullptr || !handler->Show(parameter)) return false;
  // One line per screen shown: a headless run's log tells which screens it went through.
  GetWorld().GetLog().Info("GUI: show {}", handler->guiName);
  return true;
}

bool GUIManagerBase::HideGUI(int index, const GUIParams& parameter) {
  GUIHandlerBase* handler = GetHandlerBase(index);
  if (handler == nullptr) return false;
  handler->Hide(parameter);
  return true;
}

bool GUIManagerBase::IsShowed(int index) {
  GUIHandlerBase* handler = GetHandlerBase(index);
  return handler != nullptr && handler->IsShowed();
}

bool GUIManagerBase::IsGUI(int index, const GUIBase& screen) {
  GUIHandlerBase* handler = GetHandlerBase(index);
  return handler != nullptr && screen.handler == handler;
}

bool GUIManagerBase::IsGUIOnTop(std::string_view guiName) {
  if (guiName.empty()) return false;
  int named = 0;
  int highest = 0;
  for (GUIHandlerBase* handler : listHandler) {
    if (handler == nullptr || handler->IsDestroyed()) continue;
    if (handler->guiName == guiName) named = handler->guiCanvas != nullptr ? handler->guiCanvas->sortingOrder : 0;
    // Only fully shown screens that take the back key compete: with the named screen at order 10
    // and another at 20, highest is 20 and the answer is false.
    if (handler->IsShowed() && handler->guiCanvas != nullptr && handler->processBackKey) {
      highest = std::max(highest, handler->guiCanvas->sortingOrder);
    }
  }
  if (named != highest) return false;
  GetWorld().GetLog().Info("--layer gui on top : {}", named);
  return true;
}

QB_GUIManager* QB_GUIManager::Instance(engine::World& world) { return world.GetSingleton<QB_GUIManager>(); }

void QB_GUIManager::Awake() {
  if (!GetWorld().GetSingletons().Register(std::type_index(typeid(QB_GUIManager)), *this)) {
    // A second manager removes its own node and leaves registered false, so its OnDestroy does not
    // unregister the first.
    GetWorld().Destroy(GetNode());
    return;
  }
  registered = true;
}

void QB_GUIManager::Start() {
  engine::World& world = GetWorld();
  if (world.GetStore().GetInt("SettingEffect", 0) == 1 && applyGraphicsSetting) applyGraphicsSetting();
  world.GetTime().targetFrameRate = 60;
}

void QB_GUIManager::OnDestroy() {
  if (registered) GetWorld().GetSingletons().Unregister(std::type_index(typeid(QB_GUIManager)), *this);
}

}  // namespace DUroreduvi::GUI
