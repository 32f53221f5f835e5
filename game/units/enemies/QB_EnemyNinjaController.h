#pragma once

#include "game/units/QB_EnemyController.h"

namespace engine {
struct Collision;
}

namespace game {

// The ninja: an enemy soldier that, on first touching the crowd, dashes
// kDashDistance through it in kDashSeconds, taking no damage from then on,
// and dies at the end of the dash.
class QB_EnemyNinjaController : public QB_EnemyController {
 public:
  static constexpr float kDashDistance = 5.0f;
  static constexpr float kDashSeconds = 0.2f;
  static constexpr float kDashEndDamage = 100000.0f;

  uint32_t layerMask = 0;  // the "Agent" layer
  bool hadContact = false;

  void Init() override;
  void ManualReset() override;
  void OnUpdate(float deltaTime) override;
  void TakeDamage(float damge) override;
  void NinjaSlash(engine::Vector3 contactPos);

  void OnCollisionEnter(engine::Collision& collision) override;

 private:
  void OnFirstContact(engine::Vector3 contactPos);
  void StopDash();

  engine::TweenId dash = 0;
};

}  // namespace game
