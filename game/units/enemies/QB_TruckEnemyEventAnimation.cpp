#include "game/units/enemies/QB_TruckEnemyEventAnimation.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProperty.h"
#include "engine/tween/TweenManager.h"
#include "game/units/enemies/QB_TruckEnemyController.h"

namespace game {

namespace {
constexpr float kDriftYaw = 35.0f;
constexpr float kDeadTilt = 12.0f;
constexpr engine::Vector4 kBurnt{0.12f, 0.1f, 0.1f, 1.0f};
}  // namespace

void QB_TruckEnemyEventAnimation::OnStateEnter() {
  StopAllRoutines();
  if (GetNode().IsActiveInHierarchy()) StartRoutine(ExitLater());
}

engine::Routine QB_TruckEnemyEventAnimation::ExitLater() {
  co_await engine::WaitSeconds{driftSeconds};
  OnStateExit();
}

void QB_TruckEnemyEventAnimation::OnStateExit() {
  if (auto* truck = GetNode().GetComponentInParent<QB_TruckEnemyController>(true)) truck->OnDrift();
}

void TruckAnimator::SetTrigger(std::string_view trigger) {
  engine::TweenManager& tweens = GetWorld().GetTweens();
  if (colors.size() != painted.size()) {
    colors.clear();
    engine::MaterialPropertyBlock block;
    for (engine::Renderer* part : painted) {
      part->GetPropertyBlock(block);
      colors.push_back(block.GetColor(engine::ShaderProperty::BaseColor, engine::Vector4(1.0f)));
    }
  }
  auto paint = [&](bool burnt) {
    engine::MaterialPropertyBlock block;
    for (size_t i = 0; i < painted.size(); ++i) {
      painted[i]->GetPropertyBlock(block);
      block.SetColor(engine::ShaderProperty::BaseColor, burnt ? kBurnt : colors[i]);
      painted[i]->SetPropertyBlock(block);
    }
  };
  current = std::string(trigger);
  if (model != nullptr) tweens.KillTarget(model);
  if (trigger == "Run") {
    if (driftState != nullptr) driftState->Cancel();
    if (model != nullptr) model->SetLocalEulerAngles(engine::kZero);
    paint(false);
  } else if (trigger == "Drift") {
    // A skid sideways that settles as the truck stops.
    if (model != nullptr) {
      const float seconds = driftState != nullptr ? driftState->driftSeconds : 0.5f;
      tweens.LocalRotate(*model, engine::Vector3(0.0f, kDriftYaw, 0.0f), seconds);
    }
    if (driftState != nullptr) driftState->OnStateEnter();
  } else if (trigger == "Dead") {
    if (driftState != nullptr) driftState->Cancel();
    if (model != nullptr) {
      engine::Vector3 euler = model->GetLocalEulerAngles();
      euler.z = kDeadTilt;
      tweens.LocalRotate(*model, euler, 0.3f);
    }
    paint(true);
  }
}

}  // namespace game
