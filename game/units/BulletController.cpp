#include "game/units/BulletController.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/pool/PoolManager.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenManager.h"
#include "game/core/QB_GameConstants.h"
#include "game/units/BulletKinds.h"
#include "game/units/QB_EnemyController.h"

#include <array>
#include <span>

namespace game {

void BulletController::Awake() {
  enemyLayerMask = engine::Layers::MaskOf(GetWorld().GetLayers().NameToLayer("Enemy"));
  bulletsSection = GetWorld().GetProfiler().Section("bullets");
}

void BulletController::InitBullet(float damage, float speed) {
  layerMask = enemyLayerMask;
  _damage = damage;
  moveSpeed = speed;
}

void BulletController::FlyWithDirection(engine::Vector3 direction) {
  flyDirection = direction;
  GetNode().SetRotation(engine::LookRotation(direction, engine::kUp));
  canFly = true;
}

void BulletController::Move(engine::Vector3 dir) {
  GetNode().Translate(dir * moveSpeed * GetWorld().GetTime().deltaTime);
}

void BulletController::ManualReset() {
  flyTime = kLifeTime;
  canFly = false;
  if (trail != nullptr) trail->Clear();
  GetWorld().GetPools().Despawn(GetNode());
}

void BulletController::Update() {
  if (!canFly) return;
  engine::FrameProfiler::Scope timed(GetWorld().GetProfiler(), bulletsSection);
  flyTime -= GetWorld().GetTime().deltaTime;
  if (flyTime <= 0.0f) {
    ManualReset();
    return;
  }
  Move(flyDirection);
}

void BulletController::OnTriggerEnter(engine::Collider& other) {
  // One hit per launch: a bullet back in its pool, or never launched, hits nothing.
  if (!canFly) return;
  engine::Node& hitObject = other.GetNode();
  if (!hitObject.CompareTag("Enemy")) return;
  auto* enemy = hitObject.GetComponent<QB_EnemyController>();
  if (enemy == nullptr) return;
  OnHitEnemy(hitObject, *enemy);
}

void BulletController::OnHitEnemy(engine::Node& /*hitObject*/, QB_EnemyController& enemy) {
  enemy.TakeDamage(Damage());
  ManualReset();
}

void BulletHatchet::Update() {
  BulletController::Update();
  if (root == nullptr || !canFly) return;
  const float degrees = kSpinDegreesPerSecond * GetWorld().GetTime().deltaTime;
  // About the world up axis through the model's own position.
  root->SetRotation(engine::AngleAxis(degrees, engine::kUp) * root->GetRotation());
}

namespace {

// Plays a pooled effect from the start and returns it to its pool after
// `seconds` of game time. The timer targets the node, so it dies with it.
void PlayPooledEffect(engine::Node& effect, float seconds) {
  if (auto* particles = effect.GetComponent<engine::ParticleSystem>()) {
    particles->Stop(true, true);
    particles->Play();
  }
  engine::World& world = effect.GetWorld();
  engine::Node* node = &effect;
  world.GetTweens()
      .NewSequence()
      .AppendInterval(seconds)
      .AppendCallback([node] {
        engine::World& owner = node->GetWorld();
        owner.GetPools().Despawn(*node);
      })
      .SetTarget(node)
      .SetUpdate(false);
}

}  // namespace

void BulletAOEController::OnHitEnemy(engine::Node& hitObject, QB_EnemyController& /*enemy*/) {
  engine::World& world = GetWorld();
  const engine::Vector3 center = hitObject.GetPosition();
  std::array<engine::Collider*, kMaxTargets> found{};
  const int count = engine::Physics::Of(world).OverlapSphereNonAlloc(center, kRadius, std::span(found), layerMask);
  const float damage = Damage();
  for (int i = 0; i < count; ++i) {
    if (auto* target = found[static_cast<size_t>(i)]->GetNode().GetComponent<QB_EnemyController>()) {
      target->TakeDamage(damage);
    }
  }
  if (engine::Node* ink = world.GetPools().Spawn(QB_GameConstants::OBJ_POOL_FLOOR_INK,
                                                 engine::Vector3(center.x, 0.01f, center.z),
                                                 engine::kIdentityRotation)) {
    const float z = ink->GetLocalEulerAngles().z;
    ink->SetLocalEulerAngles(engine::Vector3(90.0f, static_cast<float>(world.GetRandom().Range(0, 180)), z));
    PlayPooledEffect(*ink, kInkLifeTime);
  }
  ManualReset();
}

}  // namespace game
