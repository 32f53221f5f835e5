/*
 * Builds a label of three sibling nodes under one root (rim, plate, digits) and keeps the plate
 * sized to its text. Build creates the nodes, adds the component to the anchor and hands it their
 * pointers. Both SetData overloads end in FitPlate, which works from the text's current length.
 * LateUpdate turns the root, so the anchor keeps its own rotation.
 */
#include "game/ui/QB_NumberCharUI.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

#include <algorithm>
#include <string>

namespace game {

namespace {

constexpr float kFontSize = 0.8f;
constexpr engine::Vector4 kDigitsColor{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Vector4 kDefaultPlateColor{0.2f, 0.45f, 0.95f, 1.0f};
// The rim is the plate's colour darkened, so any team colour keeps an edge
// against a road of a similar shade.
constexpr float kRimShade = 0.45f;
// Draw order among the translucent things: rim, then plate, then digits.
constexpr int kRimOrder = 3;
constexpr int kPlateOrder = 4;
constexpr int kDigitsOrder = 5;

// Alpha is fixed at 1 whatever the plate's alpha is; the default plate gives (0.09, 0.2025,
// 0.4275, 1).
engine::Vector4 RimColor(engine::Vector4 plate) {
  return {plate.r * kRimShade, plate.g * kRimShade, plate.b * kRimShade, 1.0f};
}

}  // namespace

QB_NumberCharUI& QB_NumberCharUI::Build(engine::Node& anchor, engine::Camera* camera) {
  engine::World& world = anchor.GetWorld();
  engine::Node& root = world.CreateNode("UIShowCharRoot", &anchor);
  auto& rim = world.CreateNode("Rim", &root).AddComponent<engine::SpriteRenderer>(engine::Sprite{},
                                                                                  RimColor(kDefaultPlateColor));
  rim.sortingOrder = kRimOrder;
  auto& plate = world.CreateNode("Background", &root).AddComponent<engine::SpriteRenderer>(engine::Sprite{},
                                                                                           kDefaultPlateColor);
  plate.sortingOrder = kPlateOrder;
  auto& digits = world.CreateNode("Number", &root).AddComponent<engine::TextMesh>("0", kFontSize, kDigitsColor);
  digits.sortingOrder = kDigitsOrder;

  auto& label = anchor.AddComponent<QB_NumberCharUI>();
  label.uiShowCharRoot = &root;
  label.txtNumberChar = &digits;
  label.bgNumberChar = &plate;
  label.rimNumberChar = &rim;
  label.faceCamera = camera;
  // Needs the pointers assigned above: without the text or the plate it returns before setting a
  // size.
  label.FitPlate();
  return label;
}

void QB_NumberCharUI::SetData(int number) {
  if (txtNumberChar == nullptr) return;
  txtNumberChar->text = std::to_string(number);
  FitPlate();
}

void QB_NumberCharUI::SetData(std::int32_t colorId, engine::Vector4 color, int number) {
  id = colorId;
  if (bgNumberChar != nullptr) bgNumberChar->color = color;
  if (rimNumberChar != nullptr) rimNumberChar->color = RimColor(color);
  SetData(number);
}

// Switches the root, not the anchor, so the component's own node stays active and SetData still
// updates a hidden label.
void QB_NumberCharUI::EnableUI(bool show) {
  if (uiShowCharRoot != nullptr) uiShowCharRoot->SetActive(show);
}

void QB_NumberCharUI::LateUpdate() {
  if (faceCamera == nullptr || uiShowCharRoot == nullptr) return;
  // Square to the view: the plate faces -z and the digits read from +z.
  uiShowCharRoot->SetRotation(faceCamera->GetNode().GetRotation());
}

void QB_NumberCharUI::FitPlate() {
  if (bgNumberChar == nullptr || txtNumberChar == nullptr) return;
  // Counts characters, so a minus sign takes a digit's width, and empty text is sized as one
  // digit. For "125" the plate is 0.7 + 0.42 * 3 = 1.96 wide and the rim 2.12.
  const auto digits = static_cast<float>(std::max<size_t>(txtNumberChar->text.size(), 1));
  const engine::Vector2 size{kPlateBaseWidth + kPlateDigitWidth * digits, kPlateHeight};
  bgNumberChar->size = size;
  if (rimNumberChar != nullptr) rimNumberChar->size = size + engine::Vector2(2.0f * kRimWidth);
}

}  // namespace game
