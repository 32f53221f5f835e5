#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

namespace engine {
class Collider;
class Node;
}  // namespace engine

namespace game {

class QB_CharacterController;
class QB_TrapContact;

// Which anchor a shuttling part (sliding saw, bomb, platform) heads for.
enum class Direction { ToRight = 0, ToLeft = 1 };

// Base of every hazard the level builder places: the level creates it, calls
// Init once and then OnUpdate every frame of play, in build order. All four
// hooks do nothing here. Contacts reach a trap through the QB_TrapContact
// parts of its template (see OnTrapContact).
class QB_TrapBase : public engine::Component {
 public:
  // A character touching a blade, spike or rolling ball loses this much.
  static constexpr float kContactDamage = 100.0f;

  virtual void Init() {}
  virtual void OnUpdate(float /*deltaTime*/) {}
  virtual void ActiveTrap() {}
  virtual void DeActiveTrap() {}

  // A collider entered one of the trap's trigger parts. The default is the
  // contact rule: a character loses kContactDamage, anything else is ignored.
  virtual void OnTrapContact(engine::Collider& other, QB_TrapContact& part);

  // The character on the collider's object, or null.
  static QB_CharacterController* CharacterOf(engine::Collider& other);
  // The contact rule on its own.
  static void HitCharacter(engine::Collider& other);
};

// A trigger part of a trap (a blade, a row of spikes, a start zone): hands
// every contact to its trap. Sits on the node that carries the trigger, since
// the engine reports a trigger's contacts to that node's components.
class QB_TrapContact : public engine::Component {
 public:
  QB_TrapBase* trap = nullptr;

 protected:
  void OnTriggerEnter(engine::Collider& other) override;
};

// The back-and-forth rule shared by the sliding saw, the moving bomb and the
// moving platform: within 0.2 units of the anchor it heads for, the part turns
// round; then it moves toward that anchor at `speed`.
struct Shuttle {
  engine::Node* limitLeft = nullptr;
  engine::Node* limitRight = nullptr;
  Direction dirStatus = Direction::ToLeft;
  engine::Vector3 endPoint{0.0f};
  engine::Vector3 velocity{0.0f};

  void SetDirection(Direction dir);
  // One movement of `part`; does nothing without both anchors.
  void Step(engine::Node& part, float speed, float deltaTime);
};

}  // namespace game
