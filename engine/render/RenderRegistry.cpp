/*
 * Tracks what is live in a World and picks its main camera and sun. A renderer carries its own
 * slot, so joining and leaving need no search; leaving blanks the slot, and CompactIfSparse later
 * closes the gaps and rewrites the slots. The group list only grows, which keeps its numbers
 * unique.
 */
#include "engine/render/RenderRegistry.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderGroup.h"
#include "engine/render/Renderer.h"

#include <algorithm>

namespace engine {

namespace {

// The first live T under `node` in scene order (depth first, siblings in
// order) that `accept` takes.
template <class T, class Accept>
T* FirstInSceneOrder(Node& node, const Accept& accept) {
  // An inactive or destroyed node rules out its whole subtree, not just its own components.
  if (!node.IsActiveInHierarchy() || node.IsDestroyed()) return nullptr;
  for (size_t i = 0; i < node.GetComponentCount(); ++i) {
    auto* typed = dynamic_cast<T*>(node.GetComponentAt(i));
    if (typed != nullptr && typed->IsActiveAndEnabled() && accept(*typed)) return typed;
  }
  for (size_t i = 0; i < node.GetChildCount(); ++i) {
    if (T* found = FirstInSceneOrder<T>(*node.GetChild(i), accept)) return found;
  }
  return nullptr;
}

template <class T, class Accept>
T* FirstInScene(World& world, const Accept& accept) {
  for (size_t i = 0; i < world.GetRootCount(); ++i) {
    if (T* found = FirstInSceneOrder<T>(*world.GetRootNode(i), accept)) return found;
  }
  return nullptr;
}

template <class T>
void Erase(std::vector<T*>& list, T& item) {
  auto found = std::find(list.begin(), list.end(), &item);
  if (found != list.end()) list.erase(found);
}

}  // namespace

RenderRegistry& RenderRegistry::Of(World& world) { return world.GetModule<RenderRegistry>(); }

void RenderRegistry::Add(Renderer& renderer) {
  // Group and parent are refreshed before the slot check, so adding a renderer that is already
  // listed updates them without listing it twice.
  renderer.groupId = GroupIdOf(renderer);
  renderer.groupParent = renderer.GetNode().GetParent();
  if (renderer.registrySlot != Renderer::kNoSlot) return;
  renderer.registrySlot = renderers.size();
  renderers.push_back(&renderer);
}

void RenderRegistry::Remove(Renderer& renderer) {
  const size_t slot = renderer.registrySlot;
  // The slot must still hold this renderer, so a second Remove does nothing and `holes` stays
  // exact.
  if (slot == Renderer::kNoSlot || slot >= renderers.size() || renderers[slot] != &renderer) return;
  renderers[slot] = nullptr;
  renderer.registrySlot = Renderer::kNoSlot;
  ++holes;
}

void RenderRegistry::CompactIfSparse() {
  // Waits until half the slots are holes: with 10 slots, 4 holes stay (8 < 10) and 5 are squeezed
  // out.
  if (holes == 0 || holes * 2 < renderers.size()) return;
  size_t kept = 0;
  for (Renderer* renderer : renderers) {
    if (renderer == nullptr) continue;
    renderer->registrySlot = kept;
    // Writing during the walk is fine, as `kept` never passes the slot being read.
    renderers[kept++] = renderer;
  }
  renderers.resize(kept);
  holes = 0;
}

std::uint32_t RenderRegistry::AddGroup(RenderGroup& group) {
  groups.push_back(&group);
  // The size after the push is the number: the first group, at index 0, gets 1, leaving 0 for
  // none.
  return static_cast<std::uint32_t>(groups.size());
}

void RenderRegistry::RemoveGroup(std::uint32_t id) {
  if (id != 0 && id <= groups.size()) groups[id - 1] = nullptr;
}

std::uint32_t RenderRegistry::GroupIdOf(const Renderer& renderer) {
  const RenderGroup* group = renderer.GetNode().GetComponentInParent<RenderGroup>();
  return group != nullptr ? group->Id() : 0;
}

void RenderRegistry::Add(Camera& camera) {
  if (std::find(cameras.begin(), cameras.end(), &camera) == cameras.end()) cameras.push_back(&camera);
}
void RenderRegistry::Remove(Camera& camera) { Erase(cameras, camera); }
void RenderRegistry::Add(Light& light) {
  if (std::find(lights.begin(), lights.end(), &light) == lights.end()) lights.push_back(&light);
}
void RenderRegistry::Remove(Light& light) { Erase(lights, light); }

Camera* RenderRegistry::MainCamera(World& world) const {
  if (cameras.empty()) return nullptr;
  // A lone camera wins whatever its tag.
  if (cameras.size() == 1) return cameras.front();
  Camera* tagged = FirstInScene<Camera>(world, [](Camera& camera) { return camera.GetNode().CompareTag("MainCamera"); });
  return tagged != nullptr ? tagged : FirstInScene<Camera>(world, [](Camera&) { return true; });
}

Light* RenderRegistry::Sun(World& world) const {
  if (lights.size() <= 1) return lights.empty() ? nullptr : lights.front();
  return FirstInScene<Light>(world, [](Light&) { return true; });
}

}  // namespace engine
