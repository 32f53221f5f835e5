#include "game/level/QB_LevelObjectAnchor.h"

#include "engine/core/Node.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/units/QB_GroupMovingController.h"

namespace game {

namespace {
// The collider's own node, or the node of the body it moves with.
bool CarriesGroupMover(const engine::Collider& other) {
  if (other.GetNode().GetComponent<QB_GroupMovingController>() != nullptr) return true;
  const engine::Rigidbody* body = other.GetAttachedRigidbody();
  return body != nullptr && body->GetNode().GetComponent<QB_GroupMovingController>() != nullptr;
}
}  // namespace

void QB_LevelObjectAnchor::OnTriggerEnter(engine::Collider& other) {
  // Only the crowd's runner fires an anchor; soldiers and enemies pass.
  if (!CarriesGroupMover(other)) return;
  if (onTriggerAnchorSpawnEnemy) onTriggerAnchorSpawnEnemy(anchorIndex);
  GetNode().SetActive(false);
}

}  // namespace game
