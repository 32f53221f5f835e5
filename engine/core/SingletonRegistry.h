#pragma once

#include <map>
#include <typeindex>

namespace engine {

class Component;

// Scene singletons of one World, by type. The first instance to register wins;
// lookups before any registration fall back to searching the scene (see
// World::GetSingleton). Nothing here is process-wide.
class SingletonRegistry {
 public:
  // False when another live instance of the type is already registered.
  bool Register(std::type_index type, Component& instance);
  void Unregister(std::type_index type, const Component& instance);
  // Forgets every registration of this instance (it is being destroyed).
  void Forget(const Component& instance);
  Component* Find(std::type_index type) const;

 private:
  std::map<std::type_index, Component*> instances;
};

}  // namespace engine
