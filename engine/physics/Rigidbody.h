#pragma once

#include "engine/core/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

namespace engine {

class PhysicsScene;
struct BodyProxy;

// Axis locks, in world axes. Frozen axes are never moved by the simulation
// (velocities, forces, contacts); code may still move the node.
enum class RigidbodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<uint32_t>(a) & static_cast<uint32_t>(RigidbodyConstraints::FreezeAll));
}
// True when every flag of `flags` is set in `value`.
constexpr bool HasAll(RigidbodyConstraints value, RigidbodyConstraints flags) { return (value & flags) == flags; }

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Makes its node (and the colliders on it and below it) a body of the physics
// world. A dynamic body is moved by the simulation, which writes its pose back
// to the node after each step; moving the node by code teleports it and keeps
// its velocity. A kinematic body is moved only by code and pushes dynamic ones
// out of its way. Making a body kinematic stops it where it is and keeps its
// velocity for when it is made dynamic again.
class Rigidbody : public Component {
 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  float GetMass() const { return mass; }
  void SetMass(float value);
  bool IsKinematic() const { return kinematic; }
  void SetKinematic(bool value);
  bool GetUseGravity() const { return useGravity; }
  void SetUseGravity(bool value);
  RigidbodyConstraints GetConstraints() const { return constraints; }
  void SetConstraints(RigidbodyConstraints value);
  // Drag as game engines usually mean it: velocity loses the factor e^(-drag) per second.
  float GetDrag() const { return drag; }
  void SetDrag(float value);
  float GetAngularDrag() const { return angularDrag; }
  void SetAngularDrag(float value);

  // Linear velocity in units per second. Components along frozen axes are
  // dropped. Writing it wakes the body, so a body steered every frame never
  // falls asleep. A kinematic body keeps the value for when it turns dynamic.
  glm::vec3 GetVelocity() const;
  void SetVelocity(glm::vec3 value);
  // Radians per second about the world axes.
  glm::vec3 GetAngularVelocity() const;
  void SetAngularVelocity(glm::vec3 value);
  // Ignored by kinematic bodies.
  void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);

  // The node's world pose; setting it teleports the body.
  glm::vec3 GetPosition() const;
  void SetPosition(glm::vec3 value);
  glm::quat GetRotation() const;
  void SetRotation(glm::quat value);

  bool IsSleeping() const;
  void WakeUp();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsScene;

  float mass = 1.0f;
  bool kinematic = false;
  bool useGravity = true;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  // The velocity while the body is not simulated (kinematic, or not yet in the
  // physics world); the simulation owns it otherwise.
  glm::vec3 velocity{0.0f};
  glm::vec3 angularVelocity{0.0f};
  PhysicsScene* scene = nullptr;
  BodyProxy* proxy = nullptr;
};

}  // namespace engine
