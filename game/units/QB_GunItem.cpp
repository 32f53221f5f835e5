/*
 * Turns the pickup's model every frame and, when a "Player" collider touches it, passes its id to
 * the crowd roster and destroys its own node. Destruction then removes its pointer from the
 * level's gun list.
 */
#include "game/units/QB_GunItem.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "game/core/CrowdRoster.h"
#include "game/level/QB_LevelController.h"

#include <algorithm>

namespace game {

void QB_GunItem::Update() {
  if (root == nullptr) return;
  // Frame time keeps the spin rate steady: 90 degrees per second over 0.02 s turns 1.8 degrees.
  const float degrees = rotateSpeed * GetWorld().GetTime().deltaTime;
  // About the world up axis through the model's own position.
  root->SetRotation(engine::AngleAxis(degrees, engine::kUp) * root->GetRotation());
}

void QB_GunItem::OnTriggerEnter(engine::Collider& other) {
  if (!other.GetNode().CompareTag("Player")) return;
  if (CrowdRoster* roster = CrowdRoster::Find(GetWorld())) roster->ChangeGun(id);
  GetWorld().Destroy(GetNode());
}

void QB_GunItem::OnDestroy() {
  if (auto* level = GetNode().GetComponentInParent<QB_LevelController>(true)) {
    std::erase(level->allGuns, this);
  }
}

}  // namespace game
