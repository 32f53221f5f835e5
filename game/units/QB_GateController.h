#pragma once

#include "engine/core/Component.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/ShaderProperty.h"
#include "game/tables/MapMasterData.h"
#include "game/tables/TeamColor.h"
#include "game/units/QB_GateComponent.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class Collider;
class MeshRenderer;
class Node;
class ParticleSystem;
class SpriteRenderer;
class TextMesh;
}  // namespace engine

namespace game {

// A gate across the road, split into a left and a right half, each +N or xN
// in a team colour. The first time the crowd runs in, the entered half is
// applied (grow on the crowd's colour, shrink on another through the gate's
// own trigger; always grow through a per-half trigger) and the gate goes dead.
class QB_GateController : public engine::Component {
 public:
  // ---- set on the gate's object ----
  engine::Node* colLeft = nullptr;
  engine::Node* colMid = nullptr;
  engine::Node* colRight = nullptr;
  engine::SpriteRenderer* glassLeft = nullptr;
  engine::SpriteRenderer* glassRight = nullptr;
  engine::MeshRenderer* glassLeftMesh = nullptr;
  engine::MeshRenderer* glassRightMesh = nullptr;
  engine::TextMesh* textLeft = nullptr;
  engine::TextMesh* textRight = nullptr;
  engine::ParticleSystem* effect_1 = nullptr;
  engine::ParticleSystem* effect_2 = nullptr;
  std::vector<QB_GateComponent*> listGate;

  // ---- state ----
  ItemType typeLeft = ItemType::Add;
  ItemType typeRight = ItemType::Add;
  int numberLeft = 0;
  int numberRight = 0;
  float left = 0.0f;
  float right = 0.0f;
  TeamColor leftColor;
  TeamColor rightColor;
  bool isActive = false;
  const engine::PropertyId paramColor = engine::ShaderProperty::BaseColor;
  std::vector<TeamColor> teamColor;
  std::optional<engine::MaterialPropertyBlock> propertyBlockLeft;
  std::optional<engine::MaterialPropertyBlock> propertyBlockRight;

  // Sets the gate up for a level from its row.
  void Init(const GateMasterData& gateData);
  // Lays out panes, posts, labels and colours, and arms the gate.
  void UpdateGate();
  // A per-half trigger reported this half.
  void OnPlayerHit(GateType gateType);
  // Stops the idle effects and hides the entered half.
  void Disable(bool isLeft);
  void ManualReset();

  // "+10" or "×2" (U+00D7).
  static std::string LabelText(ItemType type, int number);

  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
