#pragma once

#include "game/units/BulletController.h"

namespace engine {
class Node;
}

namespace game {

class BulletNormalController : public BulletController {};

class BulletGrenade : public BulletController {};

// Fired by the bullet-push trap.
class BulletTrapEnemyController : public BulletController {};

// A bullet whose model spins about the world up axis while it flies.
class BulletHatchet : public BulletController {
 public:
  static constexpr float kSpinDegreesPerSecond = -720.0f;

  engine::Node* root = nullptr;  // the spinning model

  bool WantsFlightStep() const override { return true; }
  void OnFlightStep(float deltaTime) override;
};

// Damages every enemy within kRadius of the one it hits and leaves an ink
// splash on the floor.
class BulletAOEController : public BulletController {
 public:
  static constexpr float kRadius = 2.0f;
  static constexpr float kInkLifeTime = 1.0f;
  // Colliders one blast looks at, at most.
  static constexpr int kMaxTargets = 128;

 protected:
  void OnHitEnemy(engine::Node& hitObject, QB_EnemyController& enemy) override;
};

}  // namespace game
