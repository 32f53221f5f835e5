/*
 * Animates a figure in code by rotating its limb and model nodes. PlayAnimation only picks a clip
 * and rewinds the shared clock; LateUpdate advances that clock and works out the angles that Pose
 * writes. Tinting is separate and takes effect at once.
 */
#include "game/units/StickmanAnimator.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/math/Rotation.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
constexpr float kStrideDegrees = 35.0f;
constexpr float kStridesPerSecond = 2.2f;
constexpr float kFallSeconds = 0.35f;
}  // namespace

void StickmanAnimator::PlayAnimation(std::string_view name) {
  if (name == "Run") {
    current = Clip::Run;
  } else if (name == "Dead") {
    current = Clip::Dead;
  } else if (name == "Jump") {
    current = Clip::Jump;
  } else {
    // Leaves before the rewind, so an unknown name does not restart the running clip; a known name
    // restarts it even if already playing.
    return;
  }
  clock = 0.0f;
}

std::string_view StickmanAnimator::CurrentAnimation() const {
  switch (current) {
    case Clip::Run: return "Run";
    case Clip::Dead: return "Dead";
    case Clip::Jump: return "Jump";
    case Clip::None: break;
  }
  return {};
}

void StickmanAnimator::SetColor(engine::Vector4 rgba) {
  color = rgba;
  for (engine::Renderer* renderer : tinted) {
    if (renderer == nullptr) continue;
    engine::MaterialPropertyBlock block;
    // Reads the renderer's block first so that its other properties survive the write.
    renderer->GetPropertyBlock(block);
    block.SetColor("_BaseColor", rgba);
    renderer->SetPropertyBlock(block);
  }
}

void StickmanAnimator::Pose(float swingDegrees, float tipDegrees) {
  if (leftLeg != nullptr) leftLeg->SetLocalRotation(engine::Euler(swingDegrees, 0.0f, 0.0f));
  if (rightLeg != nullptr) rightLeg->SetLocalRotation(engine::Euler(-swingDegrees, 0.0f, 0.0f));
  // Arms swing against the leg on their own side at 0.6 of its angle, 21 degrees at the full 35.
  if (leftArm != nullptr) leftArm->SetLocalRotation(engine::Euler(-swingDegrees * 0.6f, 0.0f, 0.0f));
  if (rightArm != nullptr) rightArm->SetLocalRotation(engine::Euler(swingDegrees * 0.6f, 0.0f, 0.0f));
  if (model != nullptr) model->SetLocalRotation(engine::Euler(tipDegrees, 0.0f, 0.0f));
}

void StickmanAnimator::LateUpdate() {
  if (current == Clip::None) return;
  clock += GetWorld().GetTime().deltaTime;
  if (current == Clip::Dead) {
    // Falls backwards and lies still.
    Pose(0.0f, -90.0f * std::min(1.0f, clock / kFallSeconds));
    return;
  }
  // One full sine wave per stride, so at 2.2 strides per second a leg peaks about 0.11 s after the
  // start.
  const float phase = clock * kStridesPerSecond * 2.0f * engine::kPi;
  const float swing = current == Clip::Jump ? 0.0f : kStrideDegrees * std::sin(phase);
  Pose(swing, 0.0f);
}

}  // namespace game
