#pragma once

#include "engine/math/MathTypes.h"
#include "engine/routines/Routine.h"
#include "engine/tween/Tweener.h"
#include "game/units/QB_CharacterController.h"
#include "game/units/traps/QB_TrapBase.h"

#include <string>
#include <vector>

namespace engine {
class Collider;
class Node;
}  // namespace engine

namespace game {

class QB_GroupEnemyBridgeMoving;
class QB_AnimationHandlerBase;
struct EnemyConfig;
struct UnitData;

// One bridge jumper: waits with its group, then leaps in an arc onto the
// road and dies on landing. A soldier it hits on the way dies too (the
// soldier's rule for "EnemyRig"). Jumpers are made with their obstacle and
// destroyed when they die; they are not pooled.
class QB_EnemyBridgeController : public QB_CharacterController {
 public:
  QB_AnimationHandlerBase* mAnimator = nullptr;  // "Jump", "Dead"; none: dies at once
  float TIME_JUMP_UP = 0.5f;
  float TIME_DROP_DOWN = 0.5f;
  bool isJumped = false;
  QB_GroupEnemyBridgeMoving* group = nullptr;  // set when the group takes it
  engine::Vector3 landing{0.0f};               // where its leap ends

  using QB_CharacterController::UpdateGroupToLocalCenter;
  // Steers toward `center` at half the move speed; ignored once jumped.
  void UpdateGroupToLocalCenter(engine::Vector3 center);
  // Leaps over the apex (halfway, in plan, to the landing point, at the
  // height of `maxHeight`, which it moves) down to (target x, target y,
  // targetZPoint z), then takes 999 damage.
  void DoJump(engine::Node& maxHeight, const engine::Node& targetZPoint, engine::Vector3 target);

  void CheckDead() override;
  void ActionDead(std::function<void()> onComplete) override;
  void ManualReset() override;

 protected:
  void OnDestroy() override;

 private:
  engine::TweenId deathCall = 0;
};

// The group on the bridge: keeps its jumpers together and launches them.
class QB_GroupEnemyBridgeMoving : public engine::Component {
 public:
  engine::Node* maxHeight = nullptr;     // apex height marker; moved by each jump
  engine::Node* targetZPoint = nullptr;  // its z is the landing line
  std::vector<QB_EnemyBridgeController*> listEnemy;

  // Speed 3 (times the level's speed factor), then appended.
  void AddEnemy(QB_EnemyBridgeController* enemy);
  void RemoveEnemy(QB_EnemyBridgeController* enemy);
  bool CanJump() const { return !listEnemy.empty(); }
  // Every member leaps toward `target`'s x, in list order.
  void DoJump(engine::Vector3 target);
  // Every member steers toward this node.
  void OnUpdate();
};

// The bridge obstacle: spawns its group on the bridge and, when the first
// unit reaches its trigger, sends the whole group leaping at that unit's x.
// It fires once.
class QB_BridgeEnemyJumpController : public QB_TrapBase {
 public:
  engine::Node* spawnPoint = nullptr;
  std::string jumperPrefab;  // the jumper template
  QB_GroupEnemyBridgeMoving* GroupEnemy = nullptr;
  bool isActive = true;

  void Init() override;
  void OnUpdate(float deltaTime) override;
  void OnTrapContact(engine::Collider& other, QB_TrapContact& part) override;
  // Brings `number` jumpers onto the bridge, one every 0.1 s. The unit row is
  // not applied: jumpers have the base 3 hit points. Nothing without a config.
  void SpawnEnemy(int number, const UnitData* unitData, const EnemyConfig* enemyConfig, bool IsLevelBoss,
                  const std::string& LevelType);

 private:
  engine::Routine SpawnRoutine(int number, float side);
};

}  // namespace game
