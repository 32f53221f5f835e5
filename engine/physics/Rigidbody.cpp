/*
 * Keeps a body's settings and stored velocities and passes changes on to the physics scene the
 * body is registered with. Setters store the new value before they notify the scene, so the scene
 * can read it from the body it is handed. With no scene the settings and velocities are still
 * stored, while forces and wake-ups are dropped. Position and rotation are not held here: they go
 * straight to the node.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Node.h"
#include "engine/physics/PhysicsScene.h"

#include <algorithm>

namespace engine {

namespace {
// The shift brings the lock bits for x, y and z down to bits 0 to 2, from bit 1 for position or
// bit 4 for rotation. FreezePositionY is 4, and 4 >> 1 = 2 clears y alone.
glm::vec3 Masked(glm::vec3 value, RigidbodyConstraints constraints, bool angular) {
  const uint32_t bits = static_cast<uint32_t>(constraints) >> (angular ? 4 : 1);
  return {bits & 1u ? 0.0f : value.x, bits & 2u ? 0.0f : value.y, bits & 4u ? 0.0f : value.z};
}
}  // namespace

Rigidbody::~Rigidbody() {
  if (scene != nullptr) scene->UnregisterBody(*this);
}

void Rigidbody::OnEnable() {
  if (PhysicsScene* found = PhysicsScene::For(GetWorld(), "Rigidbody")) found->RegisterBody(*this);
}

void Rigidbody::OnDisable() {
  if (scene != nullptr) scene->UnregisterBody(*this);
}

void Rigidbody::SetMass(float value) {
  // The floor keeps the mass above zero, so zero or negative input still leaves a value that can
  // be divided by.
  mass = std::max(value, 1e-6f);
  if (scene != nullptr) scene->BodySettingsChanged(*this);
}

void Rigidbody::SetKinematic(bool value) {
  if (kinematic == value) return;
  kinematic = value;
  if (scene != nullptr) scene->BodyKinematicChanged(*this, !value);
}

void Rigidbody::SetUseGravity(bool value) {
  if (useGravity == value) return;
  useGravity = value;
  if (scene != nullptr) scene->BodySettingsChanged(*this);
}

void Rigidbody::SetConstraints(RigidbodyConstraints value) {
  if (constraints == value) return;
  constraints = value;
  // Velocity stored before the lock must lose its newly frozen axes too, since the setters mask
  // only values written later.
  velocity = Masked(velocity, constraints, false);
  angularVelocity = Masked(angularVelocity, constraints, true);
  if (scene != nullptr) scene->BodySettingsChanged(*this);
}

void Rigidbody::SetDrag(float value) {
  drag = std::max(0.0f, value);
  if (scene != nullptr) scene->BodySettingsChanged(*this);
}

void Rigidbody::SetAngularDrag(float value) {
  angularDrag = std::max(0.0f, value);
  if (scene != nullptr) scene->BodySettingsChanged(*this);
}

glm::vec3 Rigidbody::GetVelocity() const {
  // The stored velocity goes along as an argument, and is itself the answer when there is no
  // scene.
  return scene != nullptr ? scene->SimulatedVelocity(*this, velocity, false) : velocity;
}

void Rigidbody::SetVelocity(glm::vec3 value) {
  velocity = Masked(value, constraints, false);
  if (scene != nullptr) scene->BodyVelocitySet(*this, false);
}

glm::vec3 Rigidbody::GetAngularVelocity() const {
  return scene != nullptr ? scene->SimulatedVelocity(*this, angularVelocity, true) : angularVelocity;
}

void Rigidbody::SetAngularVelocity(glm::vec3 value) {
  angularVelocity = Masked(value, constraints, true);
  if (scene != nullptr) scene->BodyVelocitySet(*this, true);
}

void Rigidbody::AddForce(glm::vec3 force, ForceMode mode) {
  if (scene != nullptr) scene->AddForce(*this, force, mode);
}

glm::vec3 Rigidbody::GetPosition() const { return GetNode().GetPosition(); }
void Rigidbody::SetPosition(glm::vec3 value) { GetNode().SetPosition(value); }
glm::quat Rigidbody::GetRotation() const { return GetNode().GetRotation(); }
void Rigidbody::SetRotation(glm::quat value) { GetNode().SetRotation(value); }

bool Rigidbody::IsSleeping() const { return scene != nullptr && scene->IsSleeping(*this); }

void Rigidbody::WakeUp() {
  if (scene != nullptr) scene->WakeUp(*this);
}

}  // namespace engine
