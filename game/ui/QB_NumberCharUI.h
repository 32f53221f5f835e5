#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace engine {
class Camera;
class Node;
class SpriteRenderer;
class TextMesh;
}  // namespace engine

namespace game {

// The number floating over a crowd: a 3D text on a background plate in the
// crowd's colour. The component sits on the label's anchor and turns
// `uiShowCharRoot` to face the camera every frame, so the plate and the text
// stay square to the view while the crowd runs and the camera swings.
class QB_NumberCharUI : public engine::Component {
 public:
  // Builds the authored look under `anchor` (plate, darker rim, white digits)
  // and returns the component on it, its references filled.
  static QB_NumberCharUI& Build(engine::Node& anchor, engine::Camera* camera);

  // Text = number; colour and id stay as they are.
  void SetData(int number);
  // Stores the crowd's colour id, shows `number` on a plate of `color`.
  void SetData(std::int32_t id, engine::Vector4 color, int number);
  // Shows or hides the label object.
  void EnableUI(bool show);
  std::int32_t ID() const { return id; }

  // The plate widens with the digits; these are its sizes in world units.
  static constexpr float kPlateHeight = 1.0f;
  static constexpr float kPlateBaseWidth = 0.7f;
  static constexpr float kPlateDigitWidth = 0.42f;
  static constexpr float kRimWidth = 0.08f;

  engine::Node* uiShowCharRoot = nullptr;
  engine::TextMesh* txtNumberChar = nullptr;
  engine::SpriteRenderer* bgNumberChar = nullptr;
  engine::SpriteRenderer* rimNumberChar = nullptr;  // optional darker border behind the plate
  // Borrowed; the label faces it. Without one the label keeps its own turn.
  engine::Camera* faceCamera = nullptr;

 protected:
  void LateUpdate() override;

 private:
  void FitPlate();

  std::int32_t id = 0;
};

}  // namespace game
