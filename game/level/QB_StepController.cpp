/*
 * Drives one stair step: its multiplier label, the column that fills the space below it, and a
 * flash made by tweening the material's metallic value up and down.
 */
#include "game/level/QB_StepController.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/tween/TweenManager.h"

#include <fmt/format.h>

namespace game {

void QB_StepController::SetMultiPoint(float value) {
  multiPoint = value;
  if (txtMultiPointValue != nullptr) txtMultiPointValue->text = fmt::format("x{:.1f}", value);
}

// The column's height comes from the node's local y, so the step must be placed first. At y 4 it
// is scaled to 4 and centred at -2.5.
void QB_StepController::Init() {
  if (cube == nullptr) return;
  const float h = GetNode().GetLocalPosition().y;
  cube->SetLocalScale({1.0f, h, 1.0f});
  const glm::vec3 local = cube->GetLocalPosition();
  cube->SetLocalPosition({local.x, -0.5f * h - 0.5f, local.z});
}

void QB_StepController::SetMetallic(float value) {
  auto* renderer = GetComponent<engine::MeshRenderer>();
  if (renderer == nullptr) return;
  engine::MaterialPropertyBlock block;
  // Starts from the block already set, so other properties in it survive.
  renderer->GetPropertyBlock(block);
  block.SetFloat(paramMetallic, value);
  renderer->SetPropertyBlock(block);
}

// Each flash is 0.15 seconds up and 0.15 down, then the method calls itself with one less; 3 gives
// 0.9 seconds, and the call with 0 ends it.
void QB_StepController::PlayAnim(int time) {
  if (time <= 0) return;
  engine::TweenManager& tweens = GetWorld().GetTweens();
  // Both halves belong to this node, so a step destroyed mid-flash stops flashing.
  tweens.Float(0.0f, 1.0f, 0.15f, [this](float v) { SetMetallic(v); })
      .SetEase(engine::Ease::OutCirc)
      .SetTarget(&GetNode())
      .OnComplete([this, time] {
        GetWorld()
            .GetTweens()
            .Float(1.0f, 0.0f, 0.15f, [this](float v) { SetMetallic(v); })
            .SetEase(engine::Ease::OutCirc)
            .SetTarget(&GetNode())
            .OnComplete([this, time] { PlayAnim(time - 1); });
      });
}

void QB_StepController::Update() {
  // Desktop shortcut for looking at the flash.
  if (GetWorld().GetInput().GetKeyDown(engine::KeyCode::A)) PlayAnim(3);
}

}  // namespace game
