/*
 * Builds a two-part gate from its level row and applies one half to the crowd, once. Init copies
 * the row and looks up the colours, then UpdateGate lays the parts out in the gate's local space
 * and sets isActive. Two paths can spend the gate, and both check and clear that flag: its own
 * trigger, which compares colours to grow or shrink the crowd, and the half triggers in listGate,
 * which ignore colour and sink the gate. ManualReset empties the colour list Init appends to, so
 * it belongs between two uses.
 */
#include "game/units/QB_GateController.h"

#include "game/audio/SoundManager.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/tween/TweenManager.h"
#include "game/core/CrowdRoster.h"
#include "game/tables/GameTables.h"

namespace game {

namespace {

constexpr float kSinkDepth = -5.0f;
constexpr float kSinkSeconds = 3.0f;
constexpr float kGlassAlpha = 0.5f;

// Without a colour table the name still yields an ID, paired with white, so the comparison in
// OnTriggerEnter has something to work on.
TeamColor ColorOfName(const std::vector<TeamColor>& colors, const std::string& name) {
  if (colors.empty()) return TeamColor{TeamColorIndexByName(name), engine::Vector4(1.0f)};
  return TeamColorByName(colors, name);
}

// Changes x only and keeps the pane's height and depth. The width goes straight into the scale,
// which fits a pane one unit wide at scale 1.
void PlacePane(engine::Node* pane, float x, float width) {
  if (pane == nullptr) return;
  engine::Vector3 position = pane->GetLocalPosition();
  position.x = x;
  pane->SetLocalPosition(position);
  engine::Vector3 scale = pane->GetLocalScale();
  scale.x = width;
  pane->SetLocalScale(scale);
}

void SetActive(engine::Node* node, bool value) {
  if (node != nullptr) node->SetActive(value);
}

// Turns a missing component into a null node, which SetActive and PlacePane accept.
engine::Node* NodeOf(engine::Component* component) { return component != nullptr ? &component->GetNode() : nullptr; }

}  // namespace

std::string QB_GateController::LabelText(ItemType type, int number) {
  return (type == ItemType::Mul ? std::string("\u00D7") : std::string("+")) + std::to_string(number);
}

void QB_GateController::Init(const GateMasterData& gateData) {
  const std::vector<TeamColor>& colors = GameTables::Of(GetWorld()).tables.teamColors;
  teamColor.insert(teamColor.end(), colors.begin(), colors.end());
  // Read from the renderer once and kept for later levels, so writing the block back in UpdateGate
  // keeps its other properties.
  if (!propertyBlockLeft && glassLeftMesh != nullptr) {
    propertyBlockLeft.emplace();
    glassLeftMesh->GetPropertyBlock(*propertyBlockLeft);
  }
  if (!propertyBlockRight && glassRightMesh != nullptr) {
    propertyBlockRight.emplace();
    glassRightMesh->GetPropertyBlock(*propertyBlockRight);
  }
  left = gateData.LeftSize;
  // The right share is derived, so the halves fill the gate: a LeftSize of 0.3 leaves 0.7. A
  // LeftSize of 1 leaves 0, and UpdateGate hides the right label.
  right = 1.0f - gateData.LeftSize;
  typeLeft = gateData.LeftType;
  typeRight = gateData.RightType;
  numberLeft = gateData.LeftNumber;
  numberRight = gateData.RightNumber;
  leftColor = ColorOfName(teamColor, gateData.ColorNameLeft);
  rightColor = ColorOfName(teamColor, gateData.ColorNameRight);
  UpdateGate();
  for (QB_GateComponent* half : listGate) {
    // The callback holds a raw pointer to this gate, so the gate must outlive the triggers that
    // can call it.
    if (half != nullptr) half->RegisterEvent([this](GateType type) { OnPlayerHit(type); });
  }
}

void QB_GateController::UpdateGate() {
  SetActive(NodeOf(textLeft), left > 0.0f);
  SetActive(NodeOf(textRight), right > 0.0f);

  const engine::Vector3 leftPost = colLeft != nullptr ? colLeft->GetLocalPosition() : engine::kZero;
  const engine::Vector3 rightPost = colRight != nullptr ? colRight->GetLocalPosition() : engine::kZero;
  const float width = engine::Distance(leftPost, rightPost);
  // Posts at x -4 and 4 with a left share of 0.25 give width 8 and a divider at -2. The left pane
  // is then centred at -3 with width 2, the right one at 1 with width 6. This relies on the posts
  // lying along local x, left one lower.
  if (colMid != nullptr) colMid->SetLocalPosition(leftPost + engine::Vector3(width * left, 0.0f, 0.0f));

  engine::Node* paneLeft = NodeOf(glassLeft);
  engine::Node* paneRight = NodeOf(glassRight);
  PlacePane(paneLeft, leftPost.x + width * left * 0.5f, width * left);
  PlacePane(paneRight, rightPost.x - width * right * 0.5f, width * right);
  // Labels copy the pane centres, so the panes must be placed first.
  if (textLeft != nullptr && paneLeft != nullptr) textLeft->GetNode().SetLocalPosition(paneLeft->GetLocalPosition());
  if (textRight != nullptr && paneRight != nullptr) {
    textRight->GetNode().SetLocalPosition(paneRight->GetLocalPosition());
  }

  if (glassLeft != nullptr) glassLeft->color = leftColor.Color;
  if (glassRight != nullptr) glassRight->color = rightColor.Color;
  auto tint = [this](engine::MeshRenderer* mesh, std::optional<engine::MaterialPropertyBlock>& block,
                     const TeamColor& color) {
    if (mesh == nullptr || !block) return;
    // Mesh glass gets a fixed alpha, whereas the sprites above take the team colour's own.
    block->SetColor(paramColor, engine::Vector4(color.Color.r, color.Color.g, color.Color.b, kGlassAlpha));
    mesh->SetPropertyBlock(*block);
  };
  tint(glassLeftMesh, propertyBlockLeft, leftColor);
  tint(glassRightMesh, propertyBlockRight, rightColor);

  if (textLeft != nullptr) textLeft->text = LabelText(typeLeft, numberLeft);
  if (textRight != nullptr) textRight->text = LabelText(typeRight, numberRight);
  isActive = true;
}

void QB_GateController::Disable(bool isLeft) {
  if (effect_1 != nullptr) effect_1->Stop();
  if (effect_2 != nullptr) effect_2->Stop();
  SetActive(NodeOf(isLeft ? glassLeft : glassRight), false);
  SetActive(NodeOf(isLeft ? textLeft : textRight), false);
}

void QB_GateController::OnTriggerEnter(engine::Collider& other) {
  // The first "Player" collider spends the gate; the rest of the crowd runs through without
  // effect.
  if (!isActive || !other.GetNode().CompareTag("Player")) return;
  // Left or right of the divider in the gate's own frame, so a gate turned
  // by a fork or laid backwards on a bonus road still splits where it shows.
  const float x = GetNode().InverseTransformPoint(other.GetNode().GetPosition()).x;
  // Compares with the divider UpdateGate placed. With it at -2, a soldier at -2.5 takes the left
  // half; one exactly on it takes the right.
  const float divider = colMid != nullptr ? colMid->GetLocalPosition().x : 0.0f;
  const bool isLeft = x < divider;
  Disable(isLeft);
  const ItemType type = isLeft ? typeLeft : typeRight;
  const int number = isLeft ? numberLeft : numberRight;
  const TeamColor& color = isLeft ? leftColor : rightColor;
  // Disarmed before the roster changes the crowd, so soldiers added inside the trigger cannot set
  // it off again.
  isActive = false;
  CrowdRoster* manager = CrowdRoster::Find(GetWorld());
  if (manager == nullptr) return;
  SoundManager* sound = SoundManager::Instance(GetWorld());
  // IDs decide, not colour values, so two shades sharing an ID count as the same team.
  if (color.ID == manager->CurrentTeamColor().ID) {
    if (sound != nullptr) sound->PlaySoundCrowdUp();
    manager->AddMoreCharacter(type, number);
  } else {
    if (sound != nullptr) sound->PlaySoundCrowdDown();
    manager->RemoveCharacter(type, number);
  }
}

void QB_GateController::OnPlayerHit(GateType gateType) {
  // The flag is shared with the gate's own trigger, so whichever reports first is the one that
  // counts.
  if (!isActive) return;
  const bool isLeft = gateType == GateType::Left;
  Disable(isLeft);
  isActive = false;
  if (CrowdRoster* manager = CrowdRoster::Find(GetWorld())) {
    manager->AddMoreCharacter(isLeft ? typeLeft : typeRight, isLeft ? numberLeft : numberRight);
  }
  engine::Vector3 sunk = GetNode().GetLocalPosition();
  // Only y changes, so the gate sinks on the spot.
  sunk.y = kSinkDepth;
  GetWorld().GetTweens().LocalMove(GetNode(), sunk, kSinkSeconds);
}

void QB_GateController::ManualReset() {
  teamColor.clear();
  // Stays disarmed until the next UpdateGate.
  isActive = false;
}

}  // namespace game
