/*
 * Starts and moves the axe, saw, rolling ball and thorn floor hazards. Init arms the axes, the saw
 * and the thorns at once through ActiveTrap, while the ball waits for a character's contact. After
 * that the swinging and great axes are left to their animator, and the others advance in OnUpdate,
 * which returns early while isActive is false. Damage arrives either from the base contact rule
 * or, for the released ball, also from an overlap query made every frame.
 */
#include "game/units/traps/BladeTraps.h"

#include "engine/animation/Animator.h"
#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/log/Logger.h"
#include "engine/physics/Physics.h"
#include "engine/tween/TweenManager.h"
#include "game/units/QB_CharacterController.h"
#include "game/core/GameLayers.h"

#include <span>

namespace game {

namespace {
constexpr engine::Vector3 kWorldLeft{-1.0f, 0.0f, 0.0f};
}  // namespace

// ---- swinging axe ----

void QB_AxeTrap::Init() { ActiveTrap(); }

void QB_AxeTrap::ActiveTrap() {
  // Once swinging, a second start would restart the swing mid-air.
  if (isActived) return;
  // Set even when no animator is linked, so a later call does nothing in that case too.
  isActived = true;
  if (animator != nullptr) animator->SetTrigger(animName);
}

// ---- spinning axe ----

void QB_Axe360Trap::Init() { ActiveTrap(); }

void QB_Axe360Trap::ActiveTrap() { isActive = true; }

void QB_Axe360Trap::OnUpdate(float deltaTime) {
  if (!isActive) return;
  // The angle is accumulated and written as an absolute z rotation: at speed 120, half a second of
  // play adds 60 degrees. The x and y local angles are forced to 0 on every update.
  angle += deltaTime * speed;
  if (root != nullptr) root->SetLocalEulerAngles({0.0f, 0.0f, angle});
}

// ---- great axe ----

void QB_GreatAxeTrap::Init() {
  GetWorld().GetLog().Info("saw init");
  ActiveTrap();
}

void QB_GreatAxeTrap::ActiveTrap() {
  // Keeps a repeated call from setting the animator's trigger again.
  if (isActive) return;
  isActive = true;
  if (animator != nullptr) animator->SetTrigger("ActiveTrap");
}

void QB_GreatAxeTrap::SetDirection(Direction dir) {
  dirStatus = dir;
  endRotate = {dir == Direction::ToLeft ? limitLeft : limitRight, 0.0f, 0.0f};
}

// ---- sliding saw ----

void QB_SawTrap::Init() {
  // Must come before the first Step: it copies the left anchor's position into the shuttle's
  // endPoint, which otherwise stays at the world origin and would be the saw's first target.
  SetDirection(Direction::ToLeft);
  GetWorld().GetLog().Info("saw init");
  ActiveTrap();
}

void QB_SawTrap::ActiveTrap() {
  isActive = true;
  GetWorld().GetLog().Info("active trap");
}

void QB_SawTrap::OnUpdate(float deltaTime) {
  if (!isActive || sawBlade == nullptr) return;
  shuttle.Step(*sawBlade, moveSpeed, deltaTime);
}

// ---- rolling ball ----

void QB_BallTrap::Init() {
  // The overlap query in OnUpdate filters by this mask, which is 0 until Init has run.
  layerMask = engine::Layers::MaskOf(GameLayers::Agent);
  if (rootMoveForward != nullptr) rootMoveForward->SetActive(false);
}

// One hook serves both the start zone and the ball, and isActive tells the two phases apart.
// Before release, colliders without a character are ignored, so scenery cannot set the ball
// rolling.
void QB_BallTrap::OnTrapContact(engine::Collider& other, QB_TrapContact& /*part*/) {
  if (isActive) {
    HitCharacter(other);
    return;
  }
  if (CharacterOf(other) == nullptr) return;
  isActive = true;
  if (Trigger != nullptr) Trigger->SetActive(false);
  if (rootMoveForward != nullptr) rootMoveForward->SetActive(true);
}

void QB_BallTrap::OnUpdate(float deltaTime) {
  if (!isActive || rootMoveForward == nullptr) return;
  // Travel is scaled by frame time: at moveSpeed 8, a 0.02 s frame moves the root 0.16 units along
  // its own forward direction.
  rootMoveForward->SetPosition(rootMoveForward->GetPosition() + rootMoveForward->Forward() * moveSpeed * deltaTime);
  if (BallModel != nullptr) {
    // Turned about its own centre, around the world's left axis, a fixed step per frame.
    BallModel->SetRotation(glm::angleAxis(glm::radians(-0.5f * moveSpeed), kWorldLeft) * BallModel->GetRotation());
  }
  if (Ball == nullptr) return;
  engine::Physics& physics = engine::Physics::Of(GetWorld());
  // The hits array is reused between frames, so just the first `found` entries belong to this
  // query; later ones may be left over from an earlier frame.
  const int found = physics.OverlapSphereNonAlloc(Ball->GetPosition(), contactRadius, std::span(hits), layerMask);
  for (int i = 0; i < found; ++i) {
    if (QB_CharacterController* character = CharacterOf(*hits[static_cast<size_t>(i)])) {
      character->TakeDamage(kContactDamage);
    }
  }
}

// ---- thorn floor ----

void QB_TrapThorn::Init() { ActiveTrap(); }

void QB_TrapThorn::ActiveTrap() {
  isActive = true;
  ShowThorn();
}

// Static and Time floors ignore this call, so a switch linked to one of them leaves it running.
void QB_TrapThorn::DeActiveTrap() {
  if (type != ThornType::Control) return;
  isActive = false;
  HideThorn();
}

void QB_TrapThorn::ShowThorn() {
  MoveThorns(0.0f);
  isShowThorn = true;
  // currentTime is the time left in the present phase. OnUpdate counts it down for Time floors
  // alone.
  currentTime = timeActiveTrap;
}

void QB_TrapThorn::HideThorn() {
  MoveThorns(kLoweredHeight);
  isShowThorn = false;
  currentTime = timeDeactiveTrap;
}

void QB_TrapThorn::MoveThorns(float height) {
  engine::TweenManager& tweens = GetWorld().GetTweens();
  for (engine::Node* thorn : thorns) {
    if (thorn == nullptr) continue;
    // Ends a move still running on this thorn, so that two tweens never pull its height in
    // different directions. It finds that move through the SetTarget tag given below, so the tag
    // must stay.
    tweens.KillTarget(thorn);
    const engine::Vector3 local = thorn->GetLocalPosition();
    tweens.LocalMove(*thorn, {local.x, height, local.z}, kMoveSeconds).SetTarget(thorn);
  }
}

void QB_TrapThorn::OnUpdate(float deltaTime) {
  if (type != ThornType::Time || !isActive) return;
  currentTime -= deltaTime;
  // The phase flips at zero or below, and ShowThorn or HideThorn reloads the timer in full. With
  // 0.01 s left and a 0.03 s frame, the 0.02 s overshoot is dropped.
  if (currentTime > 0.0f) return;
  if (isShowThorn) {
    HideThorn();
  } else {
    ShowThorn();
  }
}

}  // namespace game
