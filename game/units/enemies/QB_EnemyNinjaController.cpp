#include "game/units/enemies/QB_EnemyNinjaController.h"

#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collision.h"
#include "engine/tween/TweenManager.h"
#include "game/units/enemies/EnemyContact.h"
#include "game/core/GameLayers.h"

namespace game {

namespace {
// A soldier's body and the ninja's touch at this distance between centres.
constexpr float kTouchReach = 0.9f;
}  // namespace

void QB_EnemyNinjaController::StopDash() {
  if (dash != 0) GetWorld().GetTweens().Kill(dash);
  dash = 0;
}

void QB_EnemyNinjaController::ManualReset() {
  // Back to the pool mid-dash (the level ended): the dash must not finish later.
  if (!IsDead()) StopDash();
  QB_EnemyController::ManualReset();
}

void QB_EnemyNinjaController::Init() {
  StopDash();
  QB_EnemyController::Init();
  layerMask = engine::Layers::MaskOf(GameLayers::Agent);
  hadContact = false;
}

void QB_EnemyNinjaController::OnUpdate(float deltaTime) {
  if (hadContact) return;
  QB_EnemyController::OnUpdate(deltaTime);
}

void QB_EnemyNinjaController::TakeDamage(float damge) {
  if (hadContact) return;
  // The soldier's contact rule may reach us before our own collision entry:
  // the touch comes first, and from then on the ninja ignores damage.
  if (canChasing && !IsDead()) {
    if (engine::Node* soldier = TouchingPlayer(GetNode(), kTouchReach)) {
      OnFirstContact(soldier->GetPosition());
      return;
    }
  }
  QB_EnemyController::TakeDamage(damge);
}

void QB_EnemyNinjaController::OnCollisionEnter(engine::Collision& collision) {
  if (hadContact || IsDead() || collision.node == nullptr || !collision.node->CompareTag("Player")) return;
  OnFirstContact(collision.node->GetPosition());
}

void QB_EnemyNinjaController::OnFirstContact(engine::Vector3 contactPos) {
  hadContact = true;
  NinjaSlash(contactPos);
}

void QB_EnemyNinjaController::NinjaSlash(engine::Vector3 contactPos) {
  engine::Node& node = GetNode();
  const engine::Vector3 from = node.GetPosition();
  engine::Vector3 direction = engine::Normalize(contactPos - from);
  direction.y = 0.0f;  // through the crowd, not into the road
  direction = engine::Normalize(direction);
  QB_EnemyNinjaController* self = this;
  dash = GetWorld().GetTweens().Move(node, from + direction * kDashDistance, kDashSeconds).OnComplete([self] {
    self->dash = 0;
    // Past the ninja's own protection.
    self->QB_EnemyController::TakeDamage(kDashEndDamage);
  }).Id();
}

}  // namespace game
