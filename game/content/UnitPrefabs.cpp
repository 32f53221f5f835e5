#include "game/content/UnitPrefabs.h"

#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/tables/AuthoredTables.h"
#include "game/content/CharacterRigs.h"
#include "game/content/CombatPrefabs.h"
#include "game/content/GameMaterials.h"
#include "game/content/PrefabParts.h"
#include "game/effects/QB_AnimationHandler.h"
#include "game/effects/QB_MeshAnimationHandler.h"
#include "game/effects/SelfReturnToPool.h"
#include "game/units/QB_CoinItem.h"
#include "game/units/QB_GateController.h"
#include "game/units/QB_GroupMovingController.h"
#include "game/units/QB_GunItem.h"
#include "game/units/QB_SoldierController.h"
#include "game/units/skills/QB_HitBox.h"
#include "game/core/GameLayers.h"

#include <string>
#include <utility>
#include <vector>

namespace game {

namespace {

using engine::Node;
using engine::PrimitiveType;
using engine::Vector3;
using engine::Vector4;
using prefab::AddNode;
using prefab::AddPart;
using prefab::AddUnitRenderGroup;
using prefab::Paint;
using prefab::Translucent;

constexpr float kRoadHalfWidth = 4.0f;
constexpr float kFallenSeconds = 1.2f;

Vector4 TeamColorOf(std::string_view name) {
  const std::vector<TeamColor> colors = MakeTeamColors();
  return TeamColorByName(colors, name).Color;
}

// A dark, soft disc lying just above the road.
Node& AddShadowDisc(Node& root, float diameter) {
  engine::Material& dark = prefab::Shade(root.GetWorld(), "UnitShadow", {0.0f, 0.0f, 0.0f, 0.35f});
  engine::MeshRenderer& disc =
      AddPart(root, "Shadow", PrimitiveType::Cylinder, dark, {0.0f, 0.02f, 0.0f}, {diameter, 0.005f, diameter});
  return disc.GetNode();
}

struct StickFigure {
  Node* model = nullptr;
  std::vector<engine::Renderer*> parts;
  Node* hand = nullptr;
};

// Capsule body, sphere head, two legs and two arms. Armed figures hold their
// arms forward to a hand in front of the chest; unarmed ones let them hang.
StickFigure BuildStickFigure(Node& root, engine::Material& skin, bool armed) {
  StickFigure figure;
  figure.model = &root.GetWorld().CreateNode("Model", &root);
  Node& model = *figure.model;
  figure.parts.push_back(&AddPart(model, "Body", PrimitiveType::Capsule, skin, {0.0f, 0.92f, 0.0f}, {0.34f, 0.3f, 0.3f}));
  figure.parts.push_back(&AddPart(model, "Head", PrimitiveType::Sphere, skin, {0.0f, 1.42f, 0.0f}, Vector3(0.32f)));
  // Legs hang from hip joints, so the running clips swing them whole.
  for (auto [name, x] : {std::pair{"LegL", -0.1f}, std::pair{"LegR", 0.1f}}) {
    Node& hip = AddNode(model, name, {x, 0.64f, 0.0f});
    figure.parts.push_back(
        &AddPart(hip, "Mesh", PrimitiveType::Capsule, skin, {0.0f, -0.32f, 0.0f}, {0.13f, 0.32f, 0.13f}));
  }
  if (armed) {
    // Both hands meet on the gun, held out to the right so it shows from behind.
    figure.parts.push_back(&AddPart(model, "ArmL", PrimitiveType::Capsule, skin, {-0.02f, 1.06f, 0.22f},
                                    {0.1f, 0.22f, 0.1f}, {80.0f, 50.0f, 0.0f}));
    figure.parts.push_back(&AddPart(model, "ArmR", PrimitiveType::Capsule, skin, {0.22f, 1.06f, 0.2f},
                                    {0.1f, 0.22f, 0.1f}, {80.0f, 0.0f, 0.0f}));
    figure.hand = &root.GetWorld().CreateNode("Hand", &model);
    figure.hand->SetLocalPosition({0.24f, 1.1f, 0.4f});
    figure.hand->SetLocalScale(Vector3(1.6f));
  } else {
    figure.parts.push_back(&AddPart(model, "ArmL", PrimitiveType::Capsule, skin, {-0.24f, 0.9f, 0.0f},
                                    {0.1f, 0.22f, 0.1f}, {0.0f, 0.0f, -12.0f}));
    figure.parts.push_back(&AddPart(model, "ArmR", PrimitiveType::Capsule, skin, {0.24f, 0.9f, 0.0f},
                                    {0.1f, 0.22f, 0.1f}, {0.0f, 0.0f, 12.0f}));
  }
  return figure;
}

// A soldier's model: the stick figure baked once per World into an animation
// map that every soldier plays on the GPU (a whole crowd is one draw call,
// whatever each soldier is doing), the hand its gun hangs from, and the
// handler that character logic asks for animations and tints. Without the
// rig the figure is built of parts and stands still.
struct SoldierModel {
  Node* model = nullptr;
  Node* hand = nullptr;
  QB_AnimationHandlerBase* handler = nullptr;
};

SoldierModel BuildSoldierModel(Node& root) {
  engine::World& world = root.GetWorld();
  const BakedCharacter* kind = CharacterRigs::Of(world).Baked("soldier", "soldier", [](Node& bakeRoot) {
    BuildStickFigure(bakeRoot, Paint(bakeRoot.GetWorld(), "Stickman", {1.0f, 1.0f, 1.0f, 1.0f}), true);
  });
  SoldierModel built;
  if (kind == nullptr) {
    StickFigure figure = BuildStickFigure(root, Paint(world, "Stickman", {1.0f, 1.0f, 1.0f, 1.0f}), true);
    built.model = figure.model;
    built.hand = figure.hand;
    built.handler = &AttachCharacterAnimation(root, "soldier", figure.parts);
  } else {
    built.model = &world.CreateNode("Model", &root);
    QB_MeshAnimationHandler& baked = AttachBakedCharacter(root, *built.model, *kind);
    built.handler = &baked;
    // Where the figure's hands meet (see BuildStickFigure).
    built.hand = &AddNode(*built.model, "Hand", {0.24f, 1.1f, 0.4f});
    built.hand->SetLocalScale(Vector3(1.6f));
    baked.SetRecoil(*built.hand);
  }
  built.handler->ChangeColor(TeamColorOf(kCrowdColorName));
  return built;
}

void BuildSoldier(Node& root) {
  engine::World& world = root.GetWorld();
  root.SetTag("Player");
  root.SetLayer(GameLayers::Agent);

  auto& body = root.AddComponent<engine::Rigidbody>();
  body.SetUseGravity(false);
  body.SetConstraints(engine::RigidbodyConstraints::FreezePositionY | engine::RigidbodyConstraints::FreezeRotation);
  auto& collider = root.AddComponent<engine::CapsuleCollider>(0.28f, 1.6f, Vector3(0.0f, 0.8f, 0.0f));
  AddUnitRenderGroup(root);

  // One white material for every soldier; the team colour is per renderer, so the crowd still draws in one batch.
  const SoldierModel figure = BuildSoldierModel(root);

  Node& muzzle = world.CreateNode("Muzzle", figure.model);
  muzzle.SetLocalPosition({0.24f, 1.14f, 1.0f});

  auto& soldier = root.AddComponent<QB_SoldierController>();
  soldier.animatorManager = figure.handler;
  soldier.collider = &collider;
  soldier.rigidBody = &body;
  soldier.shadow = &AddShadowDisc(root, 0.75f);
  soldier.gunShootAnchor = &muzzle;
  // A boss's slams and shells hurt through the soldier's own damage rule.
  QB_SoldierController* self = &soldier;
  root.AddComponent<QB_HitBoxInteractor>().sig_onHitbox.Connect([self](float damage) { self->TakeDamage(damage); });
  for (const GunConfig& gun : MakeGunConfigs().records) {
    Node& model = AttachGunModel(*figure.hand, gun.ID);
    model.SetActive(gun.ID == kStartingGunID);
    soldier.listGunData.push_back({gun.ID, &model});
  }
}

// What is left on the road where a soldier fell: its figure without gun,
// body or brain, playing the soldier rig's "Dead" and going back to its pool.
void BuildFallenSoldier(Node& root) {
  BuildSoldierModel(root);
  AddShadowDisc(root, 0.75f);
  root.AddComponent<SelfReturnToPool>(ObjectType::None, kFallenSeconds);
}

void BuildNeutralSoldier(Node& root) {
  engine::World& world = root.GetWorld();
  root.SetTag("Neutral");
  auto& trigger = root.AddComponent<engine::CapsuleCollider>(0.35f, 1.6f, Vector3(0.0f, 0.8f, 0.0f));
  trigger.SetTrigger(true);
  AddUnitRenderGroup(root);
  StickFigure figure = BuildStickFigure(root, Paint(world, "NeutralStickman", {0.93f, 0.93f, 0.9f, 1.0f}), false);
  // The head a shade darker so a white figure still reads against a pale road.
  TintRenderer(*figure.parts[1], {0.78f, 0.78f, 0.76f, 1.0f});
  AddShadowDisc(root, 0.75f);
}

engine::TextMesh& AddLabel(Node& root, const char* name) {
  Node& node = root.GetWorld().CreateNode(name, &root);
  auto& text = node.AddComponent<engine::TextMesh>("+0", 1.5f, Vector4(1.0f));
  text.sortingOrder = 2;
  return text;
}

// A pane: the node the gate lays out, carrying the coloured band along its
// top; the glass itself is a child so it stretches with the pane.
Node& AddPane(Node& root, const char* name, engine::Material& glass, engine::SpriteRenderer*& band,
              engine::MeshRenderer*& mesh) {
  Node& pane = root.GetWorld().CreateNode(name, &root);
  pane.SetLocalPosition({0.0f, 1.55f, 0.0f});
  band = &pane.AddComponent<engine::SpriteRenderer>();
  band->size = {1.0f, 0.3f};
  band->pivot = {0.5f, -4.7f};  // the band sits just above the glass
  band->sortingOrder = 1;
  mesh = &AddPart(pane, "Glass", PrimitiveType::Box, glass, {0.0f, 0.0f, 0.06f}, {1.0f, 2.8f, 0.06f});
  return pane;
}

engine::ParticleSystem& AddSparkle(Node& root, const char* name, Vector3 position) {
  engine::ParticleSettings settings;
  settings.startLifetime = {0.6f, 1.0f};
  settings.startSpeed = {0.6f, 1.2f};
  settings.startSize = {0.08f, 0.16f};
  settings.startColor = {1.0f, 1.0f, 0.85f, 0.9f};
  settings.emissionRate = 8.0f;
  settings.shape = engine::ParticleShape::Cone;
  settings.radius = 0.15f;
  settings.blend = engine::ParticleBlend::Additive;
  settings.maxParticles = 24;
  Node& node = root.GetWorld().CreateNode(name, &root);
  node.SetLocalPosition(position);
  return node.AddComponent<engine::ParticleSystem>(std::move(settings));
}

// The level places gates with the rotation of their anchor, which faces back
// down the road at the oncoming crowd. The gate itself is turned half round
// under its root so that it faces the crowd: labels read the right way and
// the left half is on the player's left.
void BuildGate(Node& placed) {
  engine::World& world = placed.GetWorld();
  Node& root = world.CreateNode("GateBody", &placed);
  root.SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
  engine::Material& post = Paint(world, "GatePost", {0.93f, 0.94f, 0.96f, 1.0f});
  engine::Material& glass = Translucent(world, "GateGlass", {1.0f, 1.0f, 1.0f, 0.5f});

  auto& gate = root.AddComponent<QB_GateController>();
  gate.colLeft = &AddPart(root, "ColLeft", PrimitiveType::Cylinder, post, {-kRoadHalfWidth, 1.6f, 0.0f},
                          {0.3f, 1.6f, 0.3f})
                      .GetNode();
  gate.colRight = &AddPart(root, "ColRight", PrimitiveType::Cylinder, post, {kRoadHalfWidth, 1.6f, 0.0f},
                           {0.3f, 1.6f, 0.3f})
                       .GetNode();
  gate.colMid =
      &AddPart(root, "ColMid", PrimitiveType::Box, post, {0.0f, 1.6f, 0.0f}, {0.14f, 3.2f, 0.14f}).GetNode();
  for (Node* column : {gate.colLeft, gate.colRight}) {
    AddPart(*column, "Cap", PrimitiveType::Sphere, post, {0.0f, 1.05f, 0.0f}, {1.5f, 0.19f, 1.5f});
  }
  AddPane(root, "GlassLeft", glass, gate.glassLeft, gate.glassLeftMesh);
  AddPane(root, "GlassRight", glass, gate.glassRight, gate.glassRightMesh);
  gate.textLeft = &AddLabel(root, "TextLeft");
  gate.textRight = &AddLabel(root, "TextRight");
  gate.effect_1 = &AddSparkle(root, "Effect1", {-kRoadHalfWidth, 3.4f, 0.0f});
  gate.effect_2 = &AddSparkle(root, "Effect2", {kRoadHalfWidth, 3.4f, 0.0f});

  // One trigger across the whole road; the gate splits it by the divider.
  auto& trigger = root.AddComponent<engine::BoxCollider>(Vector3(2.0f * kRoadHalfWidth, 3.0f, 0.6f),
                                                         Vector3(0.0f, 1.5f, 0.0f));
  trigger.SetTrigger(true);

  // Shown as an even blue/red pair until a level row sets it up.
  GateMasterData preview;
  preview.LeftSize = 0.5f;
  preview.LeftType = ItemType::Add;
  preview.LeftNumber = 10;
  preview.ColorNameLeft = "Blue";
  preview.RightType = ItemType::Mul;
  preview.RightNumber = 2;
  preview.ColorNameRight = "Red";
  gate.left = preview.LeftSize;
  gate.right = 1.0f - preview.LeftSize;
  gate.typeLeft = preview.LeftType;
  gate.typeRight = preview.RightType;
  gate.numberLeft = preview.LeftNumber;
  gate.numberRight = preview.RightNumber;
  const std::vector<TeamColor> colors = MakeTeamColors();
  gate.leftColor = TeamColorByName(colors, preview.ColorNameLeft);
  gate.rightColor = TeamColorByName(colors, preview.ColorNameRight);
  for (auto* mesh : {gate.glassLeftMesh, gate.glassRightMesh}) TintRenderer(*mesh, {1.0f, 1.0f, 1.0f, 0.5f});
  gate.propertyBlockLeft.emplace(gate.glassLeftMesh->PropertyBlock());
  gate.propertyBlockRight.emplace(gate.glassRightMesh->PropertyBlock());
  gate.UpdateGate();
  // Armed only by Init with a real row.
  gate.isActive = false;
}

void BuildGunItem(Node& root, const std::string& gunId) {
  engine::World& world = root.GetWorld();
  auto& trigger = root.AddComponent<engine::SphereCollider>(0.9f, Vector3(0.0f, 0.9f, 0.0f));
  trigger.SetTrigger(true);

  engine::Material& glow = Paint(world, "GunItemGlow", {0.35f, 0.95f, 1.0f, 1.0f});
  glow.lit = false;
  engine::Material& plinth = Paint(world, "GunItemBase", {0.2f, 0.24f, 0.3f, 1.0f});
  AddPart(root, "Base", PrimitiveType::Cylinder, plinth, {0.0f, 0.06f, 0.0f}, {1.2f, 0.06f, 1.2f});
  AddPart(root, "Ring", PrimitiveType::Cylinder, glow, {0.0f, 0.13f, 0.0f}, {1.0f, 0.02f, 1.0f});
  engine::Material& halo = Translucent(world, "GunItemHalo", {0.35f, 0.95f, 1.0f, 0.25f}, false);
  AddPart(root, "Halo", PrimitiveType::Cylinder, halo, {0.0f, 0.7f, 0.0f}, {0.9f, 0.55f, 0.9f});

  Node& spin = world.CreateNode("Spin", &root);
  spin.SetLocalPosition({0.0f, 0.95f, 0.0f});
  Node& model = AttachGunModel(spin, gunId);
  model.SetLocalScale(Vector3(3.0f));
  model.SetLocalEulerAngles({0.0f, 90.0f, 0.0f});  // side on, so the shape shows

  auto& item = root.AddComponent<QB_GunItem>();
  item.id = gunId;
  item.root = &spin;
  item.rotateSpeed = 120.0f;
}

void BuildCoin(Node& root) {
  engine::World& world = root.GetWorld();
  engine::Material& gold = Paint(world, "CoinGold", {1.0f, 0.78f, 0.15f, 1.0f});
  gold.SetFloat(engine::ShaderProperty::Metallic, 0.8f);
  engine::Material& rim = Paint(world, "CoinRim", {0.86f, 0.58f, 0.08f, 1.0f});
  // Standing on edge toward the camera, so it reads as a coin in flight.
  AddPart(root, "Disc", PrimitiveType::Cylinder, gold, {0.0f, 0.5f, 0.0f}, {0.6f, 0.05f, 0.6f}, {90.0f, 0.0f, 0.0f});
  AddPart(root, "Face", PrimitiveType::Cylinder, rim, {0.0f, 0.5f, -0.03f}, {0.36f, 0.03f, 0.36f},
          {90.0f, 0.0f, 0.0f});
  root.AddComponent<QB_CoinItem>();
}

}  // namespace

void RegisterUnitPrefabs(engine::World& world) {
  engine::PrefabRegistry& prefabs = world.GetPrefabs();
  prefabs.Register(engine::Prefab(std::string(kSoldierPrefab), BuildSoldier));
  prefabs.Register(engine::Prefab(std::string(kNeutralSoldierPrefab), BuildNeutralSoldier));
  prefabs.Register(engine::Prefab(std::string(kFallenSoldierPrefab), BuildFallenSoldier));
  prefabs.Register(engine::Prefab(std::string(kGatePrefab), BuildGate));
  prefabs.Register(engine::Prefab(std::string(kCoinItemPrefab), BuildCoin));
  for (const GunConfig& gun : MakeGunConfigs().records) {
    const std::string id = gun.ID;
    prefabs.Register(engine::Prefab(gun.gunItemPrefab, [id](Node& root) { BuildGunItem(root, id); }));
  }
}

QB_GroupMovingController& BuildGroupMover(engine::World& world, engine::Node* parent) {
  Node& runner = world.CreateNode("GroupMoving", parent);
  // A kinematic trigger: it crosses anchors and curve markers without pushing the crowd it carries.
  auto& body = runner.AddComponent<engine::Rigidbody>();
  body.SetKinematic(true);
  body.SetUseGravity(false);
  auto& trigger = runner.AddComponent<engine::SphereCollider>(0.5f, Vector3(0.0f, 0.5f, 0.0f));
  trigger.SetTrigger(true);

  // Turned half round so that the anchor's local -x, where a rightward drag
  // pushes it, is the runner's right: the crowd follows the finger on screen.
  Node& lane = world.CreateNode("Lane", &runner);
  lane.SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
  Node& anchor = world.CreateNode("CenterOfFormation", &lane);
  Node& coins = world.CreateNode("CoinPos", &runner);
  coins.SetLocalPosition({0.0f, 3.0f, 1.5f});

  auto& mover = runner.AddComponent<QB_GroupMovingController>();
  mover.groupCharacter = &anchor;
  mover.coinPos = &coins;
  mover.limitLeft = -(kRoadHalfWidth - 0.8f);
  mover.limitRight = kRoadHalfWidth - 0.8f;
  return mover;
}

engine::Node& CrowdHolderOf(QB_GroupMovingController& runner) {
  Node& node = runner.GetNode();
  if (Node* holder = node.Find("StickmanGroup")) return *holder;
  return node.GetWorld().CreateNode("StickmanGroup", &node);
}

}  // namespace game
