#pragma once

#include "game/units/QB_EnemyController.h"

#include <array>

namespace engine {
class Collider;
struct Collision;
}  // namespace engine

namespace game {

// The bomb carrier: an enemy soldier that blows up on its first touch of the
// crowd, dealing kBlastDamage to every unit on the "Agent" layer within
// kBlastRadius (at most kMaxBlastTargets of them). One blast per bomb.
class QB_EnemyBombController : public QB_EnemyController {
 public:
  static constexpr float kBlastRadius = 3.5f;
  static constexpr float kBlastDamage = 100.0f;
  static constexpr size_t kMaxBlastTargets = 50;

  uint32_t layerMask = 0;  // the "Agent" layer
  bool hadContact = false;
  std::array<engine::Collider*, kMaxBlastTargets> hitColliders{};

  void Init() override;
  void TakeDamage(float damge) override;
  void Explode();

  void OnCollisionEnter(engine::Collision& collision) override;

 private:
  void OnFirstContact();
};

}  // namespace game
