/*
 * Carries signals both ways between the truck and its animation. The hook turns the drift's end
 * event into a call to OnDrift, while TruckAnimator passes triggers on to the engine's animator
 * and repaints the parts for "Run" and "Dead".
 */
#include "game/units/enemies/QB_TruckEnemyEventAnimation.h"

#include "engine/animation/Animator.h"
#include "engine/core/Node.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProperty.h"
#include "game/units/enemies/QB_TruckEnemyController.h"

namespace game {

namespace {
constexpr engine::Vector4 kBurnt{0.12f, 0.1f, 0.1f, 1.0f};
}  // namespace

void QB_TruckEnemyEventAnimation::Watch(engine::Animator& animator) {
  // The listener holds a bare this, so the hook must live as long as the animator can raise
  // events.
  animator.AddEventListener([this](std::string_view state, std::string_view event) {
    if (state == kDriftState && event == kDriftEndEvent) OnStateExit();
  });
}

void QB_TruckEnemyEventAnimation::OnStateExit() {
  if (auto* truck = GetNode().GetComponentInParent<QB_TruckEnemyController>(true)) truck->OnDrift();
}

void TruckAnimator::SetTrigger(std::string_view trigger) {
  // Colours are captured on the first trigger, before any blackening, and kept while the sizes
  // match. Otherwise "Run" could restore the burnt colour.
  if (colors.size() != painted.size()) {
    colors.clear();
    engine::MaterialPropertyBlock block;
    for (engine::Renderer* part : painted) {
      part->GetPropertyBlock(block);
      colors.push_back(block.GetColor(engine::ShaderProperty::BaseColor, engine::Vector4(1.0f)));
    }
  }
  if (trigger == "Run" || trigger == "Dead") {
    const bool burnt = trigger == "Dead";
    engine::MaterialPropertyBlock block;
    for (size_t i = 0; i < painted.size(); ++i) {
      painted[i]->GetPropertyBlock(block);
      block.SetColor(engine::ShaderProperty::BaseColor, burnt ? kBurnt : colors[i]);
      painted[i]->SetPropertyBlock(block);
    }
  }
  if (animator != nullptr) animator->SetTrigger(trigger);
}

std::string_view TruckAnimator::Current() const {
  return animator != nullptr ? animator->CurrentState() : std::string_view{};
}

}  // namespace game
