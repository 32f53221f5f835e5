/*
 * Resolves anchors, pivot, rotation and scale into frames: a rectangle in local space plus the
 * matrix taking it to screen pixels. FrameOfNode climbs to the nearest canvas or the root, and
 * ComputeFrame then applies each RectTransform on the way back down. Setters work the other way,
 * turning a wanted size or screen position into sizeDelta and anchoredPosition. Frames are
 * computed anew on each call, so changes to a parent show up in the next one.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"

#include <cmath>

namespace engine {

namespace {

// Below this a rectangle has no inside worth hitting.
constexpr float kDegenerateDeterminant = 1e-8f;

glm::mat3 Translation(glm::vec2 offset) {
  glm::mat3 m(1.0f);
  m[2] = glm::vec3(offset, 1.0f);
  return m;
}

}  // namespace

bool UiFrame::IsInvertible() const {
  const float determinant = localToScreen[0][0] * localToScreen[1][1] - localToScreen[1][0] * localToScreen[0][1];
  // A NaN determinant fails the comparison, and an infinite one the isfinite test.
  return std::abs(determinant) > kDegenerateDeterminant && std::isfinite(determinant);
}

// Uses only the rotation and scale part, so it suits movements as well as positions already made
// relative to the frame's origin.
glm::vec2 UiFrame::VectorToLocal(glm::vec2 screenVector) const {
  const glm::mat2 linear{glm::vec2(localToScreen[0]), glm::vec2(localToScreen[1])};
  if (!IsInvertible()) return glm::vec2(0.0f);
  return glm::inverse(linear) * screenVector;
}

glm::vec2 UiFrame::ToLocal(glm::vec2 screen) const {
  return VectorToLocal(screen - glm::vec2(localToScreen[2]));
}

bool UiFrame::ContainsScreenPoint(glm::vec2 screen) const {
  // The invertibility test has to come first: for a collapsed frame ToLocal returns zero, which
  // may well lie inside the rectangle.
  return IsInvertible() && rect.Contains(ToLocal(screen));
}

std::array<glm::vec2, 4> UiFrame::ScreenCorners() const {
  return {ToScreen(rect.min), ToScreen({rect.max.x, rect.min.y}), ToScreen(rect.max),
          ToScreen({rect.min.x, rect.max.y})};
}

// Takes the extremes of all four corners, since under rotation any of them can be the outermost.
Rect UiFrame::ScreenBounds() const {
  const auto corners = ScreenCorners();
  Rect out{corners[0], corners[0]};
  for (const glm::vec2& corner : corners) {
    out.min = glm::min(out.min, corner);
    out.max = glm::max(out.max, corner);
  }
  return out;
}

glm::vec2 UiFrame::ScreenScale() const {
  // Column lengths ignore rotation, and mirroring too, as a length has no sign.
  return {glm::length(glm::vec2(localToScreen[0])), glm::length(glm::vec2(localToScreen[1]))};
}

void RectTransform::SetOffsets(glm::vec2 offsetMin, glm::vec2 offsetMax) {
  sizeDelta = offsetMax - offsetMin;
  // Places the pivot within the offset box. Margins of 10 on both sides give a sizeDelta of -20
  // and, with pivot 0.5, a position of 10 - 10 = 0.
  anchoredPosition = offsetMin + sizeDelta * pivot;
}

void RectTransform::Stretch(glm::vec2 marginMin, glm::vec2 marginMax) {
  anchorMin = glm::vec2(0.0f);
  anchorMax = glm::vec2(1.0f);
  SetOffsets(marginMin, -marginMax);
}

void RectTransform::SetSize(glm::vec2 size) {
  const glm::vec2 parentSize = ParentFrame(UiScreenSize(GetWorld())).rect.Size();
  // Solves the size formula of ComputeFrame for sizeDelta: 300 wide in an 800 wide parent with
  // anchors 0 and 1 stores -500. With stretched anchors the size still follows later changes of
  // the parent.
  sizeDelta = size - (anchorMax - anchorMin) * parentSize;
}

UiFrame RectTransform::GetFrame() const { return GetFrame(UiScreenSize(GetWorld())); }

UiFrame RectTransform::GetFrame(glm::vec2 screenSize) const { return FrameOfNode(GetNode(), screenSize); }

glm::mat3 RectTransform::LocalMatrix(const Rect& parentRect) const {
  // The pivot also picks the reference point between the anchors, so with anchors 0 and 1 and
  // pivot 0.5 positions count from the parent's middle. SetScreenPosition repeats this expression
  // and must stay in step with it.
  const glm::vec2 anchorPoint = parentRect.min + parentRect.Size() * glm::mix(anchorMin, anchorMax, pivot);
  const glm::vec2 pivotPosition = anchorPoint + anchoredPosition;
  const float radians = rotation * kDeg2Rad;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  glm::mat3 m(1.0f);
  // Scale applies before rotation, both around the pivot, which is the local origin.
  m[0] = glm::vec3(c * localScale.x, s * localScale.x, 0.0f);
  m[1] = glm::vec3(-s * localScale.y, c * localScale.y, 0.0f);
  m[2] = glm::vec3(pivotPosition, 1.0f);
  return m;
}

UiFrame RectTransform::ComputeFrame(const UiFrame& parent) const {
  const glm::vec2 size = (anchorMax - anchorMin) * parent.rect.Size() + sizeDelta;
  UiFrame frame;
  frame.localToScreen = parent.localToScreen * LocalMatrix(parent.rect);
  // Puts the pivot at local (0, 0): a width of 100 with pivot 0.25 spans -25 to 75.
  frame.rect = Rect::FromMinSize(-pivot * size, size);
  return frame;
}

UiFrame RectTransform::ParentFrame(glm::vec2 screenSize) const {
  const Node* parent = GetNode().GetParent();
  return parent != nullptr ? FrameOfNode(*parent, screenSize) : ScreenFrame(screenSize);
}

glm::vec2 RectTransform::GetScreenPosition() const { return GetFrame().ToScreen(glm::vec2(0.0f)); }

void RectTransform::SetScreenPosition(glm::vec2 pixel) {
  if (GetNode().GetComponent<Canvas>() != nullptr) return;  // a canvas always covers the screen
  const UiFrame parent = ParentFrame(UiScreenSize(GetWorld()));
  if (!parent.IsInvertible()) return;
  const glm::vec2 anchorPoint = parent.rect.min + parent.rect.Size() * glm::mix(anchorMin, anchorMax, pivot);
  // Inverts LocalMatrix's translation, so the pivot lands on the pixel whatever this node's own
  // rotation and scale.
  anchoredPosition = parent.ToLocal(pixel) - anchorPoint;
}

RectTransform* RectTransform::GetParentRect() const {
  if (GetNode().GetComponent<Canvas>() != nullptr) return nullptr;
  for (const Node* node = GetNode().GetParent(); node != nullptr; node = node->GetParent()) {
    // Checked before the canvas, so a canvas node's own RectTransform can be returned. Nodes
    // without one are skipped, just as they pass their parent's frame through in FrameOfNode.
    if (auto* rect = node->GetComponent<RectTransform>()) return rect;
    if (node->GetComponent<Canvas>() != nullptr) return nullptr;
  }
  return nullptr;
}

Canvas* RectTransform::GetCanvas() const {
  for (const Node* node = &GetNode(); node != nullptr; node = node->GetParent()) {
    if (auto* canvas = node->GetComponent<Canvas>()) return canvas;
  }
  return nullptr;
}

glm::vec2 UiScreenSize(World& world) {
  const Input& input = world.GetInput();
  // At least one pixel each way, so the screen rectangle never has zero size.
  return {static_cast<float>(std::max(1, input.ScreenWidth())), static_cast<float>(std::max(1, input.ScreenHeight()))};
}

UiFrame ScreenFrame(glm::vec2 screenSize) {
  UiFrame frame;
  // The origin is the screen's centre: at 800x600, local (-400, -300) is pixel (0, 0).
  frame.localToScreen = Translation(screenSize * 0.5f);
  frame.rect = Rect{-screenSize * 0.5f, screenSize * 0.5f};
  return frame;
}

UiFrame FrameOfNode(const Node& node, glm::vec2 screenSize) {
  // A canvas ends the climb, so transforms above it have no effect on its frame.
  if (const auto* canvas = node.GetComponent<Canvas>()) return canvas->ComputeFrame(screenSize);
  const Node* parent = node.GetParent();
  const UiFrame parentFrame = parent != nullptr ? FrameOfNode(*parent, screenSize) : ScreenFrame(screenSize);
  if (const auto* rect = node.GetComponent<RectTransform>()) return rect->ComputeFrame(parentFrame);
  return parentFrame;
}

Node& CreateUiNode(World& world, std::string name, Node* parent) {
  Node& node = world.CreateNode(std::move(name), parent);
  EnsureRectTransform(node);
  return node;
}

RectTransform& EnsureRectTransform(Node& node) {
  if (auto* rect = node.GetComponent<RectTransform>()) return *rect;
  return node.AddComponent<RectTransform>();
}

}  // namespace engine
