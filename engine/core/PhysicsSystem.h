#pragma once

namespace engine {

class Node;

// The World's physics slot (frame step 2). The physics module implements it;
// the World steps it and tells it about nodes leaving the scene.
class PhysicsSystem {
 public:
  virtual ~PhysicsSystem() = default;
  // Steps the simulation by the frame's scaled time, then dispatches the
  // recorded trigger and collision entries to components.
  virtual void Step(float deltaTime) = 0;
  virtual void OnNodeDestroyed(Node& /*node*/) {}
};

}  // namespace engine
