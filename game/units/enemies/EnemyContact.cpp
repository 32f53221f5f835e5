/*
 * Finds a touching soldier with an immediate sphere query, so the answer doesn't wait for a
 * collision event.
 */
#include "game/units/enemies/EnemyContact.h"

#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "game/core/GameLayers.h"

#include <array>
#include <span>

namespace game {

engine::Node* TouchingPlayer(engine::Node& unit, float reach) {
  engine::Physics& physics = engine::Physics::Of(unit.GetWorld());
  std::array<engine::Collider*, 16> found{};
  // Lifted from the node's position so the sphere covers the body: a reach of 0.9 spans heights
  // from -0.1 to 1.7.
  const engine::Vector3 chest = unit.GetPosition() + engine::Vector3(0.0f, 0.8f, 0.0f);
  const int count = physics.OverlapSphereNonAlloc(chest, reach, std::span(found),
                                                  engine::Layers::MaskOf(GameLayers::Agent));
  // Takes the first match in query order, not the nearest.
  for (int i = 0; i < count; ++i) {
    engine::Node& node = found[static_cast<size_t>(i)]->GetNode();
    if (node.CompareTag("Player")) return &node;
  }
  return nullptr;
}

}  // namespace game
