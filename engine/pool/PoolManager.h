#pragma once

#include "engine/core/Prefab.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Node;
class World;

// Named pools of prefab instances. Spawn activates an idle instance (making a
// new one when none is idle) and places it; Despawn deactivates it and parks it
// under the pool's holder node until it is spawned again.
class PoolManager {
 public:
  explicit PoolManager(World& world);
  ~PoolManager();
  PoolManager(const PoolManager&) = delete;
  PoolManager& operator=(const PoolManager&) = delete;

  // Creates (or replaces the prefab of) a pool and builds `preload` idle instances.
  void CreatePool(std::string name, Prefab prefab, int preload = 0);
  bool HasPool(std::string_view name) const;

  // An active instance at the given world pose under `parent`. Without a parent
  // it lives under the pool's holder, an untransformed root node, so spawning
  // and despawning bullets by the thousand never re-parents them. Unknown pool
  // names log an error and return nullptr.
  Node* Spawn(std::string_view name, glm::vec3 position, glm::quat rotation, Node* parent = nullptr);
  // Returns the instance to its pool. A node no pool owns is destroyed instead
  // (with a warning); despawning an idle instance again does nothing.
  bool Despawn(Node& node);
  void DespawnAll(std::string_view name);

  bool IsSpawned(const Node& node) const;
  // The pool that owns this node, or empty.
  std::string_view PoolOf(const Node& node) const;
  size_t CountSpawned(std::string_view name) const;
  size_t CountIdle(std::string_view name) const;

 private:
  struct Pool {
    std::string name;
    Prefab prefab;
    Node* holder = nullptr;
    std::vector<Node*> idle;     // most recently parked last: spawned first
    std::vector<Node*> spawned;  // in no particular but a deterministic order
  };
  static constexpr size_t kIdle = static_cast<size_t>(-1);
  struct Entry {
    Pool* pool = nullptr;
    size_t spawnedIndex = kIdle;  // position in pool->spawned, or kIdle
  };

  Pool* FindPool(std::string_view name);
  const Pool* FindPool(std::string_view name) const;
  Node& MakeInstance(Pool& pool);
  void MarkSpawned(Pool& pool, Node& node);
  void RemoveFromSpawned(Entry& entry);
  void Forget(Node& node);

  World& world;
  std::map<std::string, std::unique_ptr<Pool>, std::less<>> pools;
  std::unordered_map<const Node*, Entry> owners;
};

}  // namespace engine
