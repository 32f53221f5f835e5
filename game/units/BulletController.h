#pragma once

#include "engine/core/Component.h"
#include "engine/core/FrameProfiler.h"
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace engine {
class Collider;
class Node;
class ParticleSystem;
class Renderer;
}  // namespace engine

namespace game {

class QB_EnemyController;

// A pooled bullet: flies straight at a constant speed once launched, acts on
// the first trigger contact with an object tagged "Enemy" and goes back to
// its pool after a hit or when its lifetime runs out.
class BulletController : public engine::Component {
 public:
  static constexpr float kLifeTime = 5.0f;

  engine::Renderer* bullet = nullptr;        // the bullet's look
  engine::ParticleSystem* trail = nullptr;  // optional; cleared on return
  uint32_t layerMask = 0;                   // the enemy layer, for the area kind
  float moveSpeed = 100.0f;
  bool canFly = false;
  engine::Vector3 flyDirection{0.0f, 0.0f, 0.0f};
  float flyTime = kLifeTime;

  // Arms the bullet: damage per hit and speed in units per second.
  void InitBullet(float damage, float speed);
  // Launches it along `direction`, turned to look that way.
  void FlyWithDirection(engine::Vector3 direction);
  // One frame of flight along `dir`.
  void Move(engine::Vector3 dir);
  // Full lifetime again, grounded, trail cleared, back to its pool.
  void ManualReset();

  float Damage() const { return _damage; }

  void OnTriggerEnter(engine::Collider& other) override;

 protected:
  void Update() override;
  // A launched bullet touched an object tagged "Enemy" that carries an enemy
  // soldier. The normal kinds damage it and go back to the pool.
  virtual void OnHitEnemy(engine::Node& hitObject, QB_EnemyController& enemy);

  void Awake() override;

  float _damage = 1.0f;

 private:
  uint32_t enemyLayerMask = 0;
  engine::FrameProfiler::SectionId bulletsSection = 0;
};

}  // namespace game
