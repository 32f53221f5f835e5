#pragma once

#include "engine/math/MathTypes.h"
#include "engine/tween/Tweener.h"
#include "game/effects/QB_AnimationHandlerBase.h"
#include "game/units/QB_CharacterController.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {
class Collider;
class Node;
}  // namespace engine

namespace game {

struct UnitData;

// The red enemy stick-man: runs along its spawn direction, follows road
// curves, and once something tagged "Player" comes within kNoticeRadius it
// homes in on a random soldier of the crowd. It never attacks: soldiers that
// touch it die and deal it 100 damage. Steered by direct position changes.
class QB_EnemyController : public QB_CharacterController {
 public:
  static constexpr float kNoticeRadius = 12.0f;
  static constexpr float kRunningMass = 25.0f;
  static constexpr float kChasingMass = 10.0f;
  static constexpr float kFlashSeconds = 0.1f;
  static constexpr float kDeadSeconds = 1.0f;
  static constexpr engine::Vector4 kRunningColor{1.0f, 0.0f, 0.0f, 1.0f};
  static constexpr engine::Vector4 kHitColor{1.0f, 0.3f, 0.3f, 1.0f};
  static constexpr engine::Vector4 kDeadColor{0.0f, 0.0f, 0.0f, 1.0f};

  float mass = 10.0f;
  QB_AnimationHandlerBase* animatorManager = nullptr;  // none: no animation, no tint
  bool startCurve = false;
  engine::Node* chasingPoint = nullptr;  // the crowd anchor; the chase does not steer toward it
  engine::Vector3 steering{0.0f, 0.0f, 0.0f};
  engine::Vector3 velocity{0.0f, 0.0f, 0.0f};  // heading, about unit length
  engine::Vector3 curveEndPointPos{0.0f, 0.0f, 0.0f};
  bool canChasing = false;
  QB_CharacterController* randomSoldier = nullptr;
  engine::TweenId delayCall = 0;  // the pending hit-flash timer, 0 when none

  // ---- overrides ----
  void Init() override;
  void OnUpdate(float deltaTime) override;
  void TakeDamage(float damge) override;
  void ManualReset() override;
  void CheckDead() override;
  void ActionDead(std::function<void()> onComplete) override;
  // hp and speed from the unit row; skill = the second ':' piece of Skill.
  virtual void SetData(const UnitData& masterData);

  // Looks for the crowd; from the first sighting on the enemy is solid and turns faster.
  void CheckChasingSoldier();
  void UpdateGroupMove(float deltaTime);

  void SetVelocity(engine::Vector3 value) { velocity = value; }
  engine::Vector3 GetVelocity() const { return velocity; }
  // moveSpeed as given, without the level's speed factor.
  void SetSpeed(float speed) { moveSpeed = speed; }
  void SetChasingPoint(engine::Node* node) { chasingPoint = node; }
  bool GetStarCurve() const { return startCurve; }
  engine::Vector3 GetCurveEndPointPos() const { return curveEndPointPos; }
  void DoAnimation(std::string_view name);
  void ChangeColorWhenHit(engine::Vector4 color);

  void OnTriggerEnter(engine::Collider& other) override;
  // A bullet is about to act on this enemy where it struck (`at`); kinds that
  // show something there (the barrel's spark) override it.
  virtual void OnBulletHit(engine::Vector3 /*at*/) {}
  // Whether a soldier that touches it trades its life for 100 damage. A
  // barrel is only bumped: the crowd shoves through and shoots it.
  virtual bool TradesWithSoldiers() const { return true; }

  // The piece of a Skill text after the first ':' (empty without one).
  static std::string SkillOf(std::string_view skillText);

 protected:
  void OnDestroy() override;

 private:
  void PickRandomSoldier();
  void ReturnToPool();

  engine::TweenId deathCall = 0;
  uint32_t noticeMask = 0;  // layers the look-out searches, worked out once  // the pending return to the pool after "Dead"
};

}  // namespace game
