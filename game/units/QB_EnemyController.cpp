/*
 * Drives an enemy from spawn to its return to the pool by bending a heading a little per update
 * and stepping the node along it. OnUpdate first looks for the crowd, then moves; a road curve
 * outranks the chase, and with neither the enemy keeps its heading. Bullets, touches and the
 * "AutoDestroy" marker end in CheckDead, which starts the death and drops the enemy from the
 * registry. delayCall and deathCall hold pending timers, 0 meaning none, and must be killed before
 * the unit is used again. SetData has to follow Init, whose base part resets hp.
 */
#include "game/units/QB_EnemyController.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/PoolManager.h"
#include "engine/tween/TweenManager.h"
#include "game/core/GameLayers.h"
#include "game/core/CrowdRoster.h"
#include "game/core/EnemyRegistry.h"
#include "game/level/QB_CurzePoint.h"
#include "game/tables/UnitCollection.h"

#include <array>
#include <span>

namespace game {

namespace {

// Holds the run animation and tint back to the end of the frame, so they come after the other
// set-up calls of the spawn frame.
engine::Routine RunningLookAtEndOfFrame(QB_EnemyController& enemy) {
  co_await engine::EndOfFrame{};
  if (enemy.animatorManager != nullptr) {
    enemy.DoAnimation("Run");
    enemy.animatorManager->ChangeColor(QB_EnemyController::kRunningColor);
  }
}

// Only soldiers carry the "Player" tag, and soldiers live on the "Agent"
// layer: the road's triggers, gates and pick-ups around an enemy are never
// looked at.
uint32_t NoticeMask(engine::World& /*world*/) { return engine::Layers::MaskOf(GameLayers::Agent); }

}  // namespace

// For "a:b:c" the first colon is at 1, rest becomes "b:c" and the result is "b". For "a:b" the
// second find returns npos, and substr then keeps the whole of "b".
std::string QB_EnemyController::SkillOf(std::string_view skillText) {
  const size_t first = skillText.find(':');
  if (first == std::string_view::npos) return {};
  const std::string_view rest = skillText.substr(first + 1);
  return std::string(rest.substr(0, rest.find(':')));
}

void QB_EnemyController::Init() {
  // A unit taken again must not be tinted or returned by timers of its last life.
  engine::TweenManager& tweens = GetWorld().GetTweens();
  if (delayCall != 0) tweens.Kill(delayCall);
  if (deathCall != 0) tweens.Kill(deathCall);
  delayCall = 0;
  deathCall = 0;
  QB_CharacterController::Init();
  // Clears the chase and curve flags of the last life and takes a fresh heading from the node.
  ManualReset();
  // Undoes the kinematic switch CheckDead made when this unit last died.
  if (rigidBody != nullptr) rigidBody->SetKinematic(false);
  // Passes through things until the first sighting; CheckChasingSoldier then makes it solid.
  if (collider != nullptr) collider->SetTrigger(true);
  EnableCollider(true);
  randomSoldier = nullptr;
  mass = kRunningMass;
  if (GetNode().IsActiveInHierarchy()) StartRoutine(RunningLookAtEndOfFrame(*this));
}

void QB_EnemyController::SetData(const UnitData& masterData) {
  hp = masterData.Health;
  moveSpeed = masterData.Speed;
  skill = SkillOf(masterData.Skill);
}

void QB_EnemyController::OnUpdate(float deltaTime) {
  // Looking comes before moving, so a sighting already steers this frame's step.
  CheckChasingSoldier();
  UpdateGroupMove(deltaTime);
}

void QB_EnemyController::CheckChasingSoldier() {
  // A sighting holds until ManualReset, so the search stops for good after it. On a curve there is
  // no search either; it resumes once "CurzePointEnd" clears startCurve.
  if (startCurve || canChasing) return;
  engine::World& world = GetWorld();
  engine::Physics& physics = engine::Physics::Of(world);
  const engine::Vector3 position = GetNode().GetPosition();
  if (noticeMask == 0) noticeMask = NoticeMask(world);
  const uint32_t mask = noticeMask;
  std::array<engine::Collider*, 64> found{};
  const int count = physics.OverlapSphereNonAlloc(position, kNoticeRadius, std::span(found), mask);
  bool sawPlayer = false;
  for (int i = 0; i < count && !sawPlayer; ++i) {
    sawPlayer = found[static_cast<size_t>(i)]->GetNode().CompareTag("Player");
  }
  // With fewer than 64 hits the list is complete, so finding no soldier is final and the second
  // search is skipped.
  if (!sawPlayer && count == static_cast<int>(found.size())) {
    // The buffer filled up with other things; look at everything.
    for (engine::Collider* hit : physics.OverlapSphere(position, kNoticeRadius, mask)) {
      if (hit->GetNode().CompareTag("Player")) {
        sawPlayer = true;
        break;
      }
    }
  }
  if (!sawPlayer) return;
  canChasing = true;
  if (collider != nullptr) collider->SetTrigger(false);
  // The heading closes 1/mass of the gap per update: 4% at the running mass of 25, 10% at 10.
  mass = kChasingMass;
  DoAnimation("Attack");
}

void QB_EnemyController::PickRandomSoldier() {
  CrowdRoster* roster = crowdRoster != nullptr ? crowdRoster : CrowdRoster::Find(GetWorld());
  randomSoldier = roster != nullptr ? roster->GetRandomSoldier() : nullptr;
}

void QB_EnemyController::UpdateGroupMove(float deltaTime) {
  // At speed 0 the heading is frozen too, not just the position.
  if (moveSpeed == 0.0f) return;
  engine::Node& node = GetNode();
  const engine::Vector3 position = node.GetPosition();
  bool hasTarget = false;
  engine::Vector3 target{0.0f};
  if (startCurve) {
    target = curveEndPointPos;
    hasTarget = true;
  } else if (canChasing) {
    // One soldier stays the target until it dies; picking anew each frame would make the enemy
    // waver.
    if (randomSoldier == nullptr || randomSoldier->hp <= 0.0f) PickRandomSoldier();
    // Nobody left to chase: stand still.
    if (randomSoldier == nullptr) return;
    target = randomSoldier->GetNode().GetPosition();
    hasTarget = true;
  }
  if (hasTarget) {
    const engine::Vector3 desired = engine::Normalize(target - position);
    // Worked case with mass 10: heading (0, 0, 1) and desired (1, 0, 0) give steering (0.1, 0,
    // -0.1), so the new heading is (0.1, 0, 0.9).
    steering = (desired - velocity) / mass;
    velocity += steering;
  }
  const engine::Vector3 step = velocity * moveSpeed * deltaTime;
  // A zero step, as with a deltaTime of 0, has no direction to look along. The body eases round
  // behind the heading, but the step follows velocity, so this lag does not change the path.
  if (glm::dot(step, step) > 0.0f) {
    node.SetRotation(engine::Slerp(node.GetRotation(), engine::LookRotation(step), 2.0f * deltaTime));
  }
  node.SetPosition(position + step);
}

void QB_EnemyController::TakeDamage(float damge) {
  // Flashing before the damage counts lets the dead colour, set later in CheckDead, paint over the
  // flash on a killing blow.
  if (animatorManager != nullptr) ChangeColorWhenHit(kHitColor);
  // An enemy already at 0 or below skips CheckDead, so a further hit cannot start a second death.
  if (hp > 0.0f) {
    hp -= damge;
    CheckDead();
  }
}

void QB_EnemyController::ChangeColorWhenHit(engine::Vector4 color) {
  // Hits during a pending flash neither restart nor lengthen it.
  if (delayCall != 0) return;
  if (animatorManager != nullptr) animatorManager->ChangeColor(color);
  engine::TweenManager& tweens = GetWorld().GetTweens();
  QB_EnemyController* self = this;
  // The timer targets this node, so it cannot outlive the enemy.
  engine::Sequence& timer = tweens.NewSequence();
  timer.AppendInterval(kFlashSeconds)
      .AppendCallback([self] {
        self->delayCall = 0;
        // An enemy killed during the flash keeps its dead colour.
        if (!self->IsDead() && self->animatorManager != nullptr) self->animatorManager->ChangeColor(kRunningColor);
      })
      .SetTarget(&GetNode())
      .SetUpdate(true);
  delayCall = timer.Id();
}

void QB_EnemyController::CheckDead() {
  if (hp > 0.0f) return;
  // Keeps physics from pushing the body while the death plays.
  if (rigidBody != nullptr) rigidBody->SetKinematic(true);
  QB_EnemyController* self = this;
  ActionDead([self] {
    self->ManualReset();
    self->ReturnToPool();
  });
  // The registry lets go as the death begins, not when the animation ends.
  EnemyRegistry* registry = enemyRegistry != nullptr ? enemyRegistry : EnemyRegistry::Find(GetWorld());
  if (registry != nullptr) registry->RemoveEnemy(this);
}

// Without an animator there is nothing to wait for, so onComplete runs inside this call; otherwise
// it runs kDeadSeconds later.
void QB_EnemyController::ActionDead(std::function<void()> onComplete) {
  if (animatorManager == nullptr) {
    EnableCollider(false);
    if (onComplete) onComplete();
    return;
  }
  DoAnimation("Dead");
  animatorManager->ChangeColor(kDeadColor);
  EnableCollider(false);
  QB_EnemyController* self = this;
  engine::Sequence& later = GetWorld().GetTweens().NewSequence();
  later.AppendInterval(kDeadSeconds)
      .AppendCallback([self, done = std::move(onComplete)] {
        // Cleared before done runs, because done can return the unit to its pool and a later Init
        // kills whatever id is still set.
        self->deathCall = 0;
        if (done) done();
      })
      .SetTarget(&GetNode())
      .SetUpdate(true);
  deathCall = later.Id();
}

void QB_EnemyController::ManualReset() {
  QB_CharacterController::ManualReset();
  engine::Node& node = GetNode();
  node.SetLocalRotation(engine::kIdentityRotation);
  // Read after the rotation reset, so the heading is the parent's forward direction, not the way
  // the enemy last faced.
  velocity = node.Forward();
  canChasing = false;
  startCurve = false;
  EnableCollider(true);
  EnableShadow(true);
}

void QB_EnemyController::ReturnToPool() {
  engine::World& world = GetWorld();
  engine::PoolManager& pools = world.GetPools();
  // A node the pool does not count as spawned is left where it is.
  if (pools.IsSpawned(GetNode())) pools.Despawn(GetNode());
}

void QB_EnemyController::DoAnimation(std::string_view name) {
  if (animatorManager != nullptr) animatorManager->PlayAnimation(name);
}

void QB_EnemyController::OnTriggerEnter(engine::Collider& other) {
  if (IsDead()) return;
  engine::Node& marker = other.GetNode();
  if (marker.CompareTag("Chasing")) return;
  if (marker.CompareTag("CurzePointBegin")) {
    startCurve = true;
    const auto* curve = marker.GetComponent<QB_CurzePoint>();
    // A marker without a usable end point serves as its own target.
    curveEndPointPos = curve != nullptr && curve->endPoint != nullptr ? curve->endPoint->GetPosition()
                                                                      : marker.GetPosition();
  } else if (marker.CompareTag("CurzePointEnd")) {
    startCurve = false;
    // The heading snaps to the marker's direction; only the visible turn is eased.
    velocity = marker.Forward();
  } else if (marker.CompareTag("AutoDestroy")) {
    hp = 0.0f;
    CheckDead();
  }
}

void QB_EnemyController::OnDestroy() {
  engine::TweenManager& tweens = GetWorld().GetTweens();
  // Both callbacks hold a raw pointer to this enemy, so neither may fire after it is gone.
  if (delayCall != 0) tweens.Kill(delayCall);
  if (deathCall != 0) tweens.Kill(deathCall);
  delayCall = 0;
  deathCall = 0;
}

}  // namespace game
