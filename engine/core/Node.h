#pragma once

#include "engine/core/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Node;
class World;

// Told about changes to a node it watches. The physics watches the nodes that
// carry colliders or bodies so that moving, scaling or re-layering one by code
// reaches the physics world before its next step or query.
class NodeObserver {
 public:
  // The node's world pose became stale (it, or an ancestor, was moved,
  // rotated, scaled or re-parented). Reported once until the pose is read again.
  virtual void OnNodeTransformChanged(Node& node) = 0;
  virtual void OnNodeLayerChanged(Node& node) = 0;

 protected:
  ~NodeObserver() = default;
};

// A scene object: name, tag, layer, activity, a transform and components.
// Nodes are created and destroyed through the World; a parent owns its children.
// World-space values are cached and recomputed lazily after a local change, so
// moving a parent costs nothing until someone reads a descendant's pose.
class Node {
 public:
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node();

  World& GetWorld() const { return *world; }

  const std::string& GetName() const { return name; }
  void SetName(std::string value) { name = std::move(value); }
  const std::string& GetTag() const { return tag; }
  void SetTag(std::string value) { tag = std::move(value); }
  bool CompareTag(std::string_view value) const { return tag == value; }
  int GetLayer() const { return layer; }
  void SetLayer(int value);

  bool IsActiveSelf() const { return activeSelf; }
  bool IsActiveInHierarchy() const { return activeInHierarchy; }
  void SetActive(bool value);
  // Marked for destruction at the end of this frame.
  bool IsDestroyed() const { return destroyPending; }

  // --- Transform, local space ---
  glm::vec3 GetLocalPosition() const { return localPosition; }
  void SetLocalPosition(glm::vec3 value);
  glm::quat GetLocalRotation() const { return localRotation; }
  void SetLocalRotation(glm::quat value);
  glm::vec3 GetLocalScale() const { return localScale; }
  void SetLocalScale(glm::vec3 value);
  glm::vec3 GetLocalEulerAngles() const;
  void SetLocalEulerAngles(glm::vec3 degrees);
  void SetLocalPositionAndRotation(glm::vec3 position, glm::quat rotation);

  // --- Transform, world space ---
  glm::vec3 GetPosition() const;
  void SetPosition(glm::vec3 value);
  glm::quat GetRotation() const;
  void SetRotation(glm::quat value);
  glm::vec3 GetEulerAngles() const;
  void SetEulerAngles(glm::vec3 degrees);
  void SetPositionAndRotation(glm::vec3 position, glm::quat rotation);
  glm::vec3 GetLossyScale() const;
  const glm::mat4& GetLocalToWorldMatrix() const;
  glm::mat4 GetWorldToLocalMatrix() const;
  glm::vec3 Forward() const;
  glm::vec3 Right() const;
  glm::vec3 Up() const;
  glm::vec3 TransformPoint(glm::vec3 point) const;
  glm::vec3 InverseTransformPoint(glm::vec3 point) const;
  glm::vec3 TransformDirection(glm::vec3 direction) const;
  glm::vec3 InverseTransformDirection(glm::vec3 direction) const;
  void Translate(glm::vec3 worldDelta) { SetPosition(GetPosition() + worldDelta); }
  // Turns the node so its forward axis points at `target`.
  void LookAt(glm::vec3 target, glm::vec3 worldUp = {0.0f, 1.0f, 0.0f});

  // --- Hierarchy ---
  // nullptr for a root node.
  Node* GetParent() const;
  // Re-parents this node (nullptr = make it a root). With worldPositionStays the
  // world pose is kept and the local pose recomputed; otherwise the local pose is
  // kept. Parenting to itself or a descendant is refused with a logged error.
  void SetParent(Node* newParent, bool worldPositionStays = true);
  size_t GetChildCount() const { return children.size(); }
  Node* GetChild(size_t index) const { return index < children.size() ? children[index].get() : nullptr; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  // A descendant by "child/grandchild" path, or nullptr.
  Node* Find(std::string_view path) const;
  bool IsChildOf(const Node& ancestor) const;  // true for itself too, like the engines we learn from
  Node& GetRoot();

  // --- Components ---
  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // Self first, then ancestors. Inactive nodes are skipped unless asked for.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  // Self first, then descendants depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  size_t GetComponentCount() const { return components.size(); }
  Component* GetComponentAt(size_t index) const { return index < components.size() ? components[index].get() : nullptr; }

  // One engine service may watch a node (the physics does, for nodes with
  // colliders or bodies); nullptr when nobody watches.
  void SetObserver(NodeObserver* value) { observer = value; }
  NodeObserver* GetObserver() const { return observer; }

  // A hint for passes over many scattered nodes: starts fetching what reading
  // this node's world matrix touches, so that the wait overlaps other work.
  void PrefetchPose() const {
    __builtin_prefetch(this);
    __builtin_prefetch(reinterpret_cast<const char*>(this) + 64);
  }

 private:
  friend class World;
  friend class Component;

  Node(World& world, std::string name);

  Component& AttachComponent(std::unique_ptr<Component> component);
  void MarkWorldDirty();
  void UpdateWorldCache() const;
  // The world rotation is worked out apart from the matrix, and only when
  // asked for: most nodes drawn every frame (a character's limbs) never are.
  void UpdateWorldRotation() const;
  // Recomputes activeInHierarchy for this subtree and runs the lifecycle hooks.
  void PropagateActive(bool parentActiveInHierarchy);
  std::unique_ptr<Node> DetachFromParent();

  // What a draw reads of a clean node (its parent, its world matrix) and what
  // refreshing it reads (its local pose) come first, in the first two cache
  // lines, so a pass over many nodes can fetch them ahead (PrefetchPose); what
  // marking a moved subtree stale reads (children, observer) comes next.
  World* world;
  Node* parent = nullptr;  // the World's scene root for root nodes
  mutable glm::mat4 localToWorld{1.0f};
  mutable bool worldDirty = true;
  mutable bool worldRotationDirty = true;
  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};
  mutable glm::quat worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::vector<std::unique_ptr<Node>> children;
  NodeObserver* observer = nullptr;

  std::vector<std::unique_ptr<Component>> components;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool activeSelf = true;
  bool activeInHierarchy = true;
  bool destroyPending = false;
  bool tornDown = false;  // destroy hooks and listeners have run
};

// ---- templates ----

template <class T, class... Args>
T& Node::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *owned;
  ref.wantsUpdate = OverridesUpdate<T>();
  ref.wantsLateUpdate = OverridesLateUpdate<T>();
  AttachComponent(std::move(owned));
  return ref;
}

template <class T>
T* Node::GetComponent() const {
  for (const auto& component : components) {
    if (component->IsDestroyed()) continue;
    if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Node::GetComponents() const {
  std::vector<T*> out;
  for (const auto& component : components) {
    if (component->IsDestroyed()) continue;
    if (auto* typed = dynamic_cast<T*>(component.get())) out.push_back(typed);
  }
  return out;
}

template <class T>
T* Node::GetComponentInParent(bool includeInactive) const {
  for (const Node* current = this; current != nullptr; current = current->GetParent()) {
    if (!includeInactive && !current->activeInHierarchy) continue;
    if (T* found = current->GetComponent<T>()) return found;
  }
  return nullptr;
}

template <class T>
T* Node::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy) return nullptr;
  if (T* found = GetComponent<T>()) return found;
  for (const auto& child : children) {
    if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
  }
  return nullptr;
}

template <class T>
void Node::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy) return;
  for (const auto& component : components) {
    if (component->IsDestroyed()) continue;
    if (auto* typed = dynamic_cast<T*>(component.get())) out.push_back(typed);
  }
  for (const auto& child : children) child->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
std::vector<T*> Node::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  GetComponentsInChildren<T>(out, includeInactive);
  return out;
}

template <class T>
T* Component::GetComponent() const {
  return node->GetComponent<T>();
}

}  // namespace engine
