/*
 * Builds a text label and, while isShow is on, writes the smoothed frame rate into it each frame.
 */
#include "game/util/FpsDisplay.h"

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

namespace game {

FpsDisplay& FpsDisplay::Create(engine::World& world, engine::Node& parent) {
  engine::Node& node = world.CreateNode("FpsDisplay", &parent);
  auto& rect = node.AddComponent<engine::RectTransform>();
  rect.anchorMin = {0.0f, 1.0f};
  rect.anchorMax = {0.0f, 1.0f};
  rect.pivot = {0.0f, 1.0f};
  rect.sizeDelta = {240.0f, 60.0f};
  auto& text = node.AddComponent<engine::Text>();
  text.fontSize = 36.0f;
  auto& display = node.AddComponent<FpsDisplay>();
  display.fpsTxt = &text;
  return display;
}

void FpsDisplay::Update() {
  if (!isShow) return;
  // Moves a tenth of the way to the new frame time. Starting from 0, steady 0.02 s frames give
  // 0.002 and then 0.0038, so the display begins far too high and settles at 50.
  deltaTime += (GetWorld().GetTime().unscaledDeltaTime - deltaTime) * 0.1f;
  if (deltaTime <= 0.0f) return;
  fps = 1.0f / deltaTime;
  msec = deltaTime * 1000.0f;
  if (fpsTxt != nullptr) fpsTxt->text = fmt::format("{:.0f}", fps);
}

}  // namespace game
