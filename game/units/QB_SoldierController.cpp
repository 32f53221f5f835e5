#include "game/units/QB_SoldierController.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/PoolManager.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProperty.h"
#include "engine/tween/TweenManager.h"
#include "game/core/CrowdRoster.h"
#include "game/effects/QB_EffectController.h"
#include "game/units/GunBase.h"
#include "game/units/GunFactory.h"
#include "game/units/QB_EnemyController.h"

namespace game {

namespace {

constexpr std::string_view kEffectHitPool = "EffectHit";

// The death spark, handed back to its pool after `lifetime` seconds of game
// time. Scenes without the pool (small tests) simply show none.
void PlayHitEffect(engine::World& world, engine::Vector3 position, float lifetime) {
  if (!world.GetPools().HasPool(kEffectHitPool)) return;
  QB_EffectController::PlayFromPool(world, kEffectHitPool, position, engine::kIdentityRotation, lifetime);
}

// A figure in the soldier's colour falls where it died and lies there for a
// moment; it finds its own way back to the pool.
void ShowFall(engine::World& world, const engine::Node& soldier, engine::Vector4 color) {
  engine::PoolManager& pools = world.GetPools();
  if (!pools.HasPool(QB_SoldierController::kFallenSoldierPool)) return;
  engine::Node* fallen =
      pools.Spawn(QB_SoldierController::kFallenSoldierPool, soldier.GetPosition(), soldier.GetRotation());
  auto* handler = fallen != nullptr ? fallen->GetComponent<QB_AnimationHandlerBase>() : nullptr;
  if (handler == nullptr) return;
  handler->ChangeColor(color);
  handler->PlayAnimation("Dead");
}

}  // namespace

QB_SoldierController::QB_SoldierController() = default;
QB_SoldierController::~QB_SoldierController() = default;

void QB_SoldierController::Init() {
  QB_CharacterController::Init();
  if (rigidBody != nullptr) rigidBody->SetKinematic(false);
  // A pooled soldier may come back from a level of another colour.
  if (crowdRoster != nullptr) ChangeColor(crowdRoster->CurrentTeamColor());
}

void QB_SoldierController::OnUpdate(float deltaTime) {
  if (gun != nullptr) {
    const float waitBefore = gun->currentTimeToNextAttack;
    gun->OnUpdate(deltaTime);
    // A gun that fired has started its next wait.
    if (animatorManager != nullptr && gun->currentTimeToNextAttack > waitBefore) animatorManager->PlayAnimation("Shoot");
  }
  CheckifStuck();
}

void QB_SoldierController::TakeGun(const std::string& uid, bool canPlaySound) {
  gun = GunFactory::Of(GetWorld()).CreateGunByID(uid, gunShootAnchor, canPlaySound);
  ChangeGun(uid);
}

void QB_SoldierController::ChangeGun(const std::string& id) {
  for (const GunData& data : listGunData) {
    if (data.gunGameObject != nullptr) data.gunGameObject->SetActive(data.ID == id);
  }
}

void QB_SoldierController::CheckifStuck() {
  // Relative to the crowd node while in the crowd; to the world origin once dropped.
  const engine::Vector3 offset = GetNode().GetLocalPosition();
  if (glm::dot(offset, offset) >= kStrayDistance * kStrayDistance) {
    hp -= 10000.0f;
    CheckDead();
  }
}

void QB_SoldierController::CheckDead() {
  if (hp > 0.0f) return;
  // Already back in its pool: a second death would play a second spark.
  if (!GetNode().IsActiveInHierarchy()) return;
  if (rigidBody != nullptr) rigidBody->SetKinematic(true);
  FreezeResetPosition();
  ActionDead([this] {
    ManualReset();
    ReturnToPool();
  });
  if (crowdRoster != nullptr) crowdRoster->RemoveCharacter(this);
}

void QB_SoldierController::ActionDead(std::function<void()> onComplete) {
  PlayHitEffect(GetWorld(), GetNode().GetPosition(), kDeathEffectLifetime);
  if (crowdRoster != nullptr) ShowFall(GetWorld(), GetNode(), crowdRoster->CurrentTeamColor().Color);
  if (onComplete) onComplete();
}

void QB_SoldierController::ManualReset() {
  QB_CharacterController::ManualReset();
  EnableCollider(true);
  EnableShadow(true);
}

void QB_SoldierController::ChangeColor(const TeamColor& color) {
  QB_CharacterController::ChangeColor(color);
  if (animatorManager != nullptr) animatorManager->ChangeColor(color.Color);
}

void QB_SoldierController::ReturnToPool() { GetWorld().GetPools().Despawn(GetNode()); }

void QB_SoldierController::DieAgainst(QB_CharacterController* enemy) {
  // Barrels are bumped, not fought.
  if (auto* kind = dynamic_cast<QB_EnemyController*>(enemy); kind != nullptr && !kind->TradesWithSoldiers()) return;
  hp = 0.0f;
  if (enemy != nullptr) enemy->TakeDamage(kContactDamage);
  CheckDead();
}

void QB_SoldierController::OnTriggerEnter(engine::Collider& other) {
  if (hp <= 0.0f) return;
  engine::Node& otherNode = other.GetNode();
  if (otherNode.CompareTag("Enemy")) {
    DieAgainst(otherNode.GetComponentInParent<QB_EnemyController>(true));
  } else if (otherNode.CompareTag("Neutral")) {
    // Two soldiers may touch the same stick-man in one frame; it joins once.
    if (otherNode.IsDestroyed()) return;
    GetWorld().Destroy(otherNode);
    if (crowdRoster != nullptr) crowdRoster->AddMoreCharacter(ItemType::Add, 1);
  } else if (otherNode.CompareTag("AutoDestroy")) {
    hp = 0.0f;
    CheckDead();
  } else if (otherNode.CompareTag("AutoCorrect")) {
    if (crowdAnchor != nullptr) GetNode().SetPosition(crowdAnchor->GetPosition());
  }
}

void QB_SoldierController::OnCollisionEnter(engine::Collision& collision) {
  if (collision.node == nullptr) return;
  if (collision.node->CompareTag("Enemy")) {
    DieAgainst(collision.node->GetComponentInParent<QB_EnemyController>(true));
  } else if (collision.node->CompareTag("EnemyRig")) {
    // A bridge jumper leaping into the crowd.
    DieAgainst(collision.node->GetComponentInParent<QB_CharacterController>(true));
  }
}

}  // namespace game
