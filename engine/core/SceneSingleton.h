#pragma once

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"

#include <typeindex>

namespace engine {

// Base of a component that exists once per World. The first instance registers
// itself in Awake; a later one destroys its own node. Instance() before any
// registration searches the scene for an object of the type.
//
//   class GameManager : public engine::SceneSingleton<GameManager> {
//    protected:
//     void Awake() override {
//       SceneSingleton::Awake();
//       if (IsDuplicate()) return;
//       ...
//     }
//   };
template <class T>
class SceneSingleton : public Component {
 public:
  static T* Instance(World& world) { return world.GetSingleton<T>(); }
  bool IsDuplicate() const { return duplicate; }

 protected:
  void Awake() override {
    if (!GetWorld().GetSingletons().Register(std::type_index(typeid(T)), *this)) {
      duplicate = true;
      GetWorld().Destroy(GetNode());
    }
  }

  void OnDestroy() override { GetWorld().GetSingletons().Unregister(std::type_index(typeid(T)), *this); }

 private:
  bool duplicate = false;
};

}  // namespace engine
