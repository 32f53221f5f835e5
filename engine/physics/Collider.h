#pragma once

#include "engine/core/Component.h"
#include "engine/physics/ShapeOverlap.h"

#include <glm/vec3.hpp>

namespace engine {

class PhysicsScene;
class Rigidbody;
struct ColliderProxy;

enum class ColliderShape { Box, Sphere, Capsule };

// A shape in the physics world, sized in its node's local space (the node's
// scale applies) and offset by `center`. It belongs to the nearest enabled
// Rigidbody on its node or above it and moves with that body; without one it
// is static. A trigger reports OnTriggerEnter and lets things pass; a solid
// collider pushes back and reports OnCollisionEnter. Contacts reach every
// enabled component on the collider's node, and on its body's node when that
// is another node.
//
// Which pairs report: a pair with a trigger in it reports when at least one of
// the two colliders has a body (kinematic counts); a solid pair reports when
// at least one body is dynamic. Static colliders never meet each other. The
// layer collision matrix of the physics filters every pair.
class Collider : public Component {
 public:
  ~Collider() override;

  ColliderShape GetShape() const { return shape; }
  bool IsTrigger() const { return trigger; }
  // Takes effect from the next physics step or query (an enemy turning solid
  // when it starts chasing collides from then on).
  void SetTrigger(bool value);
  glm::vec3 GetCenter() const { return center; }
  void SetCenter(glm::vec3 value);

  // The body this collider moves with, or nullptr when it is static or not in
  // the physics world (disabled, inactive).
  Rigidbody* GetAttachedRigidbody() const;
  // World-space bounds; empty at the node's position when not in the physics world.
  Aabb GetBounds() const;

 protected:
  explicit Collider(ColliderShape shape) : shape(shape) {}
  void OnEnable() override;
  void OnDisable() override;
  void ShapeChanged();

  glm::vec3 size{1.0f};   // box
  float radius = 0.5f;    // sphere, capsule
  float height = 2.0f;    // capsule, caps included
  int direction = 1;      // capsule axis: 0 x, 1 y, 2 z

 private:
  friend class PhysicsScene;

  ColliderShape shape;
  glm::vec3 center{0.0f};
  bool trigger = false;
  PhysicsScene* scene = nullptr;
  ColliderProxy* proxy = nullptr;
};

class BoxCollider final : public Collider {
 public:
  explicit BoxCollider(glm::vec3 size = glm::vec3(1.0f), glm::vec3 center = glm::vec3(0.0f));
  glm::vec3 GetSize() const { return size; }
  void SetSize(glm::vec3 value);
};

class SphereCollider final : public Collider {
 public:
  explicit SphereCollider(float radius = 0.5f, glm::vec3 center = glm::vec3(0.0f));
  float GetRadius() const { return radius; }
  void SetRadius(float value);
};

// Upright (y) by default; `height` is the whole length, caps included, and a
// height below twice the radius makes a sphere.
class CapsuleCollider final : public Collider {
 public:
  explicit CapsuleCollider(float radius = 0.5f, float height = 2.0f, glm::vec3 center = glm::vec3(0.0f));
  float GetRadius() const { return radius; }
  void SetRadius(float value);
  float GetHeight() const { return height; }
  void SetHeight(float value);
  int GetDirection() const { return direction; }
  // 0 for the x axis, 1 for y, 2 for z; other values are ignored.
  void SetDirection(int axis);
};

}  // namespace engine
