/*
 * Keeps prefab instances for reuse by moving them between a pool's idle stack and its spawned
 * list. The owners map ties each instance to its pool and, while spawned, to its index in that
 * list, which lets a despawn find its place without a search. Spawn draws on the idle stack first
 * and instantiates when that yields nothing; Despawn reverses the move. Nodes destroyed by the
 * world are dropped from these records through a listener, so the lists and the map must change
 * together.
 */
#include "engine/pool/PoolManager.h"

#include "engine/core/World.h"

#include <algorithm>

namespace engine {

PoolManager::PoolManager(World& world) : world(world) {
  // The maps and lists hold raw node pointers, so a destroyed node has to be struck from them
  // through this callback.
  world.AddNodeDestroyedListener([this](Node& node) { Forget(node); });
}

PoolManager::~PoolManager() = default;

void PoolManager::CreatePool(std::string name, Prefab prefab, int preload) {
  Pool* pool = FindPool(name);
  if (pool == nullptr) {
    auto owned = std::make_unique<Pool>();
    owned->name = name;
    owned->holder = &world.CreateNode("[Pool] " + name);
    pool = owned.get();
    pools.emplace(std::move(name), std::move(owned));
  }
  // An existing pool takes the new prefab for later instances; those already built from the old
  // one stay in use.
  pool->prefab = std::move(prefab);
  for (int i = 0; i < preload; ++i) {
    Node& instance = MakeInstance(*pool);
    instance.SetActive(false);
    pool->idle.push_back(&instance);
  }
}

bool PoolManager::HasPool(std::string_view name) const { return FindPool(name) != nullptr; }

PoolManager::Pool* PoolManager::FindPool(std::string_view name) {
  auto it = pools.find(name);
  return it == pools.end() ? nullptr : it->second.get();
}

const PoolManager::Pool* PoolManager::FindPool(std::string_view name) const {
  auto it = pools.find(name);
  return it == pools.end() ? nullptr : it->second.get();
}

Node& PoolManager::MakeInstance(Pool& pool) {
  Node& instance = world.Instantiate(pool.prefab, pool.holder);
  // Records ownership only; the caller still has to push the instance onto the idle list.
  owners[&instance] = Entry{&pool, kIdle};
  return instance;
}

void PoolManager::MarkSpawned(Pool& pool, Node& node) {
  // The index is the size before the push, which is where the node lands.
  owners[&node] = Entry{&pool, pool.spawned.size()};
  pool.spawned.push_back(&node);
}

void PoolManager::RemoveFromSpawned(Entry& entry) {
  // Swap with the last spawned instance so a despawn costs the same at any crowd size.
  auto& spawned = entry.pool->spawned;
  Node* last = spawned.back();
  spawned[entry.spawnedIndex] = last;
  owners[last].spawnedIndex = entry.spawnedIndex;
  spawned.pop_back();
  // Must come last: when the entry is itself the last spawned one, the index write above hits this
  // same entry.
  entry.spawnedIndex = kIdle;
}

Node* PoolManager::Spawn(std::string_view name, glm::vec3 position, glm::quat rotation, Node* parent) {
  Pool* pool = FindPool(name);
  if (pool == nullptr) {
    world.GetLog().Error("Pool '{}' does not exist", name);
    return nullptr;
  }
  Node* instance = nullptr;
  while (!pool->idle.empty() && instance == nullptr) {
    Node* candidate = pool->idle.back();
    pool->idle.pop_back();
    // A node already marked destroyed may still be parked here; it is popped and passed over.
    if (!candidate->IsDestroyed()) instance = candidate;
  }
  if (instance != nullptr) {
    instance->SetParent(parent != nullptr ? parent : pool->holder, false);
    instance->SetPositionAndRotation(position, rotation);
    // Activated after it is placed, so it becomes active at its new pose.
    instance->SetActive(true);
  } else {
    instance = &world.Instantiate(pool->prefab, position, rotation, parent != nullptr ? parent : pool->holder);
  }
  MarkSpawned(*pool, *instance);
  return instance;
}

bool PoolManager::Despawn(Node& node) {
  auto it = owners.find(&node);
  if (it == owners.end()) {
    world.GetLog().Warning("Despawn of '{}', which no pool owns; destroying it", node.GetName());
    world.Destroy(node);
    return false;
  }
  Entry& entry = it->second;
  if (entry.spawnedIndex == kIdle) return false;  // idle already
  Pool& pool = *entry.pool;
  RemoveFromSpawned(entry);
  node.SetActive(false);
  node.SetParent(pool.holder, false);
  pool.idle.push_back(&node);
  return true;
}

void PoolManager::DespawnAll(std::string_view name) {
  Pool* pool = FindPool(name);
  if (pool == nullptr) return;
  // A copy, because each Despawn reorders and shrinks the spawned list.
  std::vector<Node*> all = pool->spawned;
  for (Node* node : all) Despawn(*node);
}

bool PoolManager::IsSpawned(const Node& node) const {
  auto it = owners.find(&node);
  return it != owners.end() && it->second.spawnedIndex != kIdle;
}

std::string_view PoolManager::PoolOf(const Node& node) const {
  auto it = owners.find(&node);
  return it == owners.end() ? std::string_view{} : std::string_view(it->second.pool->name);
}

size_t PoolManager::CountSpawned(std::string_view name) const {
  const Pool* pool = FindPool(name);
  return pool == nullptr ? 0 : pool->spawned.size();
}

size_t PoolManager::CountIdle(std::string_view name) const {
  const Pool* pool = FindPool(name);
  return pool == nullptr ? 0 : pool->idle.size();
}

void PoolManager::Forget(Node& node) {
  auto it = owners.find(&node);
  if (it != owners.end()) {
    Entry& entry = it->second;
    if (entry.spawnedIndex != kIdle) {
      RemoveFromSpawned(entry);
    } else {
      std::erase(entry.pool->idle, &node);
    }
    owners.erase(&node);
  }
  for (auto& [name, pool] : pools) {
    if (pool->holder == &node) pool->holder = nullptr;
  }
}

}  // namespace engine
