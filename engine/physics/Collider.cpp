/*
 * Keeps a collider's shape settings and tells the physics scene when they change. OnEnable
 * registers the collider, while OnDisable and the destructor unregister it. Setters store the
 * value first and then call ShapeChanged, so the scene reads the new one. `scene` is only read
 * here; PhysicsScene, a friend, is what sets it, and while it is null changes are just stored.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Node.h"
#include "engine/physics/PhysicsScene.h"

#include <algorithm>

namespace engine {

// Covers a collider destroyed while still registered, which would leave the scene with a dangling
// pointer.
Collider::~Collider() {
  if (scene != nullptr) scene->UnregisterCollider(*this);
}

void Collider::OnEnable() {
  if (PhysicsScene* found = PhysicsScene::For(GetWorld(), "Collider")) found->RegisterCollider(*this);
}

void Collider::OnDisable() {
  if (scene != nullptr) scene->UnregisterCollider(*this);
}

void Collider::SetTrigger(bool value) {
  if (trigger == value) return;
  trigger = value;
  ShapeChanged();
}

void Collider::SetCenter(glm::vec3 value) {
  if (center == value) return;
  center = value;
  ShapeChanged();
}

void Collider::ShapeChanged() {
  if (scene != nullptr) scene->ColliderChanged(*this);
}

Rigidbody* Collider::GetAttachedRigidbody() const { return scene != nullptr ? scene->AttachedBody(*this) : nullptr; }

Aabb Collider::GetBounds() const {
  if (scene != nullptr) return scene->BoundsOf(*this);
  const glm::vec3 position = GetNode().GetPosition();
  return {position, position};
}

// No scene is attached during construction, so the size is written directly and the ShapeChanged
// call inside SetCenter does nothing.
BoxCollider::BoxCollider(glm::vec3 boxSize, glm::vec3 boxCenter) : Collider(ColliderShape::Box) {
  size = boxSize;
  SetCenter(boxCenter);
}

void BoxCollider::SetSize(glm::vec3 value) {
  if (size == value) return;
  size = value;
  ShapeChanged();
}

SphereCollider::SphereCollider(float sphereRadius, glm::vec3 sphereCenter) : Collider(ColliderShape::Sphere) {
  radius = sphereRadius;
  SetCenter(sphereCenter);
}

void SphereCollider::SetRadius(float value) {
  if (radius == value) return;
  radius = value;
  ShapeChanged();
}

CapsuleCollider::CapsuleCollider(float capsuleRadius, float capsuleHeight, glm::vec3 capsuleCenter)
    : Collider(ColliderShape::Capsule) {
  radius = capsuleRadius;
  height = capsuleHeight;
  SetCenter(capsuleCenter);
}

void CapsuleCollider::SetRadius(float value) {
  if (radius == value) return;
  radius = value;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float value) {
  if (height == value) return;
  height = value;
  ShapeChanged();
}

// SetDirection(3) leaves the current axis in place and sends no notification.
void CapsuleCollider::SetDirection(int axis) {
  if (axis < 0 || axis > 2 || axis == direction) return;
  direction = axis;
  ShapeChanged();
}

}  // namespace engine
