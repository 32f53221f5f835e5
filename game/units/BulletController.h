#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

#include <cstddef>
#include <cstdint>

namespace engine {
class Collider;
class Node;
class ParticleSystem;
class Renderer;
}  // namespace engine

namespace game {

class BulletSystem;
class QB_EnemyController;

// A pooled bullet: flies straight at a constant speed once launched, acts on
// the first object tagged "Enemy" it touches and goes back to its pool after
// a hit or when its lifetime runs out. The World's BulletSystem flies it: each
// frame's step is swept as a sphere of hitRadius against what the bullet's
// layer meets, nearest first, so it needs no physics body. While it flies the
// system holds its position, heading, speed and time left: set them before
// FlyWithDirection (a second call takes new ones). A trigger contact
// (a bullet template that keeps a collider) follows the same rule.
class BulletController : public engine::Component {
 public:
  static constexpr float kLifeTime = 5.0f;
  // Sweep queries look at this many colliders along one step, nearest first.
  static constexpr int kMaxSweepHits = 32;

  engine::Renderer* bullet = nullptr;        // the bullet's look
  engine::ParticleSystem* trail = nullptr;  // optional; cleared on return
  uint32_t layerMask = 0;                   // the enemy layer, for the area kind
  float moveSpeed = 100.0f;
  bool canFly = false;
  engine::Vector3 flyDirection{0.0f, 0.0f, 0.0f};
  float flyTime = kLifeTime;
  float hitRadius = 0.3f;  // the bullet's size as far as hits go

  // Arms the bullet: damage per hit and speed in units per second.
  void InitBullet(float damage, float speed);
  // Launches it along `direction`, turned to look that way.
  void FlyWithDirection(engine::Vector3 direction);
  // One frame of flight along `dir`.
  void Move(engine::Vector3 dir);
  // Full lifetime again, grounded, trail cleared, back to its pool.
  void ManualReset();

  float Damage() const { return _damage; }
  // Where the bullet is. While it flies drawn from the bullet pass's arrays
  // its node stays where it was launched, so ask this rather than the node.
  engine::Vector3 Position() const;

  // A kind that does something of its own each frame it flies (after the
  // step's move and sweep, while still in flight) says so here; asked once at
  // each launch.
  virtual bool WantsFlightStep() const { return false; }
  virtual void OnFlightStep(float /*deltaTime*/) {}
  // The hit rule for one touched collider: true when the bullet acted on it
  // (and went back to its pool); anything else lets it fly on.
  bool TryHit(engine::Collider& other);

  void OnTriggerEnter(engine::Collider& other) override;

 protected:
  // A launched bullet touched an object tagged "Enemy" that carries an enemy
  // soldier. The normal kinds damage it and go back to the pool.
  virtual void OnHitEnemy(engine::Node& hitObject, QB_EnemyController& enemy);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  float _damage = 1.0f;

 private:
  friend class BulletSystem;

  uint32_t enemyLayerMask = 0;
  BulletSystem* flight = nullptr;  // the pass flying it, while launched and active
  size_t flightSlot = static_cast<size_t>(-1);
};

}  // namespace game
