/*
 * Implements the scene tree: activity, transforms, hierarchy and component attachment. Each parent
 * owns its children through unique_ptr, while `parent` is a plain back pointer. Local position,
 * rotation and scale are the stored truth; the world matrix and world rotation are caches that
 * setters mark dirty down the subtree and getters rebuild on demand, parents first. Activity works
 * the other way round: it is pushed down at once, and components hear of it through the World's
 * lifecycle requests. GetParent hides the scene root, so transform code treats top-level nodes as
 * parentless, whereas activity and ownership use the raw pointer.
 */
#include "engine/core/Node.h"

#include "engine/core/World.h"
#include "engine/math/MathUtil.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>

namespace engine {

Node::Node(World& world, std::string name) : world(&world), name(std::move(name)) {}

Node::~Node() = default;

void Node::SetActive(bool value) {
  if (activeSelf == value) return;
  activeSelf = value;
  // Under an inactive parent only activeSelf changes here; PropagateActive computes the same false
  // result and returns, and the stored flag takes effect once the parent becomes active.
  const bool parentActive = parent == nullptr || parent->activeInHierarchy;
  PropagateActive(parentActive);
}

void Node::PropagateActive(bool parentActiveInHierarchy) {
  const bool now = activeSelf && parentActiveInHierarchy;
  // A child that is inactive by its own flag stops the walk here, so its subtree is not visited
  // when an ancestor toggles.
  if (now == activeInHierarchy) return;
  activeInHierarchy = now;
  // Components first, then children, parents before children as engines do.
  // Hooks may add components or children; walk by index and re-check.
  for (size_t i = 0; i < components.size(); ++i) {
    if (activeInHierarchy != now) return;  // a hook flipped us back; it handled the rest
    world->RequestLifecycle(*components[i]);
  }
  // Walks a snapshot, because hooks may add, remove or reorder children and invalidate iterators
  // into the live vector.
  std::vector<Node*> kids;
  kids.reserve(children.size());
  for (auto& child : children) kids.push_back(child.get());
  for (Node* child : kids) {
    if (activeInHierarchy != now) return;
    if (child->parent != this) continue;  // a hook moved it; its SetParent settled it
    child->PropagateActive(activeInHierarchy);
  }
}

void Node::SetLayer(int value) {
  if (layer == value) return;
  // Applies to this node alone; children keep their own layers.
  layer = value;
  if (observer != nullptr) observer->OnNodeLayerChanged(*this);
}

// ---- transform ----

void Node::MarkWorldDirty() {
  // Cleaning runs top-down (a node cleans its parent first), so a dirty node's
  // descendants are always dirty too and the walk can stop here. The matrix
  // and the rotation are cleaned apart, so only a node with both dirty stops it.
  if (worldDirty && worldRotationDirty) return;
  worldDirty = true;
  worldRotationDirty = true;
  // Reached only when at least one cache was clean, so further moves before the next matrix or
  // rotation read do not notify the observer again.
  if (observer != nullptr) observer->OnNodeTransformChanged(*this);
  // A character's parts are scattered over the heap: ask for all of them
  // before walking into the first.
  for (auto& child : children) __builtin_prefetch(&child->worldDirty);
  for (auto& child : children) child->MarkWorldDirty();
}

void Node::UpdateWorldCache() const {
  if (!worldDirty) return;
  // T * R * S written out: a rotation matrix with scaled columns plus the
  // translation column, cheaper than two full matrix products.
  const glm::mat3 rotation = glm::mat3_cast(localRotation);
  glm::mat4 local(1.0f);
  local[0] = glm::vec4(rotation[0] * localScale.x, 0.0f);
  local[1] = glm::vec4(rotation[1] * localScale.y, 0.0f);
  local[2] = glm::vec4(rotation[2] * localScale.z, 0.0f);
  local[3] = glm::vec4(localPosition, 1.0f);
  const Node* p = GetParent();
  // The parent's getter rebuilds its own cache first, recursing upwards. That keeps the rule
  // MarkWorldDirty relies on: a node with a clean matrix has no ancestor with a dirty one.
  localToWorld = p != nullptr ? p->GetLocalToWorldMatrix() * local : local;
  worldDirty = false;
}

void Node::UpdateWorldRotation() const {
  if (!worldRotationDirty) return;
  const Node* p = GetParent();
  // Rotation is composed apart from the matrix, so scale never enters it; normalizing stops
  // rounding errors from building up down a deep chain.
  worldRotation = p != nullptr ? glm::normalize(p->GetRotation() * localRotation) : localRotation;
  worldRotationDirty = false;
}

void Node::SetLocalPosition(glm::vec3 value) {
  localPosition = value;
  MarkWorldDirty();
}

void Node::SetLocalRotation(glm::quat value) {
  // UpdateWorldCache turns this into a matrix with mat3_cast, which expects a unit quaternion.
  localRotation = glm::normalize(value);
  MarkWorldDirty();
}

void Node::SetLocalScale(glm::vec3 value) {
  localScale = value;
  MarkWorldDirty();
}

glm::vec3 Node::GetLocalEulerAngles() const { return ToEulerAngles(localRotation); }
void Node::SetLocalEulerAngles(glm::vec3 degrees) { SetLocalRotation(Euler(degrees)); }

void Node::SetLocalPositionAndRotation(glm::vec3 position, glm::quat rotation) {
  localPosition = position;
  localRotation = glm::normalize(rotation);
  // One call for both fields, so the subtree is walked and the observer told once instead of
  // twice.
  MarkWorldDirty();
}

glm::vec3 Node::GetPosition() const { return glm::vec3(GetLocalToWorldMatrix()[3]); }

void Node::SetPosition(glm::vec3 value) {
  const Node* p = GetParent();
  if (p == nullptr) {
    SetLocalPosition(value);
    return;
  }
  const glm::mat4& parentToWorld = p->GetLocalToWorldMatrix();
  // Pool holders and most anchors are never turned or scaled: undoing a pure
  // translation is a subtraction, and lands where the full inverse would.
  if (parentToWorld[0] == glm::vec4(1.0f, 0.0f, 0.0f, 0.0f) && parentToWorld[1] == glm::vec4(0.0f, 1.0f, 0.0f, 0.0f) &&
      parentToWorld[2] == glm::vec4(0.0f, 0.0f, 1.0f, 0.0f)) {
    // With the parent at (5, 0, 0), a world target of (7, 1, 0) becomes local (2, 1, 0).
    SetLocalPosition(value - glm::vec3(parentToWorld[3]));
    return;
  }
  SetLocalPosition(glm::vec3(glm::affineInverse(parentToWorld) * glm::vec4(value, 1.0f)));
}

glm::quat Node::GetRotation() const {
  UpdateWorldRotation();
  return worldRotation;
}

void Node::SetRotation(glm::quat value) {
  const Node* p = GetParent();
  // Solves parent * local = value for local: under a parent turned 90° about Y, a world turn of
  // 120° about Y is stored as 30°.
  SetLocalRotation(p != nullptr ? glm::inverse(p->GetRotation()) * value : value);
}

glm::vec3 Node::GetEulerAngles() const { return ToEulerAngles(GetRotation()); }
void Node::SetEulerAngles(glm::vec3 degrees) { SetRotation(Euler(degrees)); }

void Node::SetPositionAndRotation(glm::vec3 position, glm::quat rotation) {
  const Node* p = GetParent();
  if (p == nullptr) {
    SetLocalPositionAndRotation(position, rotation);
    return;
  }
  SetLocalPositionAndRotation(glm::vec3(p->GetWorldToLocalMatrix() * glm::vec4(position, 1.0f)),
                              glm::inverse(p->GetRotation()) * rotation);
}

glm::vec3 Node::GetLossyScale() const {
  const Node* p = GetParent();
  // Multiplies scales axis by axis up the chain and ignores rotations between the levels, hence
  // lossy.
  return p != nullptr ? p->GetLossyScale() * localScale : localScale;
}

const glm::mat4& Node::GetLocalToWorldMatrix() const {
  UpdateWorldCache();
  return localToWorld;
}

// Our matrices are always translation * rotation * scale, so the cheaper
// affine inverse is exact.
glm::mat4 Node::GetWorldToLocalMatrix() const { return glm::affineInverse(GetLocalToWorldMatrix()); }

glm::vec3 Node::Forward() const { return GetRotation() * glm::vec3(0.0f, 0.0f, 1.0f); }
glm::vec3 Node::Right() const { return GetRotation() * glm::vec3(1.0f, 0.0f, 0.0f); }
glm::vec3 Node::Up() const { return GetRotation() * glm::vec3(0.0f, 1.0f, 0.0f); }

glm::vec3 Node::TransformPoint(glm::vec3 point) const {
  return glm::vec3(GetLocalToWorldMatrix() * glm::vec4(point, 1.0f));
}

glm::vec3 Node::InverseTransformPoint(glm::vec3 point) const {
  return glm::vec3(GetWorldToLocalMatrix() * glm::vec4(point, 1.0f));
}

// Uses rotation only, so a direction keeps its length whatever the scale or position;
// TransformPoint applies both.
glm::vec3 Node::TransformDirection(glm::vec3 direction) const { return GetRotation() * direction; }

glm::vec3 Node::InverseTransformDirection(glm::vec3 direction) const {
  return glm::inverse(GetRotation()) * direction;
}

void Node::LookAt(glm::vec3 target, glm::vec3 worldUp) {
  SetRotation(LookRotation(target - GetPosition(), worldUp));
}

// ---- hierarchy ----

Node* Node::GetParent() const {
  return (parent == nullptr || parent == world->sceneRoot.get()) ? nullptr : parent;
}

std::unique_ptr<Node> Node::DetachFromParent() {
  auto& siblings = parent->children;
  // From the back: pools take their most recently parked instance, and new
  // nodes are appended, so the node is usually near the end.
  auto it = std::find_if(siblings.rbegin(), siblings.rend(), [&](const auto& c) { return c.get() == this; });
  std::unique_ptr<Node> self = std::move(*it);
  // A reverse iterator's base() lies one past its element, so stepping on once before base() gives
  // the element itself. The slot holds a null pointer by now; ownership is in `self`.
  siblings.erase(std::next(it).base());
  parent = nullptr;
  return self;
}

// All refusals come before the detach, so a refused call leaves the tree as it was.
void Node::SetParent(Node* newParent, bool worldPositionStays) {
  Node* target = newParent != nullptr ? newParent : world->sceneRoot.get();
  if (target == parent) return;
  if (destroyPending) {
    world->GetLog().Warning("SetParent ignored: '{}' is being destroyed", name);
    return;
  }
  // IsChildOf also counts the node itself, so this covers parenting to itself. Without it the node
  // would end up owned by its own subtree, cut off from the scene.
  if (target->IsChildOf(*this)) {
    world->GetLog().Error("SetParent refused: '{}' is '{}' or below it", target->name, name);
    return;
  }
  if (&target->GetWorld() != world) {
    world->GetLog().Error("SetParent refused: '{}' and its new parent live in different worlds", name);
    return;
  }
  glm::vec3 position(0.0f);
  glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
  glm::vec3 scale(1.0f);
  if (worldPositionStays) {
    // Read while the old parent is still attached, since these getters go through it.
    position = GetPosition();
    rotation = GetRotation();
    scale = GetLossyScale();
  }

  std::unique_ptr<Node> self = DetachFromParent();
  parent = target;
  // The node becomes the last sibling under its new parent.
  target->children.push_back(std::move(self));

  if (worldPositionStays) {
    const Node* p = GetParent();
    if (p != nullptr) {
      // Writes the fields directly instead of calling the setters, leaving a single MarkWorldDirty
      // below to cover all three.
      localPosition = glm::vec3(p->GetWorldToLocalMatrix() * glm::vec4(position, 1.0f));
      localRotation = glm::normalize(glm::inverse(p->GetRotation()) * rotation);
      const glm::vec3 parentScale = p->GetLossyScale();
      // A world scale of 6 under a parent scale of 2 becomes 3. A zero parent axis cannot be
      // divided out, so the world value is stored for that axis.
      localScale = glm::vec3(parentScale.x != 0.0f ? scale.x / parentScale.x : scale.x,
                             parentScale.y != 0.0f ? scale.y / parentScale.y : scale.y,
                             parentScale.z != 0.0f ? scale.z / parentScale.z : scale.z);
    } else {
      localPosition = position;
      localRotation = rotation;
      localScale = scale;
    }
  }
  // Needed even when the local values were kept, because the same local transform means another
  // world transform under a new parent.
  MarkWorldDirty();
  // Runs last, so hooks it triggers see the new parent and transform. If the activity does not
  // change, it returns without calling them.
  PropagateActive(target->activeInHierarchy);
}

int Node::GetSiblingIndex() const {
  const auto& siblings = parent->children;
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) return static_cast<int>(i);
  }
  return -1;
}

void Node::SetSiblingIndex(int index) {
  auto& siblings = parent->children;
  const int from = GetSiblingIndex();
  const int last = static_cast<int>(siblings.size()) - 1;
  // An index out of range is clamped, so a large value means last and a negative one first.
  const int to = std::clamp(index, 0, last);
  if (from < 0 || from == to) return;
  std::unique_ptr<Node> self = std::move(siblings[from]);
  siblings.erase(siblings.begin() + from);
  // `to` is the final index, counted after the removal: moving A to 2 in A B C D leaves B C D,
  // then gives B C A D.
  siblings.insert(siblings.begin() + to, std::move(self));
}

Node* Node::Find(std::string_view path) const {
  const Node* current = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Node* next = nullptr;
    for (const auto& child : current->children) {
      // Takes the first child with the name, in sibling order, and does not back up to try a later
      // one of the same name if the rest of the path fails.
      if (child->name == part) {
        next = child.get();
        break;
      }
    }
    if (next == nullptr) return nullptr;
    current = next;
    // For "a/b" this leaves "b"; for "a/" it leaves nothing, so the trailing slash is ignored and
    // a is returned.
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  // An empty path never leaves this node and yields null.
  return current == this ? nullptr : const_cast<Node*>(current);
}

// True for the node itself as well. Follows the raw pointer, so the scene root counts as an
// ancestor too.
bool Node::IsChildOf(const Node& ancestor) const {
  for (const Node* current = this; current != nullptr; current = current->parent) {
    if (current == &ancestor) return true;
  }
  return false;
}

Node& Node::GetRoot() {
  // Ends at the top-level node, as GetParent reports null just below the scene root.
  Node* current = this;
  while (current->GetParent() != nullptr) current = current->GetParent();
  return *current;
}

// ---- components ----

Component& Node::AttachComponent(std::unique_ptr<Component> component) {
  // The reference outlives the move below, since only the owning pointer moves. The lifecycle
  // request comes last because RefreshLifecycle needs the node pointer.
  Component& ref = *component;
  ref.node = this;
  components.push_back(std::move(component));
  world->RegisterComponent(ref);
  world->RequestLifecycle(ref);
  return ref;
}

}  // namespace engine
