/*
 * Builds the node trees for the larger or special enemies, the truck and its rider, the barrel and
 * the boss's two skill objects, and offers them as named templates and pools. The walking kinds
 * share one path: BuildKind makes the common figure, scales the root, adds the controller and
 * wires it, and the kind's own function then hangs accessories on the figure's model. The truck,
 * rider, barrel and skill objects are put together by hand and hand their parts to a controller
 * through plain pointers into the same tree. RegisterEnemyPrefabs has to run before
 * CreateEnemyPools, which finds each template by name.
 */
#include "game/content/EnemyPrefabs.h"

#include "engine/animation/Animator.h"
#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/pool/PoolManager.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderGroup.h"
#include "game/content/CharacterRigs.h"
#include "game/content/CombatPrefabs.h"
#include "game/content/GameMaterials.h"
#include "game/content/GameScene.h"
#include "game/content/PrefabParts.h"
#include "game/effects/QB_AnimationHandler.h"
#include "game/effects/QB_MeshAnimationHandler.h"
#include "game/effects/SelfReturnToPool.h"
#include "game/units/QB_SoldierController.h"
#include "game/units/enemies/QB_BarrelTrap.h"
#include "game/units/enemies/QB_EnemyBombController.h"
#include "game/units/enemies/QB_EnemyBossSoloController.h"
#include "game/units/enemies/QB_EnemyNinjaController.h"
#include "game/units/enemies/QB_EnemyTruckController.h"
#include "game/units/enemies/QB_TruckEnemyController.h"
#include "game/units/enemies/QB_TruckEnemyEventAnimation.h"
#include "game/units/skills/QB_HitBox.h"
#include "game/units/skills/QB_Skill.h"
#include "game/units/skills/QB_SkillHandler.h"
#include "game/core/GameLayers.h"

#include <string>

namespace game {

namespace {

using engine::Node;
using engine::PrimitiveType;
using engine::Vector3;
using engine::Vector4;
using prefab::AddNode;
using prefab::AddPart;
using prefab::Paint;
using prefab::Translucent;

// Shared by both ways of building a rider, so the helmet looks the same with or without the baked
// rig.
constexpr Vector4 kRiderDark{0.18f, 0.05f, 0.05f, 1.0f};

// The kinds are the enemy stick-man scaled up or down as a whole: collider,
// shadow and model grow together.
template <class Kind>
Kind& BuildKind(Node& root, float scale, EnemyFigure* out = nullptr) {
  // The figure comes first because the controller is wired to its parts. The baked flag stays
  // false, so the model is made of separate parts and accessories put under it move and fall with
  // it.
  const EnemyFigure figure = BuildEnemyFigure(root);
  root.SetLocalScale(Vector3(scale));
  // The culling sphere is in unscaled units: it grows with the figure.
  if (auto* group = root.GetComponent<engine::RenderGroup>()) {
    // The centre grows along with the radius; otherwise the sphere would stay low on a large
    // figure. At the boss's 2.6, a centre 1 unit up moves to 2.6.
    group->centre *= scale;
    group->radius *= scale;
  }
  // Kind must derive from QB_EnemyController, since WireEnemyFigure takes it as one.
  auto& kind = root.AddComponent<Kind>();
  WireEnemyFigure(kind, figure);
  // Copies the pointers, not the parts, which stay in the root's tree.
  if (out != nullptr) *out = figure;
  return kind;
}

void BuildGiant(Node& root) {
  EnemyFigure figure;
  BuildKind<QB_EnemyController>(root, 1.8f, &figure);
  engine::World& world = root.GetWorld();
  engine::Material& iron = Paint(world, "GiantIron", {0.32f, 0.33f, 0.36f, 1.0f});
  // Shoulder plates and a belt: armour that reads at a distance.
  AddPart(*figure.model, "PlateLeft", PrimitiveType::Sphere, iron, {-0.24f, 1.15f, 0.0f}, {0.2f, 0.12f, 0.22f});
  AddPart(*figure.model, "PlateRight", PrimitiveType::Sphere, iron, {0.24f, 1.15f, 0.0f}, {0.2f, 0.12f, 0.22f});
  AddPart(*figure.model, "Belt", PrimitiveType::Cylinder, iron, {0.0f, 0.72f, 0.0f}, {0.4f, 0.05f, 0.34f});
}

// At 0.95 this is the one kind smaller than the common figure, so its collider and culling sphere
// shrink a little too.
void BuildNinja(Node& root) {
  EnemyFigure figure;
  BuildKind<QB_EnemyNinjaController>(root, 0.95f, &figure);
  engine::World& world = root.GetWorld();
  engine::Material& cloth = Paint(world, "NinjaCloth", {0.08f, 0.08f, 0.1f, 1.0f});
  engine::Material& steel = Paint(world, "NinjaSteel", {0.82f, 0.84f, 0.9f, 1.0f});
  AddPart(*figure.model, "Hood", PrimitiveType::Sphere, cloth, {0.0f, 1.45f, -0.01f}, {0.35f, 0.3f, 0.35f});
  AddPart(*figure.model, "Tail", PrimitiveType::Box, cloth, {0.0f, 1.42f, -0.25f}, {0.05f, 0.05f, 0.3f},
          {-20.0f, 0.0f, 0.0f});
  // The blade across the back.
  AddPart(*figure.model, "Blade", PrimitiveType::Box, steel, {0.0f, 1.0f, -0.2f}, {0.04f, 0.9f, 0.08f},
          {0.0f, 0.0f, 40.0f});
}

void BuildBomb(Node& root) {
  EnemyFigure figure;
  BuildKind<QB_EnemyBombController>(root, 1.0f, &figure);
  engine::World& world = root.GetWorld();
  engine::Material& black = Paint(world, "BombShell", {0.1f, 0.1f, 0.12f, 1.0f});
  engine::Material& fuse = Paint(world, "BombFuse", {1.0f, 0.72f, 0.2f, 1.0f});
  // Unlit, so the fuse keeps its full bright colour whatever the sun's direction.
  fuse.lit = false;
  // A round bomb carried over the head, its fuse lit.
  AddPart(*figure.model, "Bomb", PrimitiveType::Sphere, black, {0.0f, 2.0f, 0.05f}, Vector3(0.55f));
  AddPart(*figure.model, "Fuse", PrimitiveType::Cylinder, fuse, {0.0f, 2.33f, 0.05f}, {0.06f, 0.08f, 0.06f});
}

// Beyond the scaled figure and its ornaments, the boss needs a skill handler, the skill table and
// a rig with attack animations. The handler announces an animation by name through its signal, and
// the figure's animation handler plays it.
void BuildBoss(Node& root) {
  EnemyFigure figure;
  QB_EnemyBossSoloController& boss = BuildKind<QB_EnemyBossSoloController>(root, 2.6f, &figure);
  engine::World& world = root.GetWorld();
  engine::Material& gold = Paint(world, "BossGold", {1.0f, 0.78f, 0.2f, 1.0f});
  engine::Material& cape = Paint(world, "BossCape", {0.35f, 0.1f, 0.45f, 1.0f});
  Node& model = *figure.model;
  for (int i = 0; i < 5; ++i) {
    // Fans the five spikes around the front of the head: i = 0 gives -60 degrees, i = 2 gives 0
    // and i = 4 gives 60.
    const float yaw = -60.0f + 30.0f * static_cast<float>(i);
    // The spike node is only a pivot on the head's axis. The cone sits 0.13 in front of it, so
    // turning the pivot carries the cone along an arc instead of spinning it in place.
    Node& spike = AddNode(model, "CrownSpike", {0.0f, 1.62f, 0.0f}, {0.0f, yaw, 0.0f});
    AddPart(spike, "Spike", PrimitiveType::Cone, gold, {0.0f, 0.0f, 0.13f}, {0.06f, 0.09f, 0.06f});
  }
  AddPart(model, "Band", PrimitiveType::Cylinder, gold, {0.0f, 1.58f, 0.0f}, {0.34f, 0.03f, 0.34f});
  AddPart(model, "Cape", PrimitiveType::Box, cape, {0.0f, 0.95f, -0.2f}, {0.42f, 0.8f, 0.04f}, {8.0f, 0.0f, 0.0f});
  AddPart(model, "Fist", PrimitiveType::Sphere, gold, {0.3f, 0.62f, 0.1f}, Vector3(0.16f));

  auto& handler = root.AddComponent<QB_SkillHandler>();
  boss.m_skillHandler = &handler;
  // Points at the World's own table rather than a copy, so the table must stay where it is for as
  // long as a boss exists.
  boss.m_skillMap = &GameTables::Of(world).tables.skills;
  // A rig of its own on the same figure: each attack plays the skill's
  // animation ("Attack" stamps, "Cast" raises the arms) once, then it walks on.
  auto* player = dynamic_cast<QB_AnimationHandler*>(figure.animator);
  // The swap is optional at each step: with another type of handler, no animator or no "boss" rig,
  // the boss keeps the controller its figure came with.
  if (player != nullptr && player->animator != nullptr) {
    if (auto rig = CharacterRigs::Of(world).Get("boss")) player->animator->SetController(std::move(rig));
  }
  // The lambda takes this pointer by value because figure is a local that is gone once the build
  // ends, while the signal can fire much later.
  QB_AnimationHandlerBase* animation = figure.animator;
  handler.sig_StartAnimation.Connect([animation](const std::string& name) { animation->PlayAnimation(name); });
}

// ---------------------------------------------------------------- trucks

// A rider's figure below `model`: the body holding on with its arms up, and
// the dark helmet, each when asked for.
void AddRiderParts(Node& model, bool withBody, bool withHelmet) {
  engine::World& world = model.GetWorld();
  // White, since the body's real colour is applied afterwards through the handler's ChangeColor.
  engine::Material& body = Paint(world, "EnemyBody", {1.0f, 1.0f, 1.0f, 1.0f});
  engine::Material& dark = Paint(world, "EnemyDark", kRiderDark);
  if (withBody) {
    AddPart(model, "Torso", PrimitiveType::Capsule, body, {0.0f, 0.92f, 0.0f}, {0.36f, 0.3f, 0.3f});
    AddPart(model, "Head", PrimitiveType::Sphere, body, {0.0f, 1.42f, 0.0f}, Vector3(0.32f));
    AddPart(model, "Legs", PrimitiveType::Capsule, body, {0.0f, 0.35f, 0.0f}, {0.3f, 0.32f, 0.2f});
    // Arms up, holding on.
    AddPart(model, "ArmLeft", PrimitiveType::Capsule, body, {-0.24f, 1.3f, 0.0f}, {0.1f, 0.22f, 0.1f},
            {0.0f, 0.0f, 25.0f});
    AddPart(model, "ArmRight", PrimitiveType::Capsule, body, {0.24f, 1.3f, 0.0f}, {0.1f, 0.22f, 0.1f},
            {0.0f, 0.0f, -25.0f});
  }
  // The node's name matters: BuildRider's fallback recognises the helmet by "Helmet" and leaves it
  // out of the tinted parts.
  if (withHelmet) AddPart(model, "Helmet", PrimitiveType::Sphere, dark, {0.0f, 1.5f, -0.01f}, {0.35f, 0.2f, 0.35f});
}

// Riders are played from the enemy rig baked on their own figure (it has no
// limbs to swing: it rides, and on "Dead" falls backwards off the truck).
void BuildRider(Node& root) {
  // Body and helmet are baked as two characters so that the body can change colour while the
  // helmet stays dark. If either bake is unavailable, the rider is built from live parts instead.
  engine::World& world = root.GetWorld();
  CharacterRigs& rigs = CharacterRigs::Of(world);
  // Returns a builder for one half of the rider. The inner lambda captures the two flags by value,
  // because the outer call has ended by the time the builder runs.
  auto bake = [](bool withBody, bool withHelmet) {
    return [withBody, withHelmet](Node& bakeRoot) {
      Node& model = bakeRoot.GetWorld().CreateNode("Model", &bakeRoot);
      // The 0.75 scale goes into the bake, which is why the baked branch below leaves its own
      // Model unscaled and only the fallback scales it.
      model.SetLocalScale(Vector3(0.75f));
      AddRiderParts(model, withBody, withHelmet);
    };
  };
  // Both halves are baked from the same "enemy" rig, so the helmet keeps to the head through every
  // animation.
  const BakedCharacter* body = rigs.Baked("rider", "enemy", bake(true, false));
  const BakedCharacter* helmet = rigs.Baked("rider.helmet", "enemy", bake(false, true));
  Node& model = world.CreateNode("Model", &root);
  QB_AnimationHandlerBase* handler = nullptr;
  // Both halves or neither: a single missing bake sends the whole rider to the fallback, so it is
  // never drawn without its body or its helmet.
  if (body != nullptr && helmet != nullptr) {
    QB_MeshAnimationHandler& baked = AttachBakedCharacter(root, model, *body);
    AttachBakedHelmet(baked, model, *helmet, kRiderDark);
    handler = &baked;
  } else {
    // Without the rig the rider sits still and, shot, just turns black.
    model.SetLocalScale(Vector3(0.75f));
    AddRiderParts(model, true, true);
    // Collects the torso, head, legs and two arms. The helmet is left out so that a colour change
    // does not reach it.
    std::vector<engine::Renderer*> tinted;
    for (engine::Renderer* part : model.GetComponentsInChildren<engine::Renderer>()) {
      if (part->GetNode().GetName() != "Helmet") tinted.push_back(part);
    }
    handler = &AttachCharacterAnimation(root, "enemy", std::move(tinted));
  }
  // Both branches have set the handler by now, so the starting colour is applied once through the
  // common base type.
  handler->ChangeColor(QB_EnemyController::kRunningColor);
  auto& rider = root.AddComponent<QB_EnemyTruckController>();
  rider.mAnimator = handler;
}

// The parts that skid hang under Model, while the body, collider and shadow belong to the root and
// keep to the truck's real path. The controller is added last, when everything it points to
// exists.
void BuildTruck(Node& root) {
  engine::World& world = root.GetWorld();
  root.SetTag("Enemy");
  // Bullets collide with the "Enemy" layer alone, so on another layer the truck could not be shot.
  root.SetLayer(GameLayers::Enemy);
  engine::Material& white = Paint(world, "TruckWhite", {1.0f, 1.0f, 1.0f, 1.0f});
  engine::Material& tyre = Paint(world, "TruckTyre", {0.1f, 0.1f, 0.11f, 1.0f});
  engine::Material& glass = Paint(world, "TruckGlass", {0.55f, 0.75f, 0.9f, 1.0f});

  Node& model = world.CreateNode("Model", &root);
  std::vector<engine::Renderer*> painted;
  // Makes a body part on the one white material, colours it through its property block so the
  // parts can still batch, and records it for the TruckAnimator. The windscreen and wheels use
  // AddPart directly and so stay out of that list.
  auto paintPart = [&](const char* name, PrimitiveType type, Vector3 at, Vector3 size, Vector4 color) {
    engine::MeshRenderer& part = AddPart(model, name, type, white, at, size);
    TintRenderer(part, color);
    painted.push_back(&part);
    return &part;
  };
  const Vector4 olive{0.36f, 0.42f, 0.22f, 1.0f};
  const Vector4 rust{0.55f, 0.2f, 0.14f, 1.0f};
  paintPart("Chassis", PrimitiveType::Box, {0.0f, 0.7f, 0.0f}, {4.6f, 0.4f, 7.6f}, {0.2f, 0.2f, 0.22f, 1.0f});
  paintPart("Bed", PrimitiveType::Box, {0.0f, 1.0f, -0.9f}, {5.2f, 0.2f, 5.6f}, olive);
  paintPart("SideLeft", PrimitiveType::Box, {-2.55f, 1.3f, -0.9f}, {0.1f, 0.5f, 5.6f}, rust);
  paintPart("SideRight", PrimitiveType::Box, {2.55f, 1.3f, -0.9f}, {0.1f, 0.5f, 5.6f}, rust);
  paintPart("Tail", PrimitiveType::Box, {0.0f, 1.3f, -3.65f}, {5.2f, 0.5f, 0.1f}, rust);
  paintPart("Cab", PrimitiveType::Box, {0.0f, 1.65f, 2.75f}, {3.6f, 2.0f, 1.9f}, olive);
  paintPart("Hood", PrimitiveType::Box, {0.0f, 1.1f, 3.95f}, {3.4f, 0.9f, 0.9f}, olive);
  // The cab's front face is at z = 2.75 + 1.9 / 2 = 3.70. The glass, 0.04 thick around 3.71,
  // reaches 3.73 and so shows in front of it.
  AddPart(model, "Windscreen", PrimitiveType::Box, glass, {0.0f, 2.05f, 3.71f}, {3.0f, 0.8f, 0.04f});
  for (float x : {-2.0f, 2.0f}) {
    for (float z : {2.8f, -0.4f, -2.6f}) {
      // Two sides by three axles make six wheels. The 90 degree roll lays the cylinder's axis
      // across the truck, and a centre at 0.55 is half the 1.1 diameter, so the tyres touch the
      // road.
      AddPart(model, "Wheel", PrimitiveType::Cylinder, tyre, {x, 0.55f, z}, {1.1f, 0.25f, 1.1f}, {0.0f, 0.0f, 90.0f});
    }
  }

  // Under Model, so the riders' places skid along with the bed.
  Node& seats = world.CreateNode("SpawnPoint", &model);
  // The bed is 0.2 thick around y = 1.0, so 1.1 is its top surface, and z = -0.9 is its middle.
  seats.SetLocalPosition({0.0f, 1.1f, -0.9f});

  Node& shadow = world.CreateNode("Shadow", &root);
  // Lifted slightly off the road so that the two surfaces do not flicker through each other.
  shadow.SetLocalPosition({0.0f, 0.02f, 0.0f});
  shadow.SetLocalScale({5.4f, 0.005f, 8.0f});
  auto& disc = shadow.AddComponent<engine::MeshRenderer>(PrimitiveType::Cylinder,
                                                          &prefab::Shade(world, "BlobShadow", {0.0f, 0.0f, 0.0f, 0.35f}));
  // The disc stands in for a shadow and must not cast one itself.
  disc.castShadows = false;

  auto& body = root.AddComponent<engine::Rigidbody>();
  // Kinematic, so contacts cannot push the truck and only code moves it.
  body.SetKinematic(true);
  body.SetUseGravity(false);
  // A height of 2.4 centred at 1.2 makes the box start at the road.
  auto& collider = root.AddComponent<engine::BoxCollider>(Vector3(4.8f, 2.4f, 7.8f), Vector3(0.0f, 1.2f, 0.0f));
  collider.SetTrigger(true);

  // The rig's Model channel skids the body; the drift's end lets the riders off.
  auto& player = root.AddComponent<engine::Animator>();
  // Without a "truck" rig the player is left with no controller, but the rest of the truck is
  // still built and wired.
  if (auto rig = CharacterRigs::Of(world).Get("truck")) player.SetController(std::move(rig));
  model.AddComponent<QB_TruckEnemyEventAnimation>().Watch(player);
  auto& animator = root.AddComponent<TruckAnimator>();
  animator.animator = &player;
  animator.painted = painted;

  auto& truck = root.AddComponent<QB_TruckEnemyController>();
  truck.collider = &collider;
  truck.rigidBody = &body;
  truck.shadow = &shadow;
  truck.mAnimator = &animator;
  truck.spawnPoint = &seats;
  // Riders are found by template name, so the rider must be registered under this same constant,
  // as RegisterEnemyPrefabs does.
  truck.riderPrefab = std::string(kTruckRiderPrefab);
}

// ---------------------------------------------------------------- barrels

void BuildBarrel(Node& root) {
  engine::World& world = root.GetWorld();
  root.SetTag("Enemy");
  // The same layer as the enemies, which is what lets bullets hit a barrel.
  root.SetLayer(GameLayers::Enemy);
  engine::Material& wood = Paint(world, "BarrelWood", {0.72f, 0.38f, 0.16f, 1.0f});
  engine::Material& band = Paint(world, "BarrelBand", {0.3f, 0.3f, 0.33f, 1.0f});
  engine::Material& gold = Paint(world, "CoinGold", {1.0f, 0.78f, 0.15f, 1.0f});
  Node& model = world.CreateNode("Model", &root);
  AddPart(model, "Staves", PrimitiveType::Cylinder, wood, {0.0f, 0.6f, 0.0f}, {0.9f, 0.6f, 0.9f});
  for (float y : {0.22f, 0.6f, 0.98f}) {
    // The bands are 0.38 apart, and at 0.94 against the staves' 0.9 they stand out by 0.02 all
    // round.
    AddPart(model, "Band", PrimitiveType::Cylinder, band, {0.0f, y, 0.0f}, {0.94f, 0.04f, 0.94f});
  }
  // A coin on its face: this one pays.
  AddPart(model, "Coin", PrimitiveType::Cylinder, gold, {0.0f, 0.6f, 0.46f}, {0.36f, 0.02f, 0.36f},
          {90.0f, 0.0f, 0.0f});

  Node& spark = world.CreateNode("HitSpark", &root);
  engine::Material& flash = Translucent(world, "BarrelSpark", {1.0f, 0.95f, 0.55f, 0.9f}, false);
  AddPart(spark, "Flash", PrimitiveType::Sphere, flash, {0.0f, 0.0f, 0.0f}, Vector3(0.35f));
  // Starts hidden; the barrel's controller holds the node and decides when it shows.
  spark.SetActive(false);

  Node& shadow = world.CreateNode("Shadow", &root);
  shadow.SetLocalPosition({0.0f, 0.02f, 0.0f});
  shadow.SetLocalScale({1.1f, 0.005f, 1.1f});
  auto& disc = shadow.AddComponent<engine::MeshRenderer>(PrimitiveType::Cylinder,
                                                          &prefab::Shade(world, "BlobShadow", {0.0f, 0.0f, 0.0f, 0.35f}));
  disc.castShadows = false;

  // The crowd shoves through a grid of barrels, which slide aside on the road.
  auto& body = root.AddComponent<engine::Rigidbody>();
  body.SetMass(4.0f);
  body.SetUseGravity(false);
  // With gravity off, nothing would bring a barrel back down after an upward push, so its height
  // is frozen. Frozen rotation keeps it upright while it slides.
  body.SetConstraints(engine::RigidbodyConstraints::FreezePositionY | engine::RigidbodyConstraints::FreezeRotation);
  // A height of 1.2 centred at 0.6 covers the barrel from the road to its top, and the radius of
  // 0.48 is a little wider than the bands.
  auto& collider = root.AddComponent<engine::CapsuleCollider>(0.48f, 1.2f, Vector3(0.0f, 0.6f, 0.0f));
  collider.SetTrigger(true);

  auto& barrel = root.AddComponent<QB_BarrelTrap>();
  barrel.collider = &collider;
  barrel.rigidBody = &body;
  barrel.shadow = &shadow;
  // Despite the field's name this is the barrel's own child node, not a template.
  barrel.Effprefab = &spark;
}

// ---------------------------------------------------------------- skill objects

struct SkillParts {
  // Both pointers lead into the tree under the skill's root and own nothing.
  QB_Skill* skill = nullptr;
  Node* object = nullptr;
};

// The three nested nodes every skill object has, a hit box on the object and
// a return to the pool after `lifeTime`.
SkillParts BuildSkillFrame(Node& root, float hitRadius, float damage, float hitSeconds, float lifeTime) {
  engine::World& world = root.GetWorld();
  // The nesting order counts: the position offset lies inside the rotation, so turning the outer
  // node swings the offset around the root. The hit box is innermost and travels with the moving
  // object.
  Node& rotation = world.CreateNode("RotationOffset", &root);
  Node& position = world.CreateNode("PositionOffset", &rotation);
  Node& object = world.CreateNode("SkillObject", &position);
  Node& hit = world.CreateNode("HitBox", &object);
  // Centred 0.6 above the object's origin, around body height rather than at the feet.
  auto& sphere = hit.AddComponent<engine::SphereCollider>(hitRadius, Vector3(0.0f, 0.6f, 0.0f));
  sphere.SetTrigger(true);
  auto& hitBox = hit.AddComponent<QB_HitBox>();
  hitBox.m_collider = &sphere;
  hitBox.m_damage = damage;
  // Separate from lifeTime, so the visuals can outlast the hit, as in the slam with 0.25 against
  // 0.9 seconds.
  hitBox.m_duration = hitSeconds;
  auto& skill = root.AddComponent<QB_Skill>();
  skill.m_rotationOffset = &rotation;
  skill.m_positionOffset = &position;
  skill.m_skillObject = &object;
  skill.m_hitbox = &hitBox;
  root.AddComponent<SelfReturnToPool>(ObjectType::None, lifeTime);
  return {&skill, &object};
}

// A shock ring where the boss's fist lands.
void BuildSkillSlam(Node& root) {
  engine::World& world = root.GetWorld();
  const SkillParts parts = BuildSkillFrame(root, 1.1f, 100.0f, 0.25f, 0.9f);
  engine::Material& wave = Translucent(world, "SlamWave", {1.0f, 0.55f, 0.15f, 0.55f}, false);
  engine::Material& core = Translucent(world, "SlamCore", {1.0f, 0.85f, 0.4f, 0.8f}, false);
  AddPart(*parts.object, "Wave", PrimitiveType::Cylinder, wave, {0.0f, 0.05f, 0.0f}, {2.6f, 0.02f, 2.6f});
  AddPart(*parts.object, "Core", PrimitiveType::Cylinder, core, {0.0f, 0.08f, 0.0f}, {1.2f, 0.03f, 1.2f});
  for (int i = 0; i < 6; ++i) {
    // Six pivots 60 degrees apart, from 0 to 300, close the ring. Each rock stands 1.05 out from
    // its pivot, just inside the wave's edge at 2.6 / 2 = 1.3.
    Node& shard = AddNode(*parts.object, "Shard", {0.0f, 0.0f, 0.0f}, {0.0f, 60.0f * static_cast<float>(i), 0.0f});
    AddPart(shard, "Rock", PrimitiveType::Box, Paint(world, "SlamRock", {0.45f, 0.38f, 0.32f, 1.0f}),
            {0.0f, 0.25f, 1.05f}, {0.3f, 0.5f, 0.3f}, {20.0f, 0.0f, 0.0f});
  }
}

// A shell falling from the sky onto a red mark.
void BuildSkillRain(Node& root) {
  engine::World& world = root.GetWorld();
  // Height, speed and times belong together: 12 / 24 puts the shell on the road after 0.5 seconds,
  // within its life of 0.65. The hit time of 0.7 is longer than that life, so the hit box lasts
  // for the whole fall. Change one and the others need checking.
  constexpr float kDropHeight = 12.0f;
  constexpr float kFallSpeed = 24.0f;
  const SkillParts parts = BuildSkillFrame(root, 0.9f, 100.0f, 0.7f, 0.65f);
  parts.skill->m_moveSpeed = {0.0f, -kFallSpeed, 0.0f};
  // Raises the inner object, not the root, so the skill's own position remains the point of
  // impact.
  parts.object->SetLocalPosition({0.0f, kDropHeight, 0.0f});
  engine::Material& shell = Paint(world, "RainShell", {0.2f, 0.22f, 0.2f, 1.0f});
  engine::Material& flame = Translucent(world, "RainFlame", {1.0f, 0.5f, 0.1f, 0.85f}, false);
  AddPart(*parts.object, "Shell", PrimitiveType::Capsule, shell, {0.0f, 0.6f, 0.0f}, {0.4f, 0.45f, 0.4f});
  AddPart(*parts.object, "Flame", PrimitiveType::Cone, flame, {0.0f, 1.3f, 0.0f}, {0.3f, 0.5f, 0.3f},
          {180.0f, 0.0f, 0.0f});
  // The mark stays on the road (it is not part of the falling object).
  Node& position = *parts.object->GetParent();
  engine::Material& mark = Translucent(world, "RainMark", {0.95f, 0.15f, 0.1f, 0.45f}, false);
  // The diameter of 1.8 is twice the hit radius of 0.9, so the mark shows the width that the shell
  // hits.
  AddPart(position, "Mark", PrimitiveType::Cylinder, mark, {0.0f, 0.04f, 0.0f}, {1.8f, 0.01f, 1.8f});
}

}  // namespace

// Each name is paired with the function that builds it. The rider is included although it gets no
// pool, because the truck refers to it by name.
void RegisterEnemyPrefabs(engine::World& world) {
  engine::PrefabRegistry& prefabs = world.GetPrefabs();
  prefabs.Register(engine::Prefab(std::string(kEnemyBossPrefab), BuildBoss));
  prefabs.Register(engine::Prefab(std::string(kEnemyNinjaPrefab), BuildNinja));
  prefabs.Register(engine::Prefab(std::string(kEnemyBombPrefab), BuildBomb));
  prefabs.Register(engine::Prefab(std::string(kEnemyGiantPrefab), BuildGiant));
  prefabs.Register(engine::Prefab(std::string(kTruckEnemyPrefab), BuildTruck));
  prefabs.Register(engine::Prefab(std::string(kTruckRiderPrefab), BuildRider));
  prefabs.Register(engine::Prefab(std::string(kBarrelTrapPrefab), BuildBarrel));
  prefabs.Register(engine::Prefab(std::string(kSkillSlamPrefab), BuildSkillSlam));
  prefabs.Register(engine::Prefab(std::string(kSkillRainPrefab), BuildSkillRain));
}

// A preload of 0 is valid: the pools are still created, just with no idle instances.
void CreateEnemyPools(engine::World& world, int preload) {
  engine::PoolManager& pools = world.GetPools();
  const engine::PrefabRegistry& prefabs = world.GetPrefabs();
  // The check for an existing pool comes first, which makes a second call harmless. A missing
  // template is logged and skips only its own pool; the others are still made.
  auto create = [&](std::string_view name, int count) {
    if (pools.HasPool(name)) return;
    const engine::Prefab* prefab = prefabs.Find(name);
    if (prefab == nullptr) {
      world.GetLog().Error("CreateEnemyPools: no template {}", name);
      return;
    }
    pools.CreatePool(std::string(name), *prefab, count);
  };
  for (std::string_view name : {kEnemyBossPrefab, kEnemyNinjaPrefab, kEnemyBombPrefab, kEnemyGiantPrefab,
                                kTruckEnemyPrefab}) {
    create(name, preload);
  }
  // Barrels stand in grids and shells fall in numbers, so they get multiples: a preload of 2 gives
  // 8 barrels, 2 slams and 6 shells.
  create(kBarrelTrapPrefab, 4 * preload);
  create(kSkillSlamPrefab, preload);
  create(kSkillRainPrefab, 3 * preload);
}

}  // namespace game
