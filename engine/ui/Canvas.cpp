/*
 * Turns a screen size into a canvas's scale and root frame. ScaleFactor feeds ComputeFrame, whose
 * matrix maps canvas units to pixels; enabling a canvas registers it with its world's UiSystem.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

#include <cmath>

namespace engine {

float Canvas::ScaleFactor(glm::vec2 screenSize) const {
  float factor = scaleFactor;
  if (scaleMode == CanvasScaleMode::ScaleWithScreenSize && referenceResolution.x > 0.0f &&
      referenceResolution.y > 0.0f && screenSize.x > 0.0f && screenSize.y > 0.0f) {
    // Blend in log space so a screen twice as wide and half as tall scales by 1 at 0.5.
    const float logWidth = std::log2(screenSize.x / referenceResolution.x);
    const float logHeight = std::log2(screenSize.y / referenceResolution.y);
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // On a 2160x1920 screen with a 1080x1920 reference, the logs are 1 and 0, so a match of 0.5
    // gives 2^0.5, about 1.41.
    factor = std::exp2(logWidth + (logHeight - logWidth) * match);
  }
  // Keeps the division in ComputeFrame finite.
  return std::isfinite(factor) && factor > 1e-4f ? factor : 1.0f;
}

UiFrame Canvas::ComputeFrame(glm::vec2 screenSize) const {
  const float factor = ScaleFactor(screenSize);
  const glm::vec2 size = screenSize / factor;
  UiFrame frame;
  frame.localToScreen = glm::mat3(1.0f);
  frame.localToScreen[0][0] = factor;
  frame.localToScreen[1][1] = factor;
  // Puts the canvas origin mid-screen: at factor 2 on 2160x3840, corner (-540, -960) lands on
  // pixel (0, 0).
  frame.localToScreen[2] = glm::vec3(screenSize * 0.5f, 1.0f);
  frame.rect = Rect{-size * 0.5f, size * 0.5f};
  return frame;
}

void Canvas::Awake() { EnsureRectTransform(GetNode()); }

void Canvas::OnEnable() { UiSystem::Of(GetWorld()).RegisterCanvas(*this); }

Canvas& CreateCanvas(World& world, std::string name, int sortingOrder, Node* parent) {
  Node& node = CreateUiNode(world, std::move(name), parent);
  Canvas& canvas = node.AddComponent<Canvas>();
  canvas.sortingOrder = sortingOrder;
  return canvas;
}

}  // namespace engine
