/*
 * Passes the first touch by something tagged "Player" to the registered callback, then disarms
 * itself; RegisterEvent arms it again.
 */
#include "game/units/QB_GateComponent.h"

#include "engine/core/Node.h"
#include "engine/physics/Collider.h"

namespace game {

void QB_GateComponent::RegisterEvent(std::function<void(GateType)> callback) {
  _onPlayerHit = std::move(callback);
  isActive = true;
}

void QB_GateComponent::OnTriggerEnter(engine::Collider& other) {
  if (!isActive || !other.GetNode().CompareTag("Player")) return;
  isActive = false;
  if (_onPlayerHit) _onPlayerHit(gateType);
}

}  // namespace game
