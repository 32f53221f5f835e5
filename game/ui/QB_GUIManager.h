#pragma once

#include "engine/core/World.h"
#include "game/ui/GUIHandlerBase.h"
#include "game/ui/GUIName.h"

#include <array>
#include <functional>
#include <string_view>
#include <vector>

namespace engine {
class Camera;
class World;
class UiSystem;
}  // namespace engine

namespace DUroreduvi::GUI {

class GUIBase;

// Holds the screen handlers by GUIName. Every call with an id that is out of
// range or names no handler does nothing and answers false or null; the first
// such call per id logs a warning, so a build without screens stays quiet.
class GUIManagerBase : public engine::Component {
 public:
  engine::Camera* guiCamera = nullptr;
  engine::UiSystem* eventSystem = nullptr;
  std::vector<GUIHandlerBase*> listHandler;  // indexed by GUIName; null where no screen is registered

  // Puts a handler at its id (growing the list with empty slots as needed).
  void SetHandler(int index, GUIHandlerBase* handler);
  // Creates a handler component of type T on a child node and registers it.
  template <class T>
  T& AddHandler(GUIName index, engine::Prefab prefab);

  bool ShowGUI(int index, const GUIParams& parameter = {});
  bool HideGUI(int index, const GUIParams& parameter = {});
  bool IsShowed(int index);
  GUIHandlerBase* GetHandlerBase(int index);
  template <class T>
  T* GetHandler(int index) {
    return dynamic_cast<T*>(GetHandlerBase(index));
  }
  template <class T>
  T* GetGUI(int index);
  // The given screen's handler is the one at index.
  bool IsGUI(int index, const GUIBase& screen);
  // The named screen's canvas is the highest among shown back-key screens.
  bool IsGUIOnTop(std::string_view guiName);

 private:
  engine::Node& HandlerNode();
  std::array<bool, 64> warned{};
};

// The game's screen manager, one per World.
class QB_GUIManager : public GUIManagerBase {
 public:
  static QB_GUIManager* Instance(engine::World& world);
  // The device quality profile's graphics setting, applied at start when the
  // store's "SettingEffect" is 1 (the composition root connects the device profile).
  std::function<void()> applyGraphicsSetting;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  bool registered = false;
};

// ---- templates ----

template <class T>
T& GUIManagerBase::AddHandler(GUIName index, engine::Prefab prefab) {
  T& handler = HandlerNode().AddComponent<T>();
  handler.guiPrefabObj = std::move(prefab);
  handler.guiCamera = guiCamera;
  SetHandler(index, &handler);
  return handler;
}

template <class T>
T* GUIManagerBase::GetGUI(int index) {
  GUIHandlerBase* handler = GetHandlerBase(index);
  if (handler == nullptr || handler->guiObject == nullptr || handler->gui == nullptr) return nullptr;
  T* typed = dynamic_cast<T*>(handler->gui);
  if (typed == nullptr) GetWorld().GetLog().Error("GetGUI: the screen at {} is of another type", index);
  return typed;
}

}  // namespace DUroreduvi::GUI
