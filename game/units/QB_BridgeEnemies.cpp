/*
 * Runs a bridge ambush from spawning to the jumpers' deaths. The obstacle's routine creates
 * jumpers one by one and hands them to the group, which steers them toward its own node each
 * update. A unit touching the trigger makes the group launch its members, and two chained tweens
 * carry each one up and down before lethal damage ends it. Jumpers and group point at each other,
 * so a jumper leaves the group both on death and on destruction.
 */
#include "game/units/QB_BridgeEnemies.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TweenManager.h"
#include "game/core/EnemyRegistry.h"
#include "game/effects/QB_AnimationHandlerBase.h"

#include <algorithm>

namespace game {

// ---- one jumper ----

void QB_EnemyBridgeController::UpdateGroupToLocalCenter(engine::Vector3 center) {
  // After the leap starts the tweens own the position, and a velocity set here would compete with
  // them.
  if (isJumped || rigidBody == nullptr) return;
  const engine::Vector3 direction = engine::Normalize(center - GetNode().GetPosition());
  // With the group's speed of 3 and a multiplier of 1, the jumper drifts at 1.5.
  rigidBody->SetVelocity(direction * (0.5f * moveSpeed));
}

void QB_EnemyBridgeController::DoJump(engine::Node& maxHeight, const engine::Node& targetZPoint,
                                      engine::Vector3 target) {
  isJumped = true;
  if (mAnimator != nullptr) mAnimator->PlayAnimation("Jump");
  engine::Node& node = GetNode();
  const engine::Vector3 start = node.GetPosition();
  const float landingZ = targetZPoint.GetPosition().z;
  // The apex lies halfway between start and landing in x and z, and only its height comes from the
  // marker. A start of x 2, z 10 with target x 4 and landing z 20 puts it at x 3, z 15.
  maxHeight.SetPosition({0.5f * (target.x + start.x), maxHeight.GetPosition().y, 0.5f * (start.z + landingZ)});
  // Read into a local because the marker is shared: the next member's jump moves it again.
  const engine::Vector3 apex = maxHeight.GetPosition();
  landing = {target.x, target.y, landingZ};
  // The tweens carry it now; the body only has to be where the node is.
  if (rigidBody != nullptr) {
    rigidBody->SetVelocity(engine::kZero);
    rigidBody->SetKinematic(true);
  }
  engine::TweenManager& tweens = GetWorld().GetTweens();
  engine::Node* self = &node;
  const float down = TIME_DROP_DOWN;
  const engine::Vector3 to = landing;
  // The drop is started from the climb's completion, so the two moves cannot overlap. With the
  // default times the landing comes after one second. The 999 damage goes through TakeDamage,
  // which ignores a jumper whose hit points are already gone.
  tweens.Move(node, apex, TIME_JUMP_UP).SetEase(engine::Ease::InOutExpo).OnComplete([this, self, to, down] {
    GetWorld().GetTweens().Move(*self, to, down).OnComplete([this] { TakeDamage(999.0f); });
  });
}

// Runs after every hit, so it first returns for a survivor. Leaving the group at once stops the
// steering while the death animation plays; resetting and destroying the node wait for
// ActionDead's callback.
void QB_EnemyBridgeController::CheckDead() {
  if (hp > 0.0f) return;
  if (rigidBody != nullptr) rigidBody->SetKinematic(true);
  if (group != nullptr) group->RemoveEnemy(this);
  ActionDead([this] {
    ManualReset();
    GetWorld().Destroy(GetNode());
  });
  if (enemyRegistry != nullptr) enemyRegistry->RemoveEnemy(this);
}

void QB_EnemyBridgeController::ActionDead(std::function<void()> onComplete) {
  // Off before the animation, so the dying body stops taking part in collisions.
  EnableCollider(false);
  if (mAnimator == nullptr) {
    if (onComplete) onComplete();
    return;
  }
  mAnimator->PlayAnimation("Dead");
  deathCall = GetWorld().GetTweens().DelayedCall(1.0f, [this, onComplete] {
    // Cleared first, because the callback may destroy this node and OnDestroy kills a call whose
    // id is not 0.
    deathCall = 0;
    if (onComplete) onComplete();
  }, false);
}

void QB_EnemyBridgeController::ManualReset() {
  QB_CharacterController::ManualReset();
  GetNode().SetLocalEulerAngles(engine::kZero);
  EnableCollider(true);
  EnableShadow(true);
}

void QB_EnemyBridgeController::OnDestroy() {
  // The pending call captures this object, so it must not outlive it.
  if (deathCall != 0) GetWorld().GetTweens().Kill(deathCall);
  if (group != nullptr) group->RemoveEnemy(this);
  // Gone with its level: nobody may keep updating it.
  if (EnemyRegistry* manager = EnemyRegistry::Find(GetWorld())) manager->ForgetEnemy(this);
}

// ---- the group ----

void QB_GroupEnemyBridgeMoving::AddEnemy(QB_EnemyBridgeController* enemy) {
  if (enemy == nullptr) return;
  // Replaces the speed of 0 a fresh jumper was given, so it starts steering once it belongs to the
  // group.
  enemy->SetSpeed(3.0f);
  enemy->group = this;
  listEnemy.push_back(enemy);
}

void QB_GroupEnemyBridgeMoving::RemoveEnemy(QB_EnemyBridgeController* enemy) {
  std::erase(listEnemy, enemy);
  // The back pointer is cleared only if it still names this group, so a jumper that has moved to
  // another group keeps its link.
  if (enemy != nullptr && enemy->group == this) enemy->group = nullptr;
}

void QB_GroupEnemyBridgeMoving::DoJump(engine::Vector3 target) {
  if (maxHeight == nullptr || targetZPoint == nullptr) return;
  // A copy: a member may die in its jump call and leave the list.
  const std::vector<QB_EnemyBridgeController*> members = listEnemy;
  for (QB_EnemyBridgeController* member : members) member->DoJump(*maxHeight, *targetZPoint, target);
}

void QB_GroupEnemyBridgeMoving::OnUpdate() {
  const engine::Vector3 center = GetNode().GetPosition();
  for (QB_EnemyBridgeController* member : listEnemy) member->UpdateGroupToLocalCenter(center);
}

// ---- the obstacle ----

void QB_BridgeEnemyJumpController::Init() {
  QB_TrapBase::Init();
  // Empties the list without touching the jumpers, so this has to run before spawning, not after.
  if (GroupEnemy != nullptr) GroupEnemy->listEnemy.clear();
  isActive = true;
}

void QB_BridgeEnemyJumpController::OnUpdate(float /*deltaTime*/) {
  if (GroupEnemy != nullptr) GroupEnemy->OnUpdate();
}

void QB_BridgeEnemyJumpController::OnTrapContact(engine::Collider& other, QB_TrapContact& /*part*/) {
  QB_CharacterController* unit = CharacterOf(other);
  // An empty group leaves isActive set, so a contact before the first jumper exists does not use
  // up the trigger.
  if (unit == nullptr || !isActive || GroupEnemy == nullptr || !GroupEnemy->CanJump()) return;
  isActive = false;
  GroupEnemy->DoJump(unit->GetNode().GetPosition());
}

void QB_BridgeEnemyJumpController::SpawnEnemy(int number, const UnitData* /*unitData*/,
                                              const EnemyConfig* enemyConfig, bool /*IsLevelBoss*/,
                                              const std::string& LevelType) {
  if (enemyConfig == nullptr || spawnPoint == nullptr) return;
  // The sign picks the side of the spawn point: jumpers appear 0.5 behind it along its forward
  // axis, or 0.5 ahead when the level type contains "Bonus". The search is case-sensitive.
  const float side = LevelType.find("Bonus") != std::string::npos ? -1.0f : 1.0f;
  StartRoutine(SpawnRoutine(number, side));
}

engine::Routine QB_BridgeEnemyJumpController::SpawnRoutine(int number, float side) {
  engine::World& world = GetWorld();
  const engine::Prefab* prefab = world.GetPrefabs().Find(jumperPrefab);
  if (prefab == nullptr) {
    world.GetLog().Error("QB_BridgeEnemyJumpController: no template named \"{}\"", jumperPrefab);
    co_return;
  }
  for (int i = 0; i < number; ++i) {
    const float u = world.GetRandom().Range(-0.2f, 0.2f);
    const float v = world.GetRandom().Range(-0.02f, 0.02f);
    const engine::Vector3 position = spawnPoint->GetPosition() + spawnPoint->Right() * u +
                                     spawnPoint->Forward() * v - spawnPoint->Forward() * (0.5f * side);
    engine::Node& node = world.Instantiate(*prefab, position, engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f), &GetNode());
    if (auto* jumper = node.GetComponent<QB_EnemyBridgeController>()) {
      // Init must precede the speed calls, since it finds the run state whose multiplier SetSpeed
      // uses.
      jumper->Init();
      jumper->SetSpeed(0.0f);
      if (GroupEnemy != nullptr) GroupEnemy->AddEnemy(jumper);
      // Counted with the live enemies: the run's kill count sees them, and the
      // end fight waits for any still standing.
      if (EnemyRegistry* manager = EnemyRegistry::Find(world)) manager->RegisterEnemy(jumper);
    }
    co_await engine::WaitSeconds{0.1f};
  }
}

}  // namespace game
