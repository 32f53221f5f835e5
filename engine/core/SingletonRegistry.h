#pragma once

#include <cstdint>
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

  // A search for the type found nothing while the World had made
  // `componentsMade` components; until another is made, nothing can be found.
  void RememberMissing(std::type_index type, uint64_t componentsMade);
  bool KnownMissing(std::type_index type, uint64_t componentsMade) const;

 private:
  std::map<std::type_index, Component*> instances;
  std::map<std::type_index, uint64_t> misses;
};

}  // namespace engine
