#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <cstddef>

namespace engine {

class Collider;
class Node;
class Rigidbody;

struct ContactPoint {
  glm::vec3 point{0.0f};
  // Points from the other collider towards the receiving one.
  glm::vec3 normal{0.0f};
  // Distance between the surfaces; negative while they interpenetrate.
  float separation = 0.0f;
};

// A solid contact as the receiving side sees it, handed to OnCollisionEnter.
// Valid during the call only.
struct Collision {
  static constexpr size_t kMaxContacts = 4;

  Collider* collider = nullptr;      // the other collider
  Node* node = nullptr;              // the other collider's node
  Rigidbody* rigidbody = nullptr;    // the other body, nullptr for a static collider
  Collider* thisCollider = nullptr;  // the receiving collider
  // The receiving body's velocity minus the other's, after the step.
  glm::vec3 relativeVelocity{0.0f};
  std::array<ContactPoint, kMaxContacts> contacts{};
  size_t contactCount = 0;

  const ContactPoint& GetContact(size_t index) const { return contacts[index]; }
};

}  // namespace engine
