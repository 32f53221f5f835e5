#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "game/tables/TeamColor.h"

#include <functional>
#include <string>

namespace engine {
class Collider;
class Node;
class Rigidbody;
}  // namespace engine

namespace game {

class CrowdRoster;
class EnemyRegistry;
class LevelEnd;
class RunState;

// Base of every unit on the road: soldiers, enemy soldiers and their kinds.
// Holds hit points, speed, team-colour id and the falling state, the default
// damage rule and the crowd steering. Units never update themselves: the game
// manager calls OnUpdate and the steering from its state's per-frame pass.
class QB_CharacterController : public engine::Component {
 public:
  static constexpr float speedConstant = 3.0f;  // base running speed, also the fall factor
  static constexpr float kFallDeathDepth = -10.0f;  // a falling unit dies below this height

  // ---- set on the unit's object (the prefab fills them) ----
  engine::Collider* collider = nullptr;
  engine::Rigidbody* rigidBody = nullptr;
  engine::Node* shadow = nullptr;

  // ---- state ----
  float moveSpeed = 5.0f;
  // The game manager, through what a unit may ask of it; Init finds them
  // (all null without a manager).
  RunState* runState = nullptr;
  CrowdRoster* crowdRoster = nullptr;
  EnemyRegistry* enemyRegistry = nullptr;
  LevelEnd* levelEnd = nullptr;
  int id = -1;  // team-colour id; -1 = no colour yet
  float hp = 0.0f;
  bool isDropDown = false;
  std::string skill;  // only enemies fill it

  int ID() const { return id; }
  void SetID(int value) { id = value; }
  bool IsDropDown() const { return isDropDown; }

  // ---- virtual operations, in this order ----
  // Every time the unit is taken from its pool: hp 3, body placed, rotation reset.
  virtual void Init();
  virtual void TakeGun(const std::string& uid, bool canPlaySound);
  // Once per frame from the game manager's pass.
  virtual void OnUpdate(float deltaTime);
  virtual void TakeDamage(float damge);
  // Always called before the unit goes back to its pool.
  virtual void ManualReset();
  virtual void CheckDead();
  virtual void ActionDead(std::function<void()> onComplete);

  bool IsDead() const { return hp <= 0.0f; }
  // Leaves the crowd: detached into world space, then only falls.
  void StartDropDown();
  void UpdateDropDown();
  // Pulls the unit toward the crowd anchor; below 5 units per second always.
  void UpdateGroupToLocalCenter();
  void SetSpeed(float speed);
  void Move();
  void FreezeAllPosition();
  // Height and tilt locked, free to slide in the road plane.
  void FreezeResetPosition();
  void PauseRigibody(bool value);
  void EnableCollider(bool value);
  void EnableShadow(bool value);
  // Records the colour's id; kinds may also repaint themselves.
  virtual void ChangeColor(const TeamColor& color);
  engine::Rigidbody* GetRigidbody() const { return rigidBody; }

  // The crowd anchor the steering pulls toward; Init takes it from the group
  // mover. Tests and special set-ups may point it elsewhere.
  engine::Node* crowdAnchor = nullptr;

 protected:
  void Awake() override;
  // The game manager's speed factor, 1 without a manager.
  float SpeedMultiplier() const;
};

}  // namespace game
