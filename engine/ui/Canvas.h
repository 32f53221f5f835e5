#pragma once

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBehaviour.h"

#include <string>

namespace engine {

enum class CanvasScaleMode : uint8_t {
  ConstantPixelSize,    // one canvas unit is `scaleFactor` pixels
  ScaleWithScreenSize,  // layout authored for referenceResolution, scaled to the screen
};

// The root of a UI tree, drawn in screen space over the scene. Canvases draw
// in ascending sortingOrder (ties: the one enabled first draws first) and
// take the pointer in the opposite order. A canvas's rectangle is the whole
// screen in canvas units; descendants lay out inside it. A canvas below
// another canvas's tree is a separate root: it covers the screen and draws
// with its own order.
class Canvas : public UiBehaviour {
 public:
  int sortingOrder = 0;
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  // ScaleWithScreenSize: the size the layout was authored for, and how the
  // scale follows the screen: 0 matches the width, 1 the height, in between
  // blends the two logarithmically.
  glm::vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.5f;
  // ConstantPixelSize.
  float scaleFactor = 1.0f;

  // Pixels per canvas unit on a screen of this size.
  float ScaleFactor(glm::vec2 screenSize) const;
  // The canvas's size in canvas units.
  glm::vec2 CanvasSize(glm::vec2 screenSize) const { return screenSize / ScaleFactor(screenSize); }
  UiFrame ComputeFrame(glm::vec2 screenSize) const;

 protected:
  void Awake() override;
  void OnEnable() override;
};

// A node with a Canvas (and its RectTransform).
Canvas& CreateCanvas(World& world, std::string name, int sortingOrder = 0, Node* parent = nullptr);

}  // namespace engine
