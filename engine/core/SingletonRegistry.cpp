/*
 * Maps a type to one instance it does not own, and caches failed searches stamped with a component
 * count.
 */
#include "engine/core/SingletonRegistry.h"

#include "engine/core/Component.h"

namespace engine {

bool SingletonRegistry::Register(std::type_index type, Component& instance) {
  auto it = instances.find(type);
  // An entry whose instance reports itself destroyed gives way to the newcomer; registering the
  // same instance again succeeds.
  if (it != instances.end() && it->second != &instance && !it->second->IsDestroyed()) return false;
  instances[type] = &instance;
  misses.erase(type);
  return true;
}

void SingletonRegistry::Unregister(std::type_index type, const Component& instance) {
  auto it = instances.find(type);
  // A rejected duplicate also unregisters from OnDestroy; comparing pointers keeps it from
  // evicting the winner.
  if (it != instances.end() && it->second == &instance) instances.erase(it);
}

void SingletonRegistry::Forget(const Component& instance) {
  std::erase_if(instances, [&](const auto& entry) { return entry.second == &instance; });
}

Component* SingletonRegistry::Find(std::type_index type) const {
  auto it = instances.find(type);
  return it == instances.end() ? nullptr : it->second;
}

void SingletonRegistry::RememberMissing(std::type_index type, uint64_t componentsMade) { misses[type] = componentsMade; }

bool SingletonRegistry::KnownMissing(std::type_index type, uint64_t componentsMade) const {
  auto it = misses.find(type);
  // A miss stored at count 12 no longer holds at 13, since the new component might match.
  return it != misses.end() && it->second == componentsMade;
}

}  // namespace engine
