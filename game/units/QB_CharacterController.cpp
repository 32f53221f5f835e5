/*
 * Holds what units share: hit points, speed, steering toward the crowd's anchor, falling, and
 * switches for body, collider and shadow. Init looks up the world's services and must run before
 * speeds are set if the run's multiplier is to count. Damage flows through TakeDamage into
 * CheckDead, which does nothing here and is left to subclasses, as is ActionDead. Movement works
 * by writing a velocity to the body, except in a fall, which moves the node directly.
 */
#include "game/units/QB_CharacterController.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/CrowdRoster.h"
#include "game/core/EnemyRegistry.h"
#include "game/core/LevelEnd.h"
#include "game/core/RunState.h"
#include "game/units/QB_GroupMovingController.h"

namespace game {

void QB_CharacterController::Awake() {
  // Prefabs set these; a unit put together by hand still finds its parts.
  if (collider == nullptr) collider = GetNode().GetComponent<engine::Collider>();
  if (rigidBody == nullptr) rigidBody = GetNode().GetComponent<engine::Rigidbody>();
  if (shadow == nullptr) shadow = GetNode().Find("Shadow");
}

// Without a run state the factor is 1, so speeds pass through unchanged.
float QB_CharacterController::SpeedMultiplier() const {
  return runState != nullptr ? runState->GetSpeedMultiplier() : 1.0f;
}

void QB_CharacterController::Init() {
  hp = 3.0f;
  engine::World& world = GetWorld();
  runState = RunState::Find(world);
  crowdRoster = CrowdRoster::Find(world);
  enemyRegistry = EnemyRegistry::Find(world);
  levelEnd = LevelEnd::Find(world);
  if (crowdRoster != nullptr && crowdRoster->GroupMovingController() != nullptr) {
    // An anchor assigned earlier survives when the crowd offers none.
    if (engine::Node* anchor = crowdRoster->GroupMovingController()->CenterOfFormation()) crowdAnchor = anchor;
  }
  if (rigidBody != nullptr) rigidBody->SetPosition(GetNode().GetPosition());
  GetNode().SetLocalEulerAngles(engine::kZero);
  isDropDown = false;
}

void QB_CharacterController::TakeGun(const std::string& /*uid*/, bool /*canPlaySound*/) {}

void QB_CharacterController::OnUpdate(float /*deltaTime*/) {}

void QB_CharacterController::TakeDamage(float damge) {
  // Hits on a unit with no hit points left are dropped, so one death does not start twice. From 3,
  // a hit of 2 leaves 1; another leaves -1, and CheckDead sees it; a third is ignored.
  if (hp <= 0.0f) return;
  hp -= damge;
  CheckDead();
}

void QB_CharacterController::ManualReset() {
  if (rigidBody != nullptr) rigidBody->SetVelocity(engine::kZero);
}

void QB_CharacterController::CheckDead() {}

// The callback is not called here, so a subclass that counts on it must override this.
void QB_CharacterController::ActionDead(std::function<void()> /*onComplete*/) {}

void QB_CharacterController::StartDropDown() {
  // The flag also turns off steering in UpdateGroupToLocalCenter, which would otherwise keep
  // pulling the unit toward the anchor.
  isDropDown = true;
  GetNode().SetParent(nullptr, true);
}

void QB_CharacterController::UpdateDropDown() {
  const float dt = GetWorld().GetTime().deltaTime;
  engine::Node& node = GetNode();
  node.SetPosition(node.GetPosition() + engine::kDown * moveSpeed * speedConstant * dt);
  // Deep enough: gone. Without this an enemy that fell through a trap's hole
  // would stay on the enemy list and hold up the end fight.
  if (node.GetPosition().y < kFallDeathDepth && hp > 0.0f) TakeDamage(10000.0f);
}

void QB_CharacterController::UpdateGroupToLocalCenter() {
  if (isDropDown || crowdAnchor == nullptr || rigidBody == nullptr) return;
  // Normalize returns zero for a unit standing on the anchor.
  const engine::Vector3 direction = engine::Normalize(crowdAnchor->GetPosition() - GetNode().GetPosition());
  // Speeds below 5 are used in full and the rest are halved, so 4 gives 4, 5 gives 2.5 and 8 gives
  // 4.
  const float speed = moveSpeed < 5.0f ? moveSpeed : moveSpeed * 0.5f;
  rigidBody->SetVelocity(direction * speed);
}

// Also stops the body, so the unit stands still until something steers it again. The stored speed
// is already scaled: 3 with a multiplier of 1.2 becomes 3.6.
void QB_CharacterController::SetSpeed(float speed) {
  if (rigidBody != nullptr) rigidBody->SetVelocity(engine::kZero);
  moveSpeed = SpeedMultiplier() * speed;
}

void QB_CharacterController::Move() { moveSpeed = SpeedMultiplier() * speedConstant; }

void QB_CharacterController::FreezeAllPosition() {
  if (rigidBody != nullptr) rigidBody->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
}

void QB_CharacterController::FreezeResetPosition() {
  if (rigidBody != nullptr) {
    // Leaves x and z free, so steering works again after FreezeAllPosition while height and
    // rotation stay locked.
    rigidBody->SetConstraints(engine::RigidbodyConstraints::FreezePositionY | engine::RigidbodyConstraints::FreezeRotation);
  }
}

void QB_CharacterController::PauseRigibody(bool value) {
  if (rigidBody != nullptr) rigidBody->SetKinematic(value);
}

void QB_CharacterController::EnableCollider(bool value) {
  if (collider != nullptr) collider->SetEnabled(value);
}

void QB_CharacterController::EnableShadow(bool value) {
  if (shadow != nullptr) shadow->SetActive(value);
}

void QB_CharacterController::ChangeColor(const TeamColor& color) { id = color.ID; }

}  // namespace game
