#pragma once

#include "engine/core/Component.h"

#include <string>

namespace engine {
class Collider;
class Node;
}  // namespace engine

namespace game {

// A spinning weapon on the road: the crowd that touches it switches every
// soldier to that weapon for the rest of the level.
class QB_GunItem : public engine::Component {
 public:
  std::string id;                 // gun id of the gun table
  engine::Node* root = nullptr;   // the spinning model
  float rotateSpeed = 90.0f;      // degrees per second

  const std::string& UID() const { return id; }

  void OnTriggerEnter(engine::Collider& other) override;

 protected:
  void Update() override;
  // A picked-up gun leaves its level's list, so nobody holds it once freed.
  void OnDestroy() override;
};

}  // namespace game
