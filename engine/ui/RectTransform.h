#pragma once

#include "engine/ui/Rect.h"
#include "engine/ui/UiBehaviour.h"

#include <array>
#include <string>

namespace engine {

class Canvas;
class Node;
class World;

// Where a rectangle sits on screen: its rect in its own space (origin at its
// pivot, y up) and the affine map from that space to screen pixels
// (bottom-left origin).
struct UiFrame {
  glm::mat3 localToScreen{1.0f};
  Rect rect;

  glm::vec2 ToScreen(glm::vec2 local) const { return glm::vec2(localToScreen * glm::vec3(local, 1.0f)); }
  // False when the rectangle is squashed flat (a zero scale) and has no inside.
  bool IsInvertible() const;
  // Screen pixels back into this space; only meaningful when invertible.
  glm::vec2 ToLocal(glm::vec2 screen) const;
  // A screen-space vector into this space (no translation).
  glm::vec2 VectorToLocal(glm::vec2 screenVector) const;
  bool ContainsScreenPoint(glm::vec2 screen) const;
  // Bottom-left, bottom-right, top-right, top-left, in screen pixels.
  std::array<glm::vec2, 4> ScreenCorners() const;
  // The axis-aligned screen box around the corners.
  Rect ScreenBounds() const;
  // Screen pixels per local unit along x and y.
  glm::vec2 ScreenScale() const;
};

// The rectangle of a UI node, laid out inside its parent's rectangle (the
// nearest ancestor with a RectTransform, or the canvas):
//   size            = (anchorMax - anchorMin) * parent size + sizeDelta
//   pivot position  = the anchors' point picked by the pivot + anchoredPosition
// then turned by `rotation` and scaled by `localScale` about the pivot.
// Every value is in canvas units; a scaled canvas turns them into pixels.
// Layout is computed when asked for (drawing, hit-testing, the getters), so
// the fields may be set and tweened freely.
class RectTransform : public UiBehaviour {
 public:
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 anchoredPosition{0.0f};
  glm::vec2 sizeDelta{100.0f};
  glm::vec2 pivot{0.5f};
  float rotation = 0.0f;  // degrees about z, counter-clockwise
  glm::vec2 localScale{1.0f};

  void SetAnchors(glm::vec2 min, glm::vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  // The rect's corners relative to the anchor corners (independent of the parent's size).
  glm::vec2 GetOffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
  glm::vec2 GetOffsetMax() const { return anchoredPosition + sizeDelta * (glm::vec2(1.0f) - pivot); }
  void SetOffsets(glm::vec2 offsetMin, glm::vec2 offsetMax);
  // Fills the parent, minus the margins (left/bottom in min, right/top in max).
  void Stretch(glm::vec2 marginMin = glm::vec2(0.0f), glm::vec2 marginMax = glm::vec2(0.0f));

  // The rect in its own space for the World's current screen size.
  Rect GetRect() const { return GetFrame().rect; }
  glm::vec2 GetSize() const { return GetRect().Size(); }
  // Keeps the anchors and changes sizeDelta so the rect gets this size.
  void SetSize(glm::vec2 size);
  void SetWidth(float width) { SetSize({width, GetSize().y}); }
  void SetHeight(float height) { SetSize({GetSize().x, height}); }

  // Layout against the World's screen size (Input::ScreenWidth/Height).
  UiFrame GetFrame() const;
  // Layout against an explicit screen size.
  UiFrame GetFrame(glm::vec2 screenSize) const;
  // This rect placed inside a parent frame.
  UiFrame ComputeFrame(const UiFrame& parent) const;

  // The pivot in screen pixels, and the way back: moves anchoredPosition so
  // the pivot lands on the pixel (labels over 3D objects, coin flights).
  glm::vec2 GetScreenPosition() const;
  void SetScreenPosition(glm::vec2 pixel);
  std::array<glm::vec2, 4> GetScreenCorners() const { return GetFrame().ScreenCorners(); }
  bool ContainsScreenPoint(glm::vec2 pixel) const { return GetFrame().ContainsScreenPoint(pixel); }

  // The nearest ancestor's RectTransform (none above a canvas).
  RectTransform* GetParentRect() const;
  // The canvas this rect is drawn on, or null.
  Canvas* GetCanvas() const;

 private:
  glm::mat3 LocalMatrix(const Rect& parentRect) const;
  UiFrame ParentFrame(glm::vec2 screenSize) const;
};

// The World's screen size as the UI lays out against it.
glm::vec2 UiScreenSize(World& world);
// The whole screen as a frame: what a rect outside any canvas lays out in.
UiFrame ScreenFrame(glm::vec2 screenSize);
// The frame of a node: its canvas's, its RectTransform's, or its parent's if it has neither.
UiFrame FrameOfNode(const Node& node, glm::vec2 screenSize);

// A node with a RectTransform, ready to carry UI components.
Node& CreateUiNode(World& world, std::string name, Node* parent = nullptr);
// The node's RectTransform, added if it has none.
RectTransform& EnsureRectTransform(Node& node);

}  // namespace engine
