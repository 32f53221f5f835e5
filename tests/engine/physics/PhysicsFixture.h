#pragma once

#include "support/WorldFixture.h"

#include "engine/core/Node.h"
#include "engine/physics/Physics.h"

#include <functional>
#include <string>
#include <vector>

namespace physicstest {

// The layers these tests put bodies on. The engine names none past its
// built-ins, so the slots a game would use are picked here.
struct Layers : engine::Layers {
  static constexpr int Enemy = 8;
  static constexpr int Agent = 9;
  static constexpr int Bullet = 10;
};

using Journal = std::vector<std::string>;

// Writes every contact its node receives into a shared journal, as
// "<receiver> trigger <other>" or "<receiver> collision <other>", and runs an
// optional reaction (the way game code reacts inside the callback).
class ContactRecorder : public engine::Component {
 public:
  // Keeps a reference, so the journal has to outlive the recorder's last callback.
  explicit ContactRecorder(Journal& journal) : journal(journal) {}

  std::function<void(engine::Collider&)> onTrigger;
  std::function<void(engine::Collision&)> onCollision;
  // Assigned from the callback's argument on each entry, so a test can inspect the latest contact
  // after the step is over.
  engine::Collision lastCollision;
  int triggers = 0;
  int collisions = 0;

  void OnTriggerEnter(engine::Collider& other) override {
    ++triggers;
    // Written before the reaction runs, so a contact that the reaction itself causes is journalled
    // after this one.
    journal.push_back(GetNode().GetName() + " trigger " + other.GetNode().GetName());
    if (onTrigger) onTrigger(other);
  }
  void OnCollisionEnter(engine::Collision& collision) override {
    ++collisions;
    lastCollision = collision;
    journal.push_back(GetNode().GetName() + " collision " + collision.node->GetName());
    if (onCollision) onCollision(collision);
  }

 private:
  Journal& journal;
};

enum class BodyKind { None, Kinematic, Dynamic };

class PhysicsFixture : public testsupport::WorldFixture {
 protected:
  engine::Physics& Physics() { return engine::Physics::Of(*world); }

  // A node at `position` that records its contacts, with a body of the given kind
  // (gravity off: tests that want it turn it on).
  engine::Node& Make(const std::string& name, glm::vec3 position, BodyKind body = BodyKind::None,
                     engine::Node* parent = nullptr) {
    engine::Node& node = world->CreateNode(name, parent);
    node.SetPosition(position);
    node.AddComponent<ContactRecorder>(journal);
    // With None no Rigidbody is added, and a collider put on the node has no body of its own.
    if (body != BodyKind::None) {
      auto& rigidbody = node.AddComponent<engine::Rigidbody>();
      rigidbody.SetUseGravity(false);
      rigidbody.SetKinematic(body == BodyKind::Kinematic);
    }
    return node;
  }

  engine::Node& Sphere(const std::string& name, glm::vec3 position, float radius, bool trigger,
                       BodyKind body = BodyKind::None) {
    engine::Node& node = Make(name, position, body);
    node.AddComponent<engine::SphereCollider>(radius).SetTrigger(trigger);
    return node;
  }

  // `size` is the full edge length: a height of 1 centred at y = -0.5 puts the top at 0.
  engine::Node& Box(const std::string& name, glm::vec3 position, glm::vec3 size, bool trigger,
                    BodyKind body = BodyKind::None) {
    engine::Node& node = Make(name, position, body);
    node.AddComponent<engine::BoxCollider>(size).SetTrigger(trigger);
    return node;
  }

  // These three dereference without a check, so the node must already own the component. Body, for
  // instance, needs a node made with a kind other than None.
  static ContactRecorder& Recorder(engine::Node& node) { return *node.GetComponent<ContactRecorder>(); }
  static engine::Rigidbody& Body(engine::Node& node) { return *node.GetComponent<engine::Rigidbody>(); }
  static engine::Collider& ColliderOf(engine::Node& node) { return *node.GetComponent<engine::Collider>(); }

  // Keeps the order and any duplicates, so tests can compare both.
  static std::vector<std::string> NamesOf(const std::vector<engine::Collider*>& colliders) {
    std::vector<std::string> names;
    for (const engine::Collider* collider : colliders) names.push_back(collider->GetNode().GetName());
    return names;
  }

  Journal journal;
};

}  // namespace physicstest
