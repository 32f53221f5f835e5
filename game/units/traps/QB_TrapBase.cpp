/*
 * Supplies the contact path and the shuttle movement that the concrete traps build on. A trigger
 * part receives the engine's contact and forwards it to its trap's OnTrapContact, which a trap may
 * override or leave to the damage rule here.
 */
#include "game/units/traps/QB_TrapBase.h"

#include "engine/core/Node.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "game/units/QB_CharacterController.h"

namespace game {

void QB_TrapBase::OnTrapContact(engine::Collider& other, QB_TrapContact& /*part*/) { HitCharacter(other); }

QB_CharacterController* QB_TrapBase::CharacterOf(engine::Collider& other) {
  return other.GetNode().GetComponent<QB_CharacterController>();
}

void QB_TrapBase::HitCharacter(engine::Collider& other) {
  if (QB_CharacterController* character = CharacterOf(other)) character->TakeDamage(kContactDamage);
}

void QB_TrapContact::OnTriggerEnter(engine::Collider& other) {
  if (trap != nullptr) trap->OnTrapContact(other, *this);
}

void Shuttle::SetDirection(Direction dir) {
  dirStatus = dir;
  engine::Node* anchor = dir == Direction::ToLeft ? limitLeft : limitRight;
  // The position is copied, so an anchor that moves later is not followed until the next turn.
  if (anchor != nullptr) endPoint = anchor->GetPosition();
}

void Shuttle::Step(engine::Node& part, float speed, float deltaTime) {
  if (limitLeft == nullptr || limitRight == nullptr) return;
  const engine::Vector3 position = part.GetPosition();
  const engine::Vector3 gap = endPoint - position;
  // Compares squared lengths, 0.04 being 0.2 squared, which spares a square root. On a turn
  // SetDirection replaces endPoint, so the velocity below already points at the other anchor.
  if (glm::dot(gap, gap) <= 0.04f) {
    SetDirection(dirStatus == Direction::ToLeft ? Direction::ToRight : Direction::ToLeft);
  }
  velocity = engine::Normalize(endPoint - position);
  part.SetPosition(position + velocity * speed * deltaTime);
}

}  // namespace game
