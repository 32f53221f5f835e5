/*
 * Builds the combat objects from primitive shapes: gun models for a hand, bullets and the enemy
 * soldier. RegisterCombatPrefabs files them as named templates, and CreateCombatPools later looks
 * those names up, so registration has to come first. The bullet and gun config records decide
 * which templates and pools exist. An enemy is drawn from a baked rig when one can be made and
 * from separate animated parts otherwise, and both ways fill the same EnemyFigure. Materials are
 * fetched by name, so a name used in several builders has to be given the same colour in each.
 */
#include "game/content/CombatPrefabs.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/PoolManager.h"
#include "engine/render/MeshRenderer.h"
#include "game/tables/AuthoredTables.h"
#include "game/content/CharacterRigs.h"
#include "game/content/GameMaterials.h"
#include "game/content/PrefabParts.h"
#include "game/core/QB_GameConstants.h"
#include "game/effects/QB_AnimationHandler.h"
#include "game/effects/QB_MeshAnimationHandler.h"
#include "game/tables/ConfigManagerBase.h"
#include "game/tables/VanguardParamsGunsCollection.h"
#include "game/units/BulletKinds.h"
#include "game/units/GunFactory.h"
#include "game/units/QB_EnemyController.h"
#include "game/core/GameLayers.h"

#include <optional>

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

// ---------------------------------------------------------------- gun models

std::optional<Gun> KindOfGunId(engine::World& world, std::string_view gunId) {
  // The id may itself be a gun name; if not, the authored list is tried and then the world's
  // loaded collection. The first source that gives a kind wins.
  if (auto kind = GunFactory::ParseGun(gunId)) return kind;
  // The authored weapon list names each id's kind, and needs no scene lookup.
  static const GunConfigCollection kAuthored = MakeGunConfigs();
  // An id found here whose display name does not parse still falls through to the loaded
  // collection.
  if (const GunConfig* config = kAuthored.GetConfigByID(gunId)) {
    if (auto kind = GunFactory::ParseGun(config->displayName)) return kind;
  }
  // A world may have no config manager or no gun collection; the id then stays unknown and the
  // caller picks a fallback.
  if (auto* tables = DUroreduvi::Config::ConfigManagerBase::Instance(world)) {
    if (const auto* guns = tables->GetConfig<VanguardParamsGunsCollection>()) {
      if (const VanguardParamsGunsData* row = guns->GetGunByID(gunId)) return GunFactory::ParseGun(row->Type);
    }
  }
  return std::nullopt;
}

// Guns are modelled pointing along +Z with the hand near the origin, so the front parts have the
// larger z values. The other gun builders keep to this, which lets AttachGunModel put any of them
// below the same hand.
void BuildPistol(Node& gun, engine::World& world) {
  auto& metal = Paint(world, "GunMetal", {0.16f, 0.17f, 0.2f, 1.0f});
  AddPart(gun, "Slide", PrimitiveType::Box, metal, {0.0f, 0.03f, 0.08f}, {0.07f, 0.08f, 0.26f});
  AddPart(gun, "Grip", PrimitiveType::Box, metal, {0.0f, -0.06f, -0.02f}, {0.06f, 0.14f, 0.07f}, {-15.0f, 0.0f, 0.0f});
  // Cylinders stand along Y, so 90 degrees about X lays the muzzle along Z. The barrels and the
  // RPG tube use the same turn.
  AddPart(gun, "Muzzle", PrimitiveType::Cylinder, metal, {0.0f, 0.04f, 0.22f}, {0.04f, 0.03f, 0.04f},
          {90.0f, 0.0f, 0.0f});
}

void BuildRifle(Node& gun, engine::World& world) {
  auto& metal = Paint(world, "GunMetal", {0.16f, 0.17f, 0.2f, 1.0f});
  auto& wood = Paint(world, "GunWood", {0.45f, 0.27f, 0.12f, 1.0f});
  AddPart(gun, "Body", PrimitiveType::Box, metal, {0.0f, 0.0f, 0.1f}, {0.07f, 0.09f, 0.34f});
  AddPart(gun, "Barrel", PrimitiveType::Cylinder, metal, {0.0f, 0.01f, 0.37f}, {0.035f, 0.11f, 0.035f},
          {90.0f, 0.0f, 0.0f});
  AddPart(gun, "Stock", PrimitiveType::Box, wood, {0.0f, -0.03f, -0.14f}, {0.06f, 0.1f, 0.16f});
  AddPart(gun, "Magazine", PrimitiveType::Box, metal, {0.0f, -0.09f, 0.12f}, {0.05f, 0.11f, 0.06f},
          {15.0f, 0.0f, 0.0f});
}

void BuildShotgun(Node& gun, engine::World& world) {
  auto& metal = Paint(world, "GunMetal", {0.16f, 0.17f, 0.2f, 1.0f});
  auto& wood = Paint(world, "GunWood", {0.45f, 0.27f, 0.12f, 1.0f});
  // Two barrels side by side, their centres 0.05 apart about the middle line.
  for (float x : {-0.025f, 0.025f}) {
    AddPart(gun, "Barrel", PrimitiveType::Cylinder, metal, {x, 0.02f, 0.2f}, {0.045f, 0.2f, 0.045f},
            {90.0f, 0.0f, 0.0f});
  }
  AddPart(gun, "Pump", PrimitiveType::Box, wood, {0.0f, -0.025f, 0.22f}, {0.08f, 0.05f, 0.12f});
  AddPart(gun, "Stock", PrimitiveType::Box, wood, {0.0f, -0.03f, -0.1f}, {0.07f, 0.1f, 0.2f}, {-8.0f, 0.0f, 0.0f});
}

void BuildRPG(Node& gun, engine::World& world) {
  auto& olive = Paint(world, "GunOlive", {0.3f, 0.4f, 0.18f, 1.0f});
  auto& warhead = Paint(world, "GunWarhead", {0.75f, 0.2f, 0.12f, 1.0f});
  auto& metal = Paint(world, "GunMetal", {0.16f, 0.17f, 0.2f, 1.0f});
  AddPart(gun, "Tube", PrimitiveType::Cylinder, olive, {0.0f, 0.06f, 0.05f}, {0.09f, 0.25f, 0.09f},
          {90.0f, 0.0f, 0.0f});
  // The turn of 90 degrees about X takes the cone's tip from +Y to +Z, so it points the way the
  // rocket flies.
  AddPart(gun, "Warhead", PrimitiveType::Cone, warhead, {0.0f, 0.06f, 0.36f}, {0.12f, 0.14f, 0.12f},
          {90.0f, 0.0f, 0.0f});
  AddPart(gun, "Grip", PrimitiveType::Box, metal, {0.0f, -0.04f, 0.05f}, {0.04f, 0.1f, 0.05f});
}

void BuildCrossbow(Node& gun, engine::World& world) {
  auto& wood = Paint(world, "GunWood", {0.45f, 0.27f, 0.12f, 1.0f});
  auto& metal = Paint(world, "GunMetal", {0.16f, 0.17f, 0.2f, 1.0f});
  auto& bolt = Paint(world, "GunBolt", {0.85f, 0.8f, 0.65f, 1.0f});
  AddPart(gun, "Stock", PrimitiveType::Box, wood, {0.0f, 0.0f, 0.06f}, {0.06f, 0.06f, 0.36f});
  // The bow: two limbs swept back from the front of the stock.
  AddPart(gun, "LimbLeft", PrimitiveType::Box, metal, {-0.12f, 0.02f, 0.2f}, {0.24f, 0.025f, 0.03f},
          {0.0f, -20.0f, 0.0f});
  AddPart(gun, "LimbRight", PrimitiveType::Box, metal, {0.12f, 0.02f, 0.2f}, {0.24f, 0.025f, 0.03f},
          {0.0f, 20.0f, 0.0f});
  AddPart(gun, "Bolt", PrimitiveType::Box, bolt, {0.0f, 0.045f, 0.12f}, {0.015f, 0.015f, 0.3f});
}

// Shared by the held shuriken (size 0.22) and the thrown one (0.32). Length and width follow size
// while the thickness stays fixed: at 0.32 a bar is scaled to 0.32 by about 0.07 and the hub to
// 0.096. The bars are added before the hub, and BuildBullet relies on the first child having a
// renderer.
void BuildStar(Node& parent, engine::World& world, float size) {
  auto& steel = Paint(world, "GunSteel", {0.78f, 0.8f, 0.86f, 1.0f});
  // Each bar runs through the centre and makes two points, so four bars at 45 degree steps give
  // eight. A bar at 180 would only cover the first.
  for (float yaw : {0.0f, 45.0f, 90.0f, 135.0f}) {
    AddPart(parent, "Point", PrimitiveType::Box, steel, {0.0f, 0.0f, 0.0f}, {size, 0.015f, size * 0.22f},
            {0.0f, yaw, 0.0f});
  }
  AddPart(parent, "Hub", PrimitiveType::Cylinder, Paint(world, "GunMetal", {0.16f, 0.17f, 0.2f, 1.0f}),
          {0.0f, 0.0f, 0.0f}, {size * 0.3f, 0.012f, size * 0.3f});
}

void BuildShuriken(Node& gun, engine::World& world) {
  // A node of its own takes the offset and the tilt, so the whole star moves as one and BuildStar
  // can work around the origin.
  Node& star = world.CreateNode("Star", &gun);
  star.SetLocalPosition({0.0f, 0.04f, 0.1f});
  star.SetLocalEulerAngles({-20.0f, 0.0f, 0.0f});
  BuildStar(star, world, 0.22f);
}

void BuildGrenade(Node& gun, engine::World& world) {
  auto& green = Paint(world, "GunGrenade", {0.22f, 0.36f, 0.16f, 1.0f});
  auto& metal = Paint(world, "GunMetal", {0.16f, 0.17f, 0.2f, 1.0f});
  AddPart(gun, "Shell", PrimitiveType::Sphere, green, {0.0f, 0.02f, 0.08f}, {0.14f, 0.16f, 0.14f});
  AddPart(gun, "Fuse", PrimitiveType::Cylinder, metal, {0.0f, 0.11f, 0.08f}, {0.05f, 0.025f, 0.05f});
  AddPart(gun, "Lever", PrimitiveType::Box, metal, {0.035f, 0.08f, 0.08f}, {0.02f, 0.1f, 0.03f},
          {0.0f, 0.0f, -15.0f});
}

void BuildAxe(Node& parent, engine::World& world, float size) {
  auto& wood = Paint(world, "GunWood", {0.45f, 0.27f, 0.12f, 1.0f});
  auto& steel = Paint(world, "GunSteel", {0.78f, 0.8f, 0.86f, 1.0f});
  AddPart(parent, "Handle", PrimitiveType::Box, wood, {0.0f, 0.0f, 0.0f}, {0.035f * size, 0.035f * size, 0.34f * size});
  AddPart(parent, "Blade", PrimitiveType::Box, steel, {0.0f, 0.06f * size, 0.14f * size},
          {0.02f * size, 0.14f * size, 0.1f * size});
}

void BuildHatchet(Node& gun, engine::World& world) {
  Node& axe = world.CreateNode("Axe", &gun);
  axe.SetLocalPosition({0.0f, 0.02f, 0.08f});
  BuildAxe(axe, world, 1.0f);
}

// ---------------------------------------------------------------- enemy soldier

// Built like the player's soldiers, so the two sides read as the same kind of figure.
constexpr float kEnemyHipHeight = 0.64f;
// Height of the arm joints. An arm 0.46 long hangs from here down to 0.66 above the ground.
constexpr float kEnemyShoulderHeight = 1.12f;
// Used both for the EnemyDark material and as the tint of the baked helmet, so the two ways of
// drawing an enemy match.
constexpr Vector4 kEnemyDark{0.18f, 0.05f, 0.05f, 1.0f};

// The joint sits at the top end of the limb and the mesh hangs below it, so turning the joint
// swings the limb from the hip or shoulder. For a length of 0.64 the mesh centre is at -0.32 and
// the y scale is 0.32, which makes a 2-unit capsule reach from 0 down to -0.64. The renderer is
// added to tinted; the joint is returned.
Node& AddLimb(Node& parent, const char* name, engine::Material& material, Vector3 pivot, float length,
              float thickness, std::vector<engine::Renderer*>& tinted) {
  Node& joint = parent.GetWorld().CreateNode(name, &parent);
  joint.SetLocalPosition(pivot);
  // A capsule 2 units tall scaled to `length`, hanging from the joint.
  tinted.push_back(&AddPart(joint, "Mesh", PrimitiveType::Capsule, material, {0.0f, -0.5f * length, 0.0f},
                            {thickness, 0.5f * length, thickness}));
  return joint;
}

// Asks for the baked look, which falls back to separate parts by itself. The figure is built
// before the controller is added, since the controller's fields are filled with pointers to its
// parts.
void BuildEnemySoldier(Node& root) {
  const EnemyFigure figure = BuildEnemyFigure(root, true);
  auto& enemy = root.AddComponent<QB_EnemyController>();
  WireEnemyFigure(enemy, figure);
}

// ---------------------------------------------------------------- bullets

enum class BulletLook { Pistol, Rifle, Shotgun, RPG, Crossbow, Shuriken, Grenade, Hatchet, Trap };

// No collider and no body: the bullet pass sweeps each step as a sphere of
// `radius` against what the "Bullet" layer meets, so moving a bullet costs the
// physics nothing.
template <class Kind>
Kind& AddBulletBody(Node& root, float radius) {
  root.SetTag("Bullet");
  root.SetLayer(GameLayers::Bullet);
  auto& bullet = root.AddComponent<Kind>();
  // Radius of the swept sphere: 0.35 for the rocket and 0.3 for the other looks. It is set apart
  // from the drawn shape, so resizing a tracer does not change what it hits.
  bullet.hitRadius = radius;
  return bullet;
}

// Each case picks the controller class that flies the bullet, builds the shape pointing along +Z
// and hands one renderer to the controller's bullet field. Parts beyond that one are plain
// children that move with the root.
void BuildBullet(Node& root, BulletLook look) {
  engine::World& world = root.GetWorld();
  auto& brass = prefab::Glow(world, "BulletTracer", {1.0f, 0.86f, 0.3f, 1.0f});
  switch (look) {
    case BulletLook::Pistol: {
      auto& bullet = AddBulletBody<BulletNormalController>(root, 0.3f);
      // A capsule is 2 units tall, so a y scale of 0.2 turned onto Z gives a streak 0.4 long. The
      // rifle's 0.32 below gives 0.64.
      bullet.bullet = &AddPart(root, "Tracer", PrimitiveType::Capsule, brass, {0.0f, 0.0f, 0.0f},
                               {0.12f, 0.2f, 0.12f}, {90.0f, 0.0f, 0.0f});
      break;
    }
    case BulletLook::Rifle: {
      auto& bullet = AddBulletBody<BulletNormalController>(root, 0.3f);
      bullet.bullet = &AddPart(root, "Tracer", PrimitiveType::Capsule, brass, {0.0f, 0.0f, 0.0f},
                               {0.1f, 0.32f, 0.1f}, {90.0f, 0.0f, 0.0f});
      break;
    }
    case BulletLook::Shotgun: {
      auto& pellet = prefab::Glow(world, "BulletPellet", {1.0f, 0.6f, 0.2f, 1.0f});
      auto& bullet = AddBulletBody<BulletNormalController>(root, 0.3f);
      bullet.bullet = &AddPart(root, "Pellet", PrimitiveType::Sphere, pellet, {0.0f, 0.0f, 0.0f}, Vector3(0.16f));
      break;
    }
    case BulletLook::RPG: {
      auto& bullet = AddBulletBody<BulletAOEController>(root, 0.35f);
      auto& olive = Paint(world, "GunOlive", {0.3f, 0.4f, 0.18f, 1.0f});
      auto& warhead = Paint(world, "GunWarhead", {0.75f, 0.2f, 0.12f, 1.0f});
      auto& flame = prefab::Glow(world, "BulletFlame", {1.0f, 0.55f, 0.1f, 0.85f});
      // Only the rocket's tube is handed to the controller; the nose and flame are separate
      // renderers it is not told about here.
      bullet.bullet = &AddPart(root, "Rocket", PrimitiveType::Cylinder, olive, {0.0f, 0.0f, 0.0f},
                               {0.1f, 0.16f, 0.1f}, {90.0f, 0.0f, 0.0f});
      AddPart(root, "Nose", PrimitiveType::Cone, warhead, {0.0f, 0.0f, 0.2f}, {0.12f, 0.14f, 0.12f},
              {90.0f, 0.0f, 0.0f});
      // The opposite turn from the nose: -90 degrees points the tip to -Z, so the flame trails
      // behind.
      AddPart(root, "Flame", PrimitiveType::Cone, flame, {0.0f, 0.0f, -0.25f}, {0.1f, 0.2f, 0.1f},
              {-90.0f, 0.0f, 0.0f});
      break;
    }
    case BulletLook::Crossbow: {
      auto& bullet = AddBulletBody<BulletNormalController>(root, 0.3f);
      auto& shaft = Paint(world, "GunBolt", {0.85f, 0.8f, 0.65f, 1.0f});
      auto& steel = Paint(world, "GunSteel", {0.78f, 0.8f, 0.86f, 1.0f});
      bullet.bullet = &AddPart(root, "Shaft", PrimitiveType::Box, shaft, {0.0f, 0.0f, 0.0f}, {0.03f, 0.03f, 0.45f});
      AddPart(root, "Tip", PrimitiveType::Cone, steel, {0.0f, 0.0f, 0.26f}, {0.06f, 0.1f, 0.06f}, {90.0f, 0.0f, 0.0f});
      break;
    }
    case BulletLook::Shuriken: {
      // Thrown stars spin like hatchets.
      auto& bullet = AddBulletBody<BulletHatchet>(root, 0.3f);
      // The controller gets this child as the node to spin, which leaves the root's own rotation
      // free for the direction of flight.
      Node& spin = world.CreateNode("Spin", &root);
      BuildStar(spin, world, 0.32f);
      bullet.root = &spin;
      // The first child is the first bar made by BuildStar. The result of GetChild is used without
      // a check, so at least one part must have been added by now.
      bullet.bullet = spin.GetChild(0)->GetComponent<engine::Renderer>();
      break;
    }
    case BulletLook::Grenade: {
      auto& bullet = AddBulletBody<BulletGrenade>(root, 0.3f);
      auto& green = Paint(world, "GunGrenade", {0.22f, 0.36f, 0.16f, 1.0f});
      bullet.bullet = &AddPart(root, "Shell", PrimitiveType::Sphere, green, {0.0f, 0.0f, 0.0f}, {0.18f, 0.2f, 0.18f});
      break;
    }
    case BulletLook::Hatchet: {
      auto& bullet = AddBulletBody<BulletHatchet>(root, 0.3f);
      Node& spin = world.CreateNode("Spin", &root);
      // The axe has its own node below Spin, so its fixed roll is kept when the rotation of Spin
      // is rewritten.
      Node& axe = world.CreateNode("Axe", &spin);
      // Lying flat, so the spin about the up axis reads as a thrown axe.
      axe.SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
      BuildAxe(axe, world, 1.4f);
      bullet.root = &spin;
      // The first child is the handle, so the blade's renderer is not the one the controller
      // holds.
      bullet.bullet = axe.GetChild(0)->GetComponent<engine::Renderer>();
      break;
    }
    case BulletLook::Trap: {
      auto& bullet = AddBulletBody<BulletTrapEnemyController>(root, 0.3f);
      auto& red = prefab::Glow(world, "BulletTrapTracer", {1.0f, 0.3f, 0.25f, 1.0f});
      bullet.bullet = &AddPart(root, "Tracer", PrimitiveType::Sphere, red, {0.0f, 0.0f, 0.0f}, Vector3(0.18f));
      break;
    }
  }
}

// The match is exact and case matters. A record with another id gets no template, and
// CreateCombatPools then logs an error for its pool unless something else registered that prefab.
// A new look needs an enum value, a line here and a case in BuildBullet.
std::optional<BulletLook> LookOfBulletRecord(std::string_view id) {
  if (id == "Pistol") return BulletLook::Pistol;
  if (id == "Rifle") return BulletLook::Rifle;
  if (id == "Shotgun") return BulletLook::Shotgun;
  if (id == "RPG") return BulletLook::RPG;
  if (id == "Crossbow") return BulletLook::Crossbow;
  if (id == "Shuriken") return BulletLook::Shuriken;
  if (id == "Grenade") return BulletLook::Grenade;
  if (id == "Hatchet") return BulletLook::Hatchet;
  if (id == "TrapBullet") return BulletLook::Trap;
  return std::nullopt;
}

}  // namespace

// The enemy stick-man's parts below `model`: the body (torso, head, limbs on
// the joints the rig in content/animations/enemy.anim swings), tinted per
// enemy, and the dark helmet and visor (an enemy at a glance, and which way
// it faces), each when asked for.
void AddEnemyParts(Node& model, bool withBody, bool withDark, std::vector<engine::Renderer*>& tinted) {
  engine::World& world = model.GetWorld();
  // Tinted per enemy through property blocks; the material stays white so
  // the running red, the hit flash and the dead black all come from the tint.
  engine::Material& body = Paint(world, "EnemyBody", {1.0f, 1.0f, 1.0f, 1.0f});
  // The dark colour is in the material itself, since these parts are not tinted per enemy.
  engine::Material& dark = Paint(world, "EnemyDark", kEnemyDark);
  if (withBody) {
    // Body parts are added to tinted, which the caller passes to the handler that colours them:
    // torso and head here, the four limbs below.
    tinted.push_back(&AddPart(model, "Torso", PrimitiveType::Capsule, body, {0.0f, 0.92f, 0.0f}, {0.36f, 0.3f, 0.3f}));
    tinted.push_back(&AddPart(model, "Head", PrimitiveType::Sphere, body, {0.0f, 1.42f, 0.0f}, Vector3(0.32f)));
  }
  if (withDark) {
    // Helmet and visor stay out of tinted, so they keep their colour through the running tint, the
    // hit flash and death. They hang from the model, not from Head.
    AddPart(model, "Helmet", PrimitiveType::Sphere, dark, {0.0f, 1.5f, -0.01f}, {0.35f, 0.2f, 0.35f});
    AddPart(model, "Visor", PrimitiveType::Box, dark, {0.0f, 1.43f, 0.13f}, {0.26f, 0.07f, 0.08f});
  }
  if (withBody) {
    // The hip height equals the leg length of 0.64, so the feet end at y 0. Change one and the
    // other has to follow, or the legs float or sink.
    AddLimb(model, "LegLeft", body, {-0.1f, kEnemyHipHeight, 0.0f}, 0.64f, 0.13f, tinted);
    AddLimb(model, "LegRight", body, {0.1f, kEnemyHipHeight, 0.0f}, 0.64f, 0.13f, tinted);
    AddLimb(model, "ArmLeft", body, {-0.22f, kEnemyShoulderHeight, 0.0f}, 0.46f, 0.1f, tinted);
    AddLimb(model, "ArmRight", body, {0.22f, kEnemyShoulderHeight, 0.0f}, 0.46f, 0.1f, tinted);
  }
}

// The rig baked on the body and on the helmet and visor apart, so the body
// takes the enemy's tint and the helmet keeps its own colour.
QB_AnimationHandlerBase* AttachBakedEnemy(Node& root, Node& model) {
  CharacterRigs& rigs = CharacterRigs::Of(root.GetWorld());
  // Makes the model builder for one half of the enemy. The flags are captured by value because the
  // returned function is used after this call's parameters are gone.
  auto bake = [](bool withBody, bool withDark) {
    return [withBody, withDark](Node& bakeRoot) {
      std::vector<engine::Renderer*> ignored;
      // The same root, Model and part names as BuildEnemyFigure uses, so the one rig fits both the
      // baked and the separate parts. The list of renderers is dropped, as the baked body is
      // tinted through its own renderer.
      AddEnemyParts(bakeRoot.GetWorld().CreateNode("Model", &bakeRoot), withBody, withDark, ignored);
    };
  };
  // Both bakes use the rig enemy but need different names: the cache goes by name, so sharing one
  // would return the body's mesh for the helmet.
  const BakedCharacter* body = rigs.Baked("enemy", "enemy", bake(true, false));
  const BakedCharacter* dark = rigs.Baked("enemy.helmet", "enemy", bake(false, true));
  // Checked before anything is added to root, so on null the caller can build the separate parts
  // on an untouched character.
  if (body == nullptr || dark == nullptr) return nullptr;
  QB_MeshAnimationHandler& handler = AttachBakedCharacter(root, model, *body);
  // The body comes first: the helmet is attached to its handler and picks up the state the body is
  // already playing.
  AttachBakedHelmet(handler, model, *dark, kEnemyDark);
  return &handler;
}

// Builds everything an enemy needs except its controller, so the figure can also stand by itself.
// The returned pointers refer to nodes and components below root and last no longer than it does.
EnemyFigure BuildEnemyFigure(Node& root, bool baked) {
  engine::World& world = root.GetWorld();
  root.SetTag("Enemy");
  root.SetLayer(GameLayers::Enemy);

  EnemyFigure figure;
  AddUnitRenderGroup(root);
  Node& model = world.CreateNode("Model", &root);
  figure.model = &model;
  QB_AnimationHandlerBase* handler = baked ? AttachBakedEnemy(root, model) : nullptr;
  // Reached when baking was not asked for and also when it failed, so an enemy still gets a
  // visible model and a handler if the rig file is missing.
  if (handler == nullptr) {
    std::vector<engine::Renderer*> tinted;
    AddEnemyParts(model, true, true, tinted);
    handler = &AttachCharacterAnimation(root, "enemy", tinted);
  }
  // Set through the common handler base, so the starting colour is applied alike for baked and
  // separate parts.
  handler->ChangeColor(QB_EnemyController::kRunningColor);
  figure.animator = handler;

  Node& shadow = world.CreateNode("Shadow", &root);
  // Raised 0.02 so the disc does not flicker against ground at y 0; the y scale below flattens the
  // cylinder to a thin disc.
  shadow.SetLocalPosition({0.0f, 0.02f, 0.0f});
  shadow.SetLocalScale({0.75f, 0.005f, 0.75f});
  auto& disc = shadow.AddComponent<engine::MeshRenderer>(PrimitiveType::Cylinder,
                                                          &prefab::Shade(world, "BlobShadow", {0.0f, 0.0f, 0.0f, 0.35f}));
  disc.castShadows = false;
  figure.shadow = &shadow;

  auto& rigidbody = root.AddComponent<engine::Rigidbody>();
  rigidbody.SetMass(1.0f);
  // With gravity off, y frozen and rotation frozen, physics can neither drop nor topple the enemy;
  // movement is left to the ground plane.
  rigidbody.SetUseGravity(false);
  rigidbody.SetConstraints(engine::RigidbodyConstraints::FreezePositionY | engine::RigidbodyConstraints::FreezeRotation);
  // Radius 0.3 and height 1.6, centred at 0.8, so the capsule runs from the ground to 1.6. As a
  // trigger it reports contact without pushing anything.
  auto& collider = root.AddComponent<engine::CapsuleCollider>(0.3f, 1.6f, Vector3(0.0f, 0.8f, 0.0f));
  collider.SetTrigger(true);
  figure.body = &rigidbody;
  figure.collider = &collider;
  return figure;
}

// Copies the pointers only, so the figure must have been built on the enemy's own root. The
// figure's model is not passed on.
void WireEnemyFigure(QB_EnemyController& enemy, const EnemyFigure& figure) {
  enemy.collider = figure.collider;
  enemy.rigidBody = figure.body;
  enemy.shadow = figure.shadow;
  enemy.animatorManager = figure.animator;
}

engine::Node& AttachGunModel(engine::Node& hand, std::string_view gunId) {
  engine::World& world = hand.GetWorld();
  // The node is named after the id as given, even when the fallback below shows a pistol for it.
  Node& gun = world.CreateNode("Gun_" + std::string(gunId), &hand);
  std::optional<Gun> kind = KindOfGunId(world, gunId);
  // An unknown id costs a warning, not the gun: callers get a node with a model either way.
  if (!kind) {
    world.GetLog().Warning("AttachGunModel: no gun kind for {}; showing a pistol", gunId);
    kind = Gun::Pistol;
  }
  switch (*kind) {
    case Gun::Pistol: BuildPistol(gun, world); break;
    case Gun::Rifle: BuildRifle(gun, world); break;
    case Gun::Shotgun: BuildShotgun(gun, world); break;
    case Gun::RPG: BuildRPG(gun, world); break;
    case Gun::Crossbow: BuildCrossbow(gun, world); break;
    case Gun::Shuriken: BuildShuriken(gun, world); break;
    case Gun::Grenade: BuildGrenade(gun, world); break;
    case Gun::Hatchet: BuildHatchet(gun, world); break;
    // This kind has no model of its own and borrows the rifle's.
    case Gun::TrapBullet: BuildRifle(gun, world); break;
  }
  return gun;
}

// Bullets meet the enemy layer alone, so they pass through each other and everything on other
// layers. The sweep that moves them goes by this mask, as they have no colliders.
void ConfigureCombatPhysics(engine::World& world) {
  engine::Physics::Of(world).SetLayerCollisionMask(GameLayers::Bullet, engine::Layers::MaskOf(GameLayers::Enemy));
}

void RegisterCombatPrefabs(engine::World& world) {
  engine::PrefabRegistry& prefabs = world.GetPrefabs();
  prefabs.Register(engine::Prefab(QB_GameConstants::OBJ_POOL_ENEMY_SOLDIER, BuildEnemySoldier));
  // Binding the loop to the records member keeps the temporary config alive until the loop ends.
  for (const BulletConfig& record : MakeBulletConfigs().records) {
    const std::optional<BulletLook> look = LookOfBulletRecord(record.ID);
    // A record without a known look is passed over silently here.
    if (!look) continue;
    const BulletLook chosen = *look;
    // The look is captured by value, since the registry keeps the builder after this loop step is
    // over.
    prefabs.Register(engine::Prefab(record.prefab, [chosen](Node& root) { BuildBullet(root, chosen); }));
  }
  for (const GunConfig& config : MakeGunConfigs().records) {
    const std::string id = config.ID;
    prefabs.Register(engine::Prefab("GunModel_" + id, [id](Node& root) {
      // Lifted and turned to the camera's side, so a preview shows the profile.
      Node& hand = root.GetWorld().CreateNode("Hand", &root);
      // Lift, turn and scale are set on Hand and not on root, so whoever places the preview can
      // move the root without losing them. The turn of 90 degrees about Y brings the gun's length
      // from Z onto X.
      hand.SetLocalPosition({0.0f, 0.6f, 0.0f});
      hand.SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
      hand.SetLocalScale(Vector3(3.0f));
      AttachGunModel(hand, id);
    }));
  }
  ConfigureCombatPhysics(world);
}

// The enemy's pool comes first, then one name per bullet record, in the order CreateCombatPools
// goes through them. Records that share a pool make its name appear more than once.
std::vector<std::string> CombatPoolNames() {
  std::vector<std::string> names{QB_GameConstants::OBJ_POOL_ENEMY_SOLDIER};
  for (const BulletConfig& record : MakeBulletConfigs().records) names.push_back(record.ObjectPool);
  return names;
}

void CreateCombatPools(engine::World& world, int preloadBullets, int preloadEnemies) {
  engine::PoolManager& pools = world.GetPools();
  const engine::PrefabRegistry& prefabs = world.GetPrefabs();
  auto create = [&](const std::string& pool, const std::string& prefabName, int preload) {
    // A pool that already exists is kept as it is and its preload count is not changed. A second
    // call therefore adds nothing, and when two records share a pool the first one's template is
    // used.
    if (pools.HasPool(pool)) return;
    const engine::Prefab* prefab = prefabs.Find(prefabName);
    // A missing template skips this pool only; the others are still made.
    if (prefab == nullptr) {
      world.GetLog().Error("CreateCombatPools: no template {} for pool {}", prefabName, pool);
      return;
    }
    pools.CreatePool(pool, *prefab, preload);
  };
  // The enemy's pool and template share one name, while a bullet record names its pool and its
  // template separately.
  create(QB_GameConstants::OBJ_POOL_ENEMY_SOLDIER, QB_GameConstants::OBJ_POOL_ENEMY_SOLDIER, preloadEnemies);
  for (const BulletConfig& record : MakeBulletConfigs().records) create(record.ObjectPool, record.prefab, preloadBullets);
}

}  // namespace game
