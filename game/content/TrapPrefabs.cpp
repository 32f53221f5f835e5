/*
 * Builds the node trees of the level's traps and enemy bridges and registers their build functions
 * under obstacle names. A builder adds the trap component to the root, hangs primitive parts below
 * it, and stores pointers to the nodes the component works with. Touches reach the component
 * through AddContact, which puts a trigger box on a node and points it back at the trap. Across
 * the builders x runs across the road, y is up with the surface near 0, and the crowd comes from
 * positive z, so buttons and start zones lie on that side. RegisterTrapPrefabs ties ids to
 * builders, several of which serve more than one variant.
 */
#include "game/content/TrapPrefabs.h"

#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/Prefab.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/TextMesh.h"
#include "game/tables/AuthoredTables.h"
#include "game/content/CharacterRigs.h"
#include "game/content/GameMaterials.h"
#include "game/content/LevelPrefabs.h"
#include "game/content/PrefabParts.h"
#include "game/effects/QB_AnimationHandler.h"
#include "game/units/QB_BridgeEnemies.h"
#include "game/units/traps/BladeTraps.h"
#include "game/units/traps/PushTraps.h"
#include "game/units/traps/QB_TrapBomb.h"
#include "game/units/traps/TrapMotion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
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

// Half of 8, so the road's edges lie at x = -4 and x = 4.
constexpr float kHalfRoad = 0.5f * kLevelRoadWidth;
constexpr float kPi = 3.14159265f;
// Turning about x carries a hanging arm along the road; turning about z carries it across.
constexpr Vector3 kAxisX{1.0f, 0.0f, 0.0f};
constexpr Vector3 kAxisZ{0.0f, 0.0f, 1.0f};

// ---------------------------------------------------------------- shared parts

engine::Material& Steel(engine::World& world) { return Paint(world, "TrapSteel", {0.78f, 0.8f, 0.84f, 1.0f}); }
// As with its neighbours, the colour counts on first use of the name; later calls find the
// material already made.
engine::Material& DarkSteel(engine::World& world) { return Paint(world, "TrapDarkSteel", {0.3f, 0.31f, 0.34f, 1.0f}); }
engine::Material& Wood(engine::World& world) { return Paint(world, "TrapWood", {0.55f, 0.36f, 0.2f, 1.0f}); }
engine::Material& Hazard(engine::World& world) { return Paint(world, "TrapHazard", {0.98f, 0.78f, 0.1f, 1.0f}); }
engine::Material& HazardDark(engine::World& world) { return Paint(world, "TrapHazardDark", {0.1f, 0.1f, 0.1f, 1.0f}); }
engine::Material& Danger(engine::World& world) { return Paint(world, "TrapDanger", {0.9f, 0.16f, 0.12f, 1.0f}); }

// A trigger box on `node` that hands its contacts to `trap`.
engine::BoxCollider& AddContact(Node& node, QB_TrapBase& trap, Vector3 size, Vector3 center) {
  // The box must be a trigger: a solid one would push the soldiers away instead of letting them
  // run into the trap.
  auto& box = node.AddComponent<engine::BoxCollider>(size, center);
  box.SetTrigger(true);
  // The contact sits beside the box, not on the root, so it can ride a swinging or sliding part
  // while the trap component stays on the root.
  node.AddComponent<QB_TrapContact>().trap = &trap;
  return box;
}

// Yellow and black stripes along x, `length` long, centred on `center`.
void AddHazardStripes(Node& parent, const std::string& name, Vector3 center, float length, Vector3 size) {
  // size.x is ignored, since the stripe width follows from length; callers pass 0 there.
  engine::World& world = parent.GetWorld();
  // Aims at stripes 0.6 long, rounded to a whole number: length 8 gives 13.33, so 13 stripes of
  // about 0.615. The minimum of two keeps both colours on a short strip.
  const int stripes = std::max(2, static_cast<int>(std::lround(length / 0.6f)));
  const float step = length / static_cast<float>(stripes);
  for (int i = 0; i < stripes; ++i) {
    // The half step gives the middle of a stripe. With length 8, stripe 0 is centred 3.69 to the
    // left of center.x and its outer edge falls exactly on the end of the strip.
    const float x = center.x - 0.5f * length + step * (static_cast<float>(i) + 0.5f);
    AddPart(parent, name + std::to_string(i), PrimitiveType::Box, i % 2 == 0 ? Hazard(world) : HazardDark(world),
            {x, center.y, center.z}, {step, size.y, size.z});
  }
}

// A gantry over the road: two posts just off the road and a beam at `height`.
void AddGantry(Node& root, float height) {
  engine::World& world = root.GetWorld();
  // The posts are centred at x = 4.6 either side and are 0.45 wide, so their inner faces at 4.375
  // stay clear of the road's edge at 4.
  for (float side : {-1.0f, 1.0f}) {
    AddPart(root, side < 0 ? "PostL" : "PostR", PrimitiveType::Box, DarkSteel(world),
            {side * (kHalfRoad + 0.6f), 0.5f * height, 0.0f}, {0.45f, height, 0.45f}, {}, true);
    AddPart(root, side < 0 ? "FootL" : "FootR", PrimitiveType::Box, HazardDark(world),
            {side * (kHalfRoad + 0.6f), 0.1f, 0.0f}, {0.9f, 0.2f, 0.9f});
  }
  // The beam is 9.8 long and ends at 4.9, just past the posts' outer faces at 4.825.
  AddPart(root, "Beam", PrimitiveType::Box, DarkSteel(world), {0.0f, height, 0.0f},
          {kLevelRoadWidth + 1.8f, 0.45f, 0.45f});
  AddHazardStripes(root, "BeamStripe", {0.0f, height - 0.24f, -0.24f}, kLevelRoadWidth, {0.0f, 0.12f, 0.02f});
}

// A round saw blade in the x-y plane (so it faces the road), centred on the
// node, with teeth round its rim and a red hub; it spins on its own.
void BuildSawBlade(Node& blade, float radius) {
  engine::World& world = blade.GetWorld();
  // The spin turns this inner node, so the caller's blade node keeps its own position and rotation
  // and can be moved freely.
  Node& spinner = AddNode(blade, "Spinner");
  // A cylinder stands along y; the 90 degree turn about x lays its axis along z, so the y scale
  // becomes the disc's thickness.
  AddPart(spinner, "Disc", PrimitiveType::Cylinder, Steel(world), Vector3(0.0f), {2.0f * radius, 0.04f, 2.0f * radius},
          {90.0f, 0.0f, 0.0f}, true);
  AddPart(spinner, "Ring", PrimitiveType::Cylinder, Paint(world, "TrapSawRing", {0.62f, 0.64f, 0.68f, 1.0f}),
          Vector3(0.0f), {1.3f * radius, 0.05f, 1.3f * radius}, {90.0f, 0.0f, 0.0f});
  engine::Material& teeth = Paint(world, "TrapSawTeeth", {0.55f, 0.57f, 0.6f, 1.0f});
  const int count = 18;
  for (int i = 0; i < count; ++i) {
    // Teeth sit 20 degrees apart, starting on the +x side. A cone points up, so a - 90 turns its
    // tip outward and the further 20 gives the lean: tooth 0 is turned by -110 degrees, tooth 9,
    // at 180, by 70.
    const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(count);
    const Vector3 at{std::cos(a) * radius, std::sin(a) * radius, 0.0f};
    // The cone's tip points out from the centre, leaning forward like a real saw tooth.
    AddPart(spinner, "Tooth" + std::to_string(i), PrimitiveType::Cone, teeth, at, {0.22f, 0.32f, 0.05f},
            {0.0f, 0.0f, glm::degrees(a) - 90.0f - 20.0f});
  }
  AddPart(spinner, "Hub", PrimitiveType::Cylinder, Danger(world), Vector3(0.0f), {0.35f * radius, 0.07f, 0.35f * radius},
          {90.0f, 0.0f, 0.0f});
  // The disc, ring and hub look the same at any angle; this off-centre mark makes the turning
  // visible.
  AddPart(spinner, "Mark", PrimitiveType::Box, HazardDark(world), {0.0f, 0.55f * radius, 0.0f},
          {0.08f, 0.35f * radius, 0.09f});
  AttachMotion(spinner, SpinController("", spinner.GetLocalRotation(), kAxisZ, 540.0f));
}

// A slot across the road the saw or bomb runs in, with its two end stops.
void AddRail(Node& root, float halfLength) {
  engine::World& world = root.GetWorld();
  // With halfLength 3.2 the slot runs from -3.6 to 3.6. The stops are centred at 3.7 and 0.3 wide,
  // so they cover the slot's ends and still lie inside the road's edge at 4.
  AddPart(root, "Slot", PrimitiveType::Box, HazardDark(world), {0.0f, 0.01f, 0.0f}, {2.0f * halfLength + 0.8f, 0.02f, 0.3f});
  for (float side : {-1.0f, 1.0f}) {
    AddPart(root, side < 0 ? "StopL" : "StopR", PrimitiveType::Box, Hazard(world),
            {side * (halfLength + 0.5f), 0.12f, 0.0f}, {0.3f, 0.24f, 0.5f});
  }
}

// A double-bit axe head in the x-y plane: two curved blades either side of
// the shaft, each a disc with a bright cutting rim.
void BuildAxeHead(Node& head, float width, float height) {
  engine::World& world = head.GetWorld();
  const float radius = 0.5f * height;
  for (float side : {-1.0f, 1.0f}) {
    // Places each disc so that its outer rim reaches half the width: width 1.4 and height 0.9 give
    // a radius of 0.45, centres at 0.25 and tips at 0.7. Keep width at least as large as height,
    // or x changes sign and the L and R parts swap sides.
    const float x = side * (0.5f * width - radius);
    AddPart(head, side < 0 ? "RimL" : "RimR", PrimitiveType::Cylinder,
            Paint(world, "TrapEdge", {0.95f, 0.96f, 0.98f, 1.0f}), {x, 0.0f, 0.0f},
            {2.0f * radius, 0.05f, 2.0f * radius}, {90.0f, 0.0f, 0.0f});
    // Smaller across than the rim disc but thicker, so the steel covers the middle and leaves the
    // bright rim showing round it.
    AddPart(head, side < 0 ? "BladeL" : "BladeR", PrimitiveType::Cylinder, Steel(world), {x * 0.92f, 0.0f, -0.01f},
            {1.75f * radius, 0.07f, 1.75f * radius}, {90.0f, 0.0f, 0.0f}, true);
  }
  AddPart(head, "Cheek", PrimitiveType::Box, Danger(world), Vector3(0.0f), {0.3f, 0.8f * height, 0.2f});
}

// ---------------------------------------------------------------- blades

void BuildAxeSwing(Node& root) {
  // The head hangs 4.5 below a pivot at height 6 and swings about z, across the road. Hanging
  // straight down its centre is 1.5 above the road; at 50 degrees it is about 3.45 to the side and
  // 3.1 up.
  engine::World& world = root.GetWorld();
  auto& trap = root.AddComponent<QB_AxeTrap>();
  const float pivotHeight = 6.0f;
  AddGantry(root, pivotHeight);
  Node& arm = AddNode(root, "Arm", {0.0f, pivotHeight, 0.0f});
  AddPart(arm, "Pole", PrimitiveType::Cylinder, Wood(world), {0.0f, -2.2f, 0.0f}, {0.18f, 2.2f, 0.18f});
  Node& head = AddNode(arm, "Head", {0.0f, -4.5f, 0.0f});
  BuildAxeHead(head, 1.4f, 0.9f);
  // The contact belongs to the head, so the box follows the swing and brushing the pole does not
  // count as a hit.
  AddContact(head, trap, {1.2f, 1.0f, 0.7f}, Vector3(0.0f));
  // In the component, root means the part that swings, not the prefab's root node.
  trap.root = &arm;
  trap.limitAngle = 50.0f;
  trap.speed = 1.0f;
  // Full swings there and back take two seconds at speed 1.
  const float period = 2.0f / trap.speed;
  // The controller is made from the limit and speed set above, so those lines must come first. It
  // names its target as "Arm"; renaming the node means changing this string too.
  trap.animator = &AttachMotion(root, SwingController("Arm", arm.GetLocalRotation(), kAxisZ, trap.limitAngle, period,
                                                      trap.animName));
}

void BuildAxe360(Node& root) {
  engine::World& world = root.GetWorld();
  auto& trap = root.AddComponent<QB_Axe360Trap>();
  // The hub height and the arm length belong together: 3.4 less the 2.8 arm less half of the 1.0
  // tall head leaves 0.1 above the road. A lower hub or a longer arm would cut into the surface.
  const float hubHeight = 3.4f;
  AddGantry(root, hubHeight + 0.8f);
  // Fills the 0.8 gap between the hub at 3.4 and the beam at 4.2.
  AddPart(root, "Mount", PrimitiveType::Box, DarkSteel(world), {0.0f, hubHeight + 0.4f, 0.0f}, {0.3f, 0.8f, 0.3f});
  // Set 0.3 off the gantry's plane so that the 0.15 deep arms turn beside the beam, whose face is
  // at z = -0.225, and not through it.
  Node& hub = AddNode(root, "Hub", {0.0f, hubHeight, -0.3f});
  AddPart(hub, "Axle", PrimitiveType::Cylinder, Danger(world), Vector3(0.0f), {0.6f, 0.2f, 0.6f}, {90.0f, 0.0f, 0.0f});
  for (float side : {-1.0f, 1.0f}) {
    const char* name = side < 0 ? "Down" : "Up";
    AddPart(hub, std::string("Arm") + name, PrimitiveType::Box, Wood(world), {0.0f, side * 1.4f, 0.0f},
            {0.2f, 2.8f, 0.15f});
    // The upper head is turned half round, so both heads show the same side to the hub and the
    // pair looks alike after half a turn.
    Node& head = AddNode(hub, std::string("Head") + name, {0.0f, side * 2.8f, 0.0f}, {0.0f, 0.0f, side < 0 ? 0.0f : 180.0f});
    BuildAxeHead(head, 1.6f, 1.0f);
    AddContact(head, trap, {1.7f, 1.2f, 0.9f}, Vector3(0.0f));
  }
  // Unlike the other two axes this one gets no motion attached here; the trap is handed the hub
  // and a speed instead.
  trap.root = &hub;
  trap.speed = 120.0f;
}

void BuildGreatAxe(Node& root) {
  engine::World& world = root.GetWorld();
  auto& trap = root.AddComponent<QB_GreatAxeTrap>();
  const float pivotHeight = 7.0f;
  AddGantry(root, pivotHeight);
  Node& arm = AddNode(root, "Arm", {0.0f, pivotHeight, 0.0f});
  for (float side : {-1.0f, 1.0f}) {
    AddPart(arm, side < 0 ? "ChainL" : "ChainR", PrimitiveType::Box, DarkSteel(world), {side * 0.8f, -2.8f, 0.0f},
            {0.12f, 5.6f, 0.12f});
  }
  // The cutting edge's lowest point hangs 0.75 above the road: pivot 7, less 5.85, plus the disc's
  // offset of 0.8, less its radius of 1.2.
  Node& head = AddNode(arm, "Head", {0.0f, -5.85f, 0.0f});
  // A crescent: a big disc whose upper part hides in the heavy back.
  AddPart(head, "Edge", PrimitiveType::Cylinder, Paint(world, "TrapEdge", {0.95f, 0.96f, 0.98f, 1.0f}),
          {0.0f, 0.8f, 0.0f}, {2.4f, 0.06f, 2.4f}, {90.0f, 0.0f, 0.0f});
  AddPart(head, "Blade", PrimitiveType::Cylinder, Steel(world), {0.0f, 0.85f, -0.01f}, {2.15f, 0.09f, 2.15f},
          {90.0f, 0.0f, 0.0f}, true);
  AddPart(head, "Back", PrimitiveType::Box, DarkSteel(world), {0.0f, 1.35f, -0.02f}, {2.5f, 0.9f, 0.35f}, {}, true);
  AddHazardStripes(head, "Stripe", {0.0f, 1.35f, -0.21f}, 2.3f, {0.0f, 0.4f, 0.02f});
  // Spans y from -0.4 to 0.8 round the head, which is from the disc's lowest point up to its
  // centre. The heavy back, starting at 0.9, is left out.
  AddContact(head, trap, {2.3f, 1.2f, 0.8f}, {0.0f, 0.2f, 0.0f});
  trap.blade = &arm;
  trap.limitLeft = -55.0f;
  trap.limitRight = 55.0f;
  // moveSpeed is not set in this function, so the period comes from the component's own default,
  // which must not be zero.
  const float period = 2.4f / trap.moveSpeed;
  // Half the range serves as the swing to each side: limits of -55 and 55 give 55. The middle of
  // the range is lost, so -30 and 60 would give the same 45 as -45 and 45; keep the limits
  // symmetric.
  trap.animator = &AttachMotion(root, SwingController("Arm", arm.GetLocalRotation(), kAxisX,
                                                      0.5f * (trap.limitRight - trap.limitLeft), period, "ActiveTrap"));
}

void BuildSawSlide(Node& root) {
  auto& trap = root.AddComponent<QB_SawTrap>();
  const float travel = 3.2f;
  AddRail(root, travel);
  // The limits hang from the root, not from the blade, so they stay put while the blade runs
  // between them.
  trap.shuttle.limitLeft = &AddNode(root, "LimitLeft", {-travel, 0.0f, 0.0f});
  trap.shuttle.limitRight = &AddNode(root, "LimitRight", {travel, 0.0f, 0.0f});
  Node& blade = AddNode(root, "SawBlade");
  // Raised 0.55 with a radius of 0.85, so the lowest 0.3 of the saw is sunk in the slot and its
  // top is at 1.4.
  Node& disc = AddNode(blade, "Disc", {0.0f, 0.55f, 0.0f});
  BuildSawBlade(disc, 0.85f);
  // On the sliding node, above the spinner, so the box travels with the saw but does not turn with
  // its teeth. It reaches from the road to 1.6, a little over the saw's top.
  AddContact(blade, trap, {1.2f, 1.6f, 0.5f}, {0.0f, 0.8f, 0.0f});
  trap.sawBlade = &blade;
  // Quick across: it crosses the crowd's middle in a moment rather than
  // lingering there while the soldiers close up into it.
  trap.moveSpeed = 5.0f;
}

void BuildSawStatic(Node& root) {
  engine::World& world = root.GetWorld();
  auto& trap = root.AddComponent<QB_StaticSaw>();
  // Off the middle of the road: the crowd can slip past on the other side.
  Node& blade = AddNode(root, "SawBlade", {2.4f, 0.0f, 0.0f});
  AddPart(blade, "Housing", PrimitiveType::Box, DarkSteel(world), {0.0f, 0.1f, 0.0f}, {2.6f, 0.2f, 0.6f});
  AddHazardStripes(blade, "Stripe", {0.0f, 0.2f, 0.0f}, 2.6f, {0.0f, 0.02f, 0.62f});
  Node& disc = AddNode(blade, "Disc", {0.0f, 0.75f, 0.0f});
  BuildSawBlade(disc, 1.1f);
  // Round a blade at x = 2.4 this covers 1.35 to 3.45, so the road from -4 to 1.35 stays open.
  AddContact(blade, trap, {2.1f, 1.8f, 0.5f}, {0.0f, 0.9f, 0.0f});
}

// ---------------------------------------------------------------- ball

void BuildBallRoll(Node& root) {
  engine::World& world = root.GetWorld();
  auto& trap = root.AddComponent<QB_BallTrap>();
  // The start zone lies a cell back toward the crowd; the ball waits ahead of
  // it and rolls down the road at the crowd.
  Node& zone = AddNode(root, "Trigger", {0.0f, 0.0f, 10.0f});
  AddPart(zone, "Warning", PrimitiveType::Box, Translucent(world, "TrapWarning", {0.95f, 0.2f, 0.1f, 0.35f}),
          {0.0f, 0.015f, 0.0f}, {kLevelRoadWidth - 0.4f, 0.01f, 1.2f});
  // Two wider than the road, so soldiers at the edges cannot run round the start zone.
  AddContact(zone, trap, {kLevelRoadWidth + 2.0f, 3.0f, 1.2f}, {0.0f, 1.5f, 0.0f});

  // Forward travel, height and the ball itself have nested nodes, so one can be moved without
  // disturbing the others. At x = -2.4 with radius 1.1 the ball covers -3.5 to -1.3.
  Node& mover = AddNode(root, "RootMoveForward", {-2.4f, 0.0f, 0.0f});
  Node& upDown = AddNode(mover, "RootMoveUpDown");
  const float radius = 1.1f;
  Node& ball = AddNode(upDown, "Ball", {0.0f, radius, 0.0f});
  // AddContact makes boxes, so the same wiring is done by hand for a sphere. The ball and the
  // start zone both report to this one trap.
  auto& contact = ball.AddComponent<engine::SphereCollider>(radius, Vector3(0.0f));
  contact.SetTrigger(true);
  ball.AddComponent<QB_TrapContact>().trap = &trap;
  Node& model = AddNode(ball, "BallModel");
  AddPart(model, "Stone", PrimitiveType::Sphere, Paint(world, "TrapBall", {0.42f, 0.4f, 0.42f, 1.0f}), Vector3(0.0f),
          Vector3(2.0f * radius), {}, true);
  engine::Material& band = Danger(world);
  // The bands stand 0.02 out from the stone and cross at right angles; on a plain sphere they are
  // what shows it rolling.
  AddPart(model, "BandA", PrimitiveType::Cylinder, band, Vector3(0.0f), {2.0f * radius + 0.04f, 0.12f, 2.0f * radius + 0.04f},
          {0.0f, 0.0f, 90.0f});
  AddPart(model, "BandB", PrimitiveType::Cylinder, band, Vector3(0.0f), {2.0f * radius + 0.04f, 0.12f, 2.0f * radius + 0.04f},
          {90.0f, 0.0f, 0.0f});
  // The shadow hangs beside the ball, not under it, so turning the ball or its model leaves the
  // disc flat.
  AddPart(upDown, "Shadow", PrimitiveType::Cylinder, prefab::Shade(world, "UnitShadow", {0.0f, 0.0f, 0.0f, 0.35f}),
          {0.0f, 0.02f, 0.0f}, {2.2f * radius, 0.005f, 2.2f * radius});

  trap.Trigger = &zone;
  trap.rootMoveForward = &mover;
  trap.rootMoveUpDown = &upDown;
  trap.Ball = &ball;
  trap.BallModel = &model;
  trap.moveSpeed = 9.0f;
  // Smaller than the default: the ball takes one lane of the road, not all of it.
  trap.contactRadius = 1.2f;
}

// ---------------------------------------------------------------- thorns

void BuildThornFloor(Node& root, ThornType type) {
  engine::World& world = root.GetWorld();
  auto& trap = root.AddComponent<QB_TrapThorn>();
  trap.type = type;
  trap.timeActiveTrap = 1.5f;
  trap.timeDeactiveTrap = 1.5f;
  // Fixed and timed floors cover one side of the road and leave a lane free
  // on the other; a switched floor closes the whole road until it is switched off.
  const float width = type == ThornType::Control ? kLevelRoadWidth - 0.4f : 2.6f;
  // A 2.6 wide floor moves by -0.5 * (8 - 2.6) = -2.7 and so covers x from -4 to -1.4, flush with
  // the road's edge. The 7.6 wide switched floor stays centred.
  const float offset = type == ThornType::Control ? 0.0f : -0.5f * (kLevelRoadWidth - width);
  Node& floor = AddNode(root, "Floor", {offset, 0.0f, 0.0f});
  AddPart(floor, "Plate", PrimitiveType::Box, DarkSteel(world), {0.0f, 0.01f, 0.0f}, {width, 0.02f, 4.0f});
  AddHazardStripes(floor, "EdgeNear", {0.0f, 0.025f, 2.1f}, width, {0.0f, 0.02f, 0.25f});
  AddHazardStripes(floor, "EdgeFar", {0.0f, 0.025f, -2.1f}, width, {0.0f, 0.02f, 0.25f});
  engine::Material& spike = Steel(world);
  engine::Material& hole = HazardDark(world);
  // Nine spikes over 7.6 and three over 2.6 both come out about 0.85 apart, so the two sizes look
  // equally dense.
  const int perRow = type == ThornType::Control ? 9 : 3;
  for (int row = 0; row < 3; ++row) {
    const float z = -1.25f + 1.25f * static_cast<float>(row);
    // Timed floors start lowered in their template; Init raises them.
    Node& thorns = AddNode(floor, "Thorns" + std::to_string(row),
                           {0.0f, type == ThornType::Time ? QB_TrapThorn::kLoweredHeight : 0.0f, z});
    for (int i = 0; i < perRow; ++i) {
      // Centres each spike in its share of the width: three over 2.6 stand at -0.867, 0 and 0.867.
      const float x = -0.5f * width + (static_cast<float>(i) + 0.5f) * width / static_cast<float>(perRow);
      AddPart(thorns, "Spike" + std::to_string(i), PrimitiveType::Cone, spike, {x, 0.4f, 0.0f}, {0.42f, 0.8f, 0.42f});
      // Holes belong to the floor, not to the row of thorns, so they stay on the plate when the
      // spikes go down.
      AddPart(floor, "Hole" + std::to_string(row) + "_" + std::to_string(i), PrimitiveType::Cylinder, hole,
              {x, 0.022f, z}, {0.5f, 0.004f, 0.5f});
    }
    // The box hangs on the row's node and sinks with it, so lowered spikes take their contact down
    // with them.
    AddContact(thorns, trap, {width, 0.8f, 0.7f}, {0.0f, 0.4f, 0.0f});
    // The rows are listed from z = -1.25 to 1.25, so the last entry is the one the crowd reaches
    // first.
    trap.thorns.push_back(&thorns);
  }
  if (type != ThornType::Control) return;
  // The switch in front of the spikes: run over it and they go down for good.
  Node& pad = AddNode(root, "Switch", {0.0f, 0.0f, 4.5f});
  AddPart(pad, "Frame", PrimitiveType::Box, HazardDark(world), {0.0f, 0.02f, 0.0f}, {5.2f, 0.04f, 1.6f});
  AddPart(pad, "Button", PrimitiveType::Box, Paint(world, "TrapSwitch", {0.2f, 0.6f, 0.98f, 1.0f}), {0.0f, 0.06f, 0.0f},
          {4.8f, 0.08f, 1.2f});
  // Lies flat at 0.11, just over the button's top at 0.10, so the text is not buried in it.
  Node& label = AddNode(pad, "Label", {0.0f, 0.11f, 0.0f}, {90.0f, 180.0f, 0.0f});
  label.AddComponent<engine::TextMesh>("SPIKES OFF", 0.6f, Vector4(1.0f)).sortingOrder = 1;
  // Not made with AddContact, because touching the switch must not count as touching the spikes;
  // this trigger serves the switch component on the same node.
  auto& zone = pad.AddComponent<engine::BoxCollider>(Vector3(5.0f, 2.0f, 1.4f), Vector3(0.0f, 1.0f, 0.0f));
  zone.SetTrigger(true);
  auto& off = pad.AddComponent<QB_DisableTrapController>();
  off.trap = &trap;
  off.collider = &zone;
}

// ---------------------------------------------------------------- bombs

void BuildBomb(Node& root, BombType type) {
  engine::World& world = root.GetWorld();
  auto& trap = root.AddComponent<QB_TrapBomb>();
  trap.type = type;
  // Set before the Reach disc is built, which takes its diameter of 3.2 from it. A radius changed
  // after that would no longer match the painted circle.
  trap.radius = 1.6f;
  trap.moveSpeed = 3.0f;
  const float travel = 3.0f;
  // A fixed bomb gets no rail and no limits, so its shuttle's limit pointers keep their defaults
  // although moveSpeed is set for both types.
  if (type == BombType::Moving) {
    AddRail(root, travel);
    trap.shuttle.limitLeft = &AddNode(root, "LimitLeft", {-travel, 0.0f, 0.0f});
    trap.shuttle.limitRight = &AddNode(root, "LimitRight", {travel, 0.0f, 0.0f});
  }
  // A fixed mine lies off the middle of the road.
  Node& bomb = AddNode(root, "Bomb", {type == BombType::Static ? 1.5f : 0.0f, 0.0f, 0.0f});
  // The blast reach, painted round the mine.
  AddPart(bomb, "Reach", PrimitiveType::Cylinder, Translucent(world, "TrapBlastReach", {0.95f, 0.15f, 0.1f, 0.22f}),
          {0.0f, 0.015f, 0.0f}, {2.0f * trap.radius, 0.005f, 2.0f * trap.radius});
  engine::Material& shell = Paint(world, "TrapMine", {0.16f, 0.17f, 0.16f, 1.0f});
  AddPart(bomb, "Shell", PrimitiveType::Sphere, shell, {0.0f, 0.45f, 0.0f}, Vector3(0.9f), {}, true);
  AddPart(bomb, "Band", PrimitiveType::Cylinder, Hazard(world), {0.0f, 0.45f, 0.0f}, {0.94f, 0.06f, 0.94f});
  for (int i = 0; i < 6; ++i) {
    // Prongs stand 60 degrees apart. The -90 turn about z lays the cone along +x and the -a turn
    // about y swings it to face outward: prong 1 sits at x = 0.25, z = 0.43 with a turn of -60.
    const float a = 2.0f * kPi * static_cast<float>(i) / 6.0f;
    AddPart(bomb, "Prong" + std::to_string(i), PrimitiveType::Cone, shell,
            {0.5f * std::cos(a), 0.45f, 0.5f * std::sin(a)}, {0.12f, 0.3f, 0.12f},
            {0.0f, -glm::degrees(a), -90.0f});
  }
  AddPart(bomb, "Fuse", PrimitiveType::Cylinder, DarkSteel(world), {0.0f, 0.95f, 0.0f}, {0.12f, 0.08f, 0.12f});
  AddPart(bomb, "Light", PrimitiveType::Sphere, Paint(world, "TrapMineLight", {1.0f, 0.1f, 0.05f, 1.0f}),
          {0.0f, 1.05f, 0.0f}, Vector3(0.18f));
  // The box reaches 0.7 from the bomb's centre, against 1.6 for the painted circle, so a touch
  // comes well inside the marked reach.
  trap.collider = &AddContact(bomb, trap, {1.4f, 1.6f, 1.4f}, {0.0f, 0.8f, 0.0f});
  trap.bomb = &bomb;
}

// ---------------------------------------------------------------- platforms

// The trap's own road surface where it replaces a road piece: a steel deck
// with the road's edge lines, full cell length.
void AddTrapDeck(Node& root, const std::string& name, Vector3 center, Vector3 size) {
  engine::World& world = root.GetWorld();
  // The y of center and size is ignored. Decks share one height, with the top at -0.09 + 0.1 =
  // 0.01, so they meet without a step.
  AddPart(root, name, PrimitiveType::Box, Paint(world, "TrapDeck", {0.45f, 0.47f, 0.5f, 1.0f}),
          {center.x, -0.09f, center.z}, {size.x, 0.2f, size.z});
}

// The chasm under a trap that replaced its road piece.
void AddPit(Node& root, Vector3 size) {
  engine::World& world = root.GetWorld();
  // size.y is ignored here too; the pit floor's top lies at -1.1, and the fire in BuildFlapTrap
  // has to stay above that.
  AddPart(root, "Pit", PrimitiveType::Box, Paint(world, "TrapPit", {0.04f, 0.04f, 0.05f, 1.0f}),
          {0.0f, -1.2f, 0.0f}, {size.x, 0.2f, size.z});
}

void BuildDropPlatform(Node& root, PlatformType type) {
  engine::World& world = root.GetWorld();
  auto& trap = root.AddComponent<QB_TrapPlatform>();
  trap.type = type;
  trap.moveSpeed = 2.0f;
  AddTrapDeck(root, "Deck", Vector3(0.0f), {kLevelRoadWidth, 0.0f, kLevelCellLength});
  const float width = type == PlatformType::Static ? 2.0f : 1.3f;
  const float length = type == PlatformType::Static ? 4.0f : 3.0f;
  const float travel = 3.2f;
  const float rest = 2.4f;
  // A hole under the middle of the crowd swallows it whole (soldiers close up
  // toward the middle as they go), so both kinds keep to one side of the road.
  if (type == PlatformType::Moving) {
    // Both limits lie on the positive side. The 1.3 wide door runs between centres 2.2 and 3.2 and
    // so stays within x = 1.55 to 3.85, short of the road's edge.
    trap.shuttle.limitLeft = &AddNode(root, "LimitLeft", {2.2f, 0.0f, 0.0f});
    trap.shuttle.limitRight = &AddNode(root, "LimitRight", {travel, 0.0f, 0.0f});
  }
  // The starting place must suit both types: it lies between the moving door's limits, and the
  // fixed door, 2 wide, covers 1.4 to 3.4 from there.
  Node& platform = AddNode(root, "Platform", {rest, 0.0f, 0.0f});
  // A trapdoor that gives way: dark, framed in hazard stripes, cracked across.
  AddPart(platform, "Door", PrimitiveType::Box, Paint(world, "TrapDoor", {0.1f, 0.09f, 0.09f, 1.0f}),
          {0.0f, 0.012f, 0.0f}, {width, 0.02f, length});
  // The extra 0.3 is the thickness of both side frames, 0.15 each, so the striped ends close the
  // corners.
  AddHazardStripes(platform, "FrameNear", {0.0f, 0.02f, 0.5f * length}, width + 0.3f, {0.0f, 0.03f, 0.18f});
  AddHazardStripes(platform, "FrameFar", {0.0f, 0.02f, -0.5f * length}, width + 0.3f, {0.0f, 0.03f, 0.18f});
  for (float side : {-1.0f, 1.0f}) {
    AddPart(platform, side < 0 ? "FrameL" : "FrameR", PrimitiveType::Box, Hazard(world),
            {side * 0.5f * (width + 0.15f), 0.02f, 0.0f}, {0.15f, 0.03f, length});
  }
  AddPart(platform, "Crack", PrimitiveType::Box, Paint(world, "TrapCrack", {0.35f, 0.3f, 0.28f, 1.0f}),
          {0.0f, 0.024f, 0.0f}, {0.06f, 0.005f, length * 0.9f}, {0.0f, 25.0f, 0.0f});
  // Matches the door without its frame, so stepping on the stripes alone is not yet a contact. It
  // is part of the platform and moves with it.
  AddContact(platform, trap, {width, 2.0f, length}, {0.0f, 1.0f, 0.0f});
  trap.platform = &platform;
}

// A floor button in front of a trap, at `z`.
QB_TrapButtonPush& AddButton(Node& root, float z, const char* text) {
  engine::World& world = root.GetWorld();
  Node& button = AddNode(root, "ButtonPush", {0.0f, 0.0f, z});
  AddPart(button, "Plate", PrimitiveType::Cylinder, HazardDark(world), {0.0f, 0.02f, 0.0f}, {3.0f, 0.02f, 3.0f});
  AddPart(button, "Cap", PrimitiveType::Cylinder, Danger(world), {0.0f, 0.1f, 0.0f}, {2.2f, 0.08f, 2.2f});
  Node& label = AddNode(button, "Label", {0.0f, 0.19f, 0.0f}, {90.0f, 180.0f, 0.0f});
  label.AddComponent<engine::TextMesh>(text, 0.45f, Vector4(1.0f)).sortingOrder = 1;
  auto& zone = button.AddComponent<engine::BoxCollider>(Vector3(2.6f, 2.0f, 2.6f), Vector3(0.0f, 1.0f, 0.0f));
  zone.SetTrigger(true);
  // The component does not learn here which trap it serves; the caller has to store its address in
  // the trap's ButtonPush, or the button stays unconnected.
  return button.AddComponent<QB_TrapButtonPush>();
}

// A small procedural flame pattern that scrolls across the fire pit.
engine::Material& FireMaterial(engine::World& world) {
  GameMaterials& materials = GameMaterials::Of(world);
  // Checked before Color creates the entry. Later fire traps in the same World then return early
  // and share the flames instead of filling the pixels again.
  const bool fresh = !materials.Has("TrapFire");
  engine::Material& fire = materials.Color("TrapFire", {1.0f, 1.0f, 1.0f, 1.0f});
  if (!fresh) return fire;
  engine::Texture& texture = materials.GetTexture("TrapFireFlames");
  texture.name = "TrapFireFlames";
  texture.width = 32;
  texture.height = 32;
  texture.rgba.resize(32 * 32 * 4);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // The inner sine shifts each row sideways, which makes the bands waver. Over 32 pixels 0.39
      // gives close to two full turns and 0.6 close to three, so opposite edges nearly match when
      // the pattern repeats.
      const float wave = 0.5f + 0.5f * std::sin(static_cast<float>(x) * 0.39f + std::sin(static_cast<float>(y) * 0.6f) * 2.0f);
      const float heat = std::clamp(0.35f + 0.65f * wave, 0.0f, 1.0f);
      // Pixels are stored row by row, four bytes each: x = 1, y = 2 starts at byte (2 * 32 + 1) *
      // 4 = 260.
      std::uint8_t* p = &texture.rgba[static_cast<size_t>((y * 32 + x) * 4)];
      p[0] = 255;
      // Heat runs from 0.35 to 1, so green goes from 80 to 230 and blue from 21 to 60: deep orange
      // to yellow. Keep the sums under 256, or the cast to a byte goes wrong.
      p[1] = static_cast<std::uint8_t>(60.0f + 170.0f * heat * heat);
      p[2] = static_cast<std::uint8_t>(20.0f + 40.0f * heat * heat * heat);
      p[3] = 255;
    }
  }
  texture.revision = 1;
  fire.lit = false;
  fire.SetTexture(engine::ShaderProperty::BaseMap, &texture);
  return fire;
}

void BuildFlapTrap(Node& root, PlatformPushType type) {
  engine::World& world = root.GetWorld();
  auto& trap = root.AddComponent<QB_TrapEnemyPlatformPush>();
  trap.TrapPushType = type;
  trap.TIME_DURATION_ANIM = 0.3f;
  trap.TIME_LIFE = 5.0f;
  const float half = 3.0f;  // the hole is 6 × 6 in the middle of the cell
  // The trap's own road round the hole.
  for (float side : {-1.0f, 1.0f}) {
    // Side decks are 1 wide, centred at 3.5, and run the whole cell; the other two are 6 by 2,
    // centred at z = 4 either way. Together they surround the hole without overlapping.
    AddTrapDeck(root, side < 0 ? "DeckL" : "DeckR", {side * 0.5f * (kHalfRoad + half), 0.0f, 0.0f},
                {kHalfRoad - half, 0.0f, kLevelCellLength});
    AddTrapDeck(root, side < 0 ? "DeckNear" : "DeckFar", {0.0f, 0.0f, side * 0.5f * (0.5f * kLevelCellLength + half)},
                {2.0f * half, 0.0f, 0.5f * kLevelCellLength - half});
  }
  AddPit(root, {2.0f * half, 0.0f, 2.0f * half});
  engine::Material& flap = Paint(world, "TrapFlap", {0.62f, 0.5f, 0.3f, 1.0f});
  if (type == PlatformPushType::Normal) {
    // Hinged at the sides; they swing up and open the hole.
    for (float side : {-1.0f, 1.0f}) {
      // The node sits on the hole's edge and the flap is set off toward the middle, so turning the
      // node swings the flap on its edge. The left hinge at -3 carries a flap from -3 to 0.
      Node& hinge = AddNode(root, side < 0 ? "PlatformLeft" : "PlatformRight", {side * half, 0.0f, 0.0f});
      AddPart(hinge, "Flap", PrimitiveType::Box, flap, {-side * 0.5f * half, -0.04f, 0.0f}, {half, 0.12f, 2.0f * half});
      AddHazardStripes(hinge, "Stripe", {-side * 0.5f * half, 0.025f, 0.0f}, half - 0.2f, {0.0f, 0.01f, 0.3f});
      (side < 0 ? trap.platformLeft : trap.platformRight) = &hinge;
    }
    // A node of its own, so the contact covers the whole hole and does not swing with the flaps.
    Node& hole = AddNode(root, "HoleCollider");
    AddContact(hole, trap, {2.0f * half, 2.0f, 2.0f * half}, {0.0f, 1.0f, 0.0f});
    trap.HoleCollider = &hole;
  } else {
    // Hinged front and back (turned a quarter round); a fire pit below.
    for (float side : {-1.0f, 1.0f}) {
      // The quarter turn points the hinge's x axis along -z, so the same flap offsets work as in
      // the other type: the left hinge at z = 3 carries a flap from 3 to 0.
      Node& hinge = AddNode(root, side < 0 ? "PlatformLeft" : "PlatformRight", {0.0f, 0.0f, -side * half},
                            {0.0f, 90.0f, 0.0f});
      AddPart(hinge, "Flap", PrimitiveType::Box, flap, {-side * 0.5f * half, -0.04f, 0.0f}, {half, 0.12f, 2.0f * half});
      AddHazardStripes(hinge, "Stripe", {-side * 0.5f * half, 0.025f, 0.0f}, half - 0.2f, {0.0f, 0.01f, 0.3f});
      (side < 0 ? trap.platformLeft : trap.platformRight) = &hinge;
    }
    // Lies at -0.9, above the pit floor, and is 5.9 across so that its sides do not touch the
    // decks.
    auto& flames = AddPart(root, "Fire", PrimitiveType::Box, FireMaterial(world), {0.0f, -0.9f, 0.0f},
                           {2.0f * half - 0.1f, 0.05f, 2.0f * half - 0.1f});
    auto& scroll = root.AddComponent<QB_TrapPlatformFirePushEffectScrollingUVs>();
    scroll.renderer = &flames;
    scroll.textureName = "_BaseMap";  // the property our shader samples
    scroll.uvAnimationRate = {0.15f, 0.6f};
    Node& fireParent = AddNode(root, "HoleColliderFireParent");
    AddContact(fireParent, trap, {2.0f * half, 2.0f, 2.0f * half}, {0.0f, 1.0f, 0.0f});
    // The fire type fills this pointer and leaves HoleCollider unset; the normal type does the
    // reverse. Code that uses either must go by TrapPushType.
    trap.HoleColliderFireParent = &fireParent;
  }
  trap.platformCenter = &AddNode(root, "PlatformCenter");
  // At 4.6 the button's trigger spans z = 3.3 to 5.9, so the crowd meets it before the hole, which
  // begins at 3.
  trap.ButtonPush = &AddButton(root, 4.6f, type == PlatformPushType::Fire ? "FIRE" : "DROP");
}

void BuildTurretPush(Node& root) {
  engine::World& world = root.GetWorld();
  auto& trap = root.AddComponent<QB_TrapEnemyBulletPush>();
  trap.GunID = "GT1";
  auto turret = [&](const char* name, float x, float z) {
    // Picks the inward lean: guns on the left are turned to 170 degrees and those on the right to
    // 190, so both fire toward -z and 10 degrees toward the middle.
    const float side = x < 0.0f ? -1.0f : 1.0f;
    Node& base = AddNode(root, name, {x, 0.0f, z});
    AddPart(base, "Base", PrimitiveType::Cylinder, DarkSteel(world), {0.0f, 0.3f, 0.0f}, {0.9f, 0.3f, 0.9f}, {}, true);
    AddPart(base, "Stripe", PrimitiveType::Cylinder, Hazard(world), {0.0f, 0.45f, 0.0f}, {0.94f, 0.05f, 0.94f});
    // Turned to fire ahead down the road (away from the crowd), a little inward.
    Node& head = AddNode(base, "Head", {0.0f, 0.9f, 0.0f}, {0.0f, 180.0f + side * 10.0f, 0.0f});
    AddPart(head, "Body", PrimitiveType::Box, Steel(world), Vector3(0.0f), {0.6f, 0.45f, 0.7f}, {}, true);
    AddPart(head, "Barrel", PrimitiveType::Cylinder, HazardDark(world), {0.0f, 0.05f, 0.55f}, {0.16f, 0.35f, 0.16f},
            {90.0f, 0.0f, 0.0f});
    // The muzzle is returned, not the base, so a trap's anchor carries the head's turn as well as
    // the place where shots start.
    return &AddNode(head, "Muzzle", {0.0f, 0.05f, 0.95f});
  };
  // Guns stand at 4.8 and their bases are 0.9 across, so the nearest edge, at 4.35, is off the
  // road.
  const float x = kHalfRoad + 0.8f;
  trap.gunLeft01Anchor = turret("GunLeft01", -x, 1.5f);
  trap.gunLeft02Anchor = turret("GunLeft02", -x, -1.5f);
  trap.gunRight01Anchor = turret("GunRight01", x, 1.5f);
  trap.gunRight02Anchor = turret("GunRight02", x, -1.5f);
  // No part of this trap has a contact box, so the button is the one thing here the crowd can
  // touch.
  trap.ButtonPush = &AddButton(root, 4.0f, "FIRE");
}

// ---------------------------------------------------------------- bridges

void BuildBridgeJumper(Node& root) {
  engine::World& world = root.GetWorld();
  root.SetTag("EnemyRig");
  engine::Material& skin = Paint(world, "BridgeJumper", {0.86f, 0.34f, 0.12f, 1.0f});
  engine::Material& dark = Paint(world, "BridgeJumperDark", {0.2f, 0.08f, 0.05f, 1.0f});
  Node& model = AddNode(root, "Model");
  AddPart(model, "Torso", PrimitiveType::Capsule, skin, {0.0f, 0.92f, 0.0f}, {0.36f, 0.3f, 0.3f});
  AddPart(model, "Head", PrimitiveType::Sphere, skin, {0.0f, 1.42f, 0.0f}, Vector3(0.32f));
  AddPart(model, "Bandana", PrimitiveType::Cylinder, dark, {0.0f, 1.5f, 0.0f}, {0.34f, 0.04f, 0.34f});
  // Limbs hang from hip and shoulder joints, which content/animations/jumper.anim swings.
  auto limb = [&](const char* name, Vector3 joint, float length, float thickness) {
    // The pivot sits at the joint and the mesh hangs half its length below, so a limb swings from
    // its top. A leg 0.64 long from a hip at 0.64 ends exactly at the road.
    Node& pivot = AddNode(model, name, joint);
    AddPart(pivot, "Mesh", PrimitiveType::Capsule, skin, {0.0f, -0.5f * length, 0.0f},
            {thickness, 0.5f * length, thickness});
  };
  for (float side : {-1.0f, 1.0f}) {
    limb(side < 0 ? "LegL" : "LegR", {side * 0.1f, 0.64f, 0.0f}, 0.64f, 0.13f);
    limb(side < 0 ? "ArmL" : "ArmR", {side * 0.22f, 1.12f, 0.0f}, 0.48f, 0.1f);
  }
  // Built by hand because the controller needs the node itself, while AddPart returns the
  // renderer.
  Node& shadow = AddNode(root, "Shadow", {0.0f, 0.02f, 0.0f});
  shadow.SetLocalScale({0.75f, 0.005f, 0.75f});
  shadow.AddComponent<engine::MeshRenderer>(PrimitiveType::Cylinder,
                                            &prefab::Shade(world, "BlobShadow", {0.0f, 0.0f, 0.0f, 0.35f}))
      .castShadows = false;

  auto& body = root.AddComponent<engine::Rigidbody>();
  body.SetMass(1.0f);
  body.SetUseGravity(false);
  // With gravity off and height and rotation frozen, the solver neither drops the jumper off the
  // bridge nor tips it over; the rise and fall of the jump cannot come from physics.
  body.SetConstraints(engine::RigidbodyConstraints::FreezePositionY | engine::RigidbodyConstraints::FreezeRotation);
  // Solid: the soldier it lands on meets it through a collision.
  auto& collider = root.AddComponent<engine::CapsuleCollider>(0.3f, 1.6f, Vector3(0.0f, 0.8f, 0.0f));
  auto& jumper = root.AddComponent<QB_EnemyBridgeController>();
  jumper.collider = &collider;
  jumper.rigidBody = &body;
  jumper.shadow = &shadow;
  // Up and down add up to the one second that BuildBridge counts on when it places the landing
  // line, so change these times and that distance together.
  jumper.TIME_JUMP_UP = 0.45f;
  jumper.TIME_DROP_DOWN = 0.55f;
  // A few per bridge: the engine's player moves them, no baked map needed.
  jumper.mAnimator = &AttachCharacterAnimation(root, "jumper", {});
}

void BuildBridge(Node& root, float deckHeight) {
  engine::World& world = root.GetWorld();
  auto& obstacle = root.AddComponent<QB_BridgeEnemyJumpController>();
  // The bridge holds just the name, so the jumper must be registered under this same constant, as
  // RegisterTrapPrefabs does.
  obstacle.jumperPrefab = std::string(kBridgeJumperPrefab);
  engine::Material& stone = Paint(world, "BridgeStone", {0.66f, 0.6f, 0.52f, 1.0f});
  // Comes to 11, so the deck ends at 5.5 each way, over pillars that stand from 4.6 to 5.6 beside
  // the road.
  const float span = kLevelRoadWidth + 3.0f;
  for (float side : {-1.0f, 1.0f}) {
    AddPart(root, side < 0 ? "PillarL" : "PillarR", PrimitiveType::Box, stone,
            {side * (kHalfRoad + 1.1f), 0.5f * deckHeight, 0.0f}, {1.0f, deckHeight, 2.6f}, {}, true);
  }
  // Centred 0.2 below deckHeight and 0.4 thick, so its top is exactly at deckHeight, where the
  // spawn point and the group stand.
  AddPart(root, "Deck", PrimitiveType::Box, Wood(world), {0.0f, deckHeight - 0.2f, 0.0f}, {span, 0.4f, 2.6f}, {}, true);
  for (float side : {-1.0f, 1.0f}) {
    AddPart(root, side < 0 ? "RailNear" : "RailFar", PrimitiveType::Box, Paint(world, "BridgeRail", {0.4f, 0.25f, 0.14f, 1.0f}),
            {0.0f, deckHeight + 0.45f, side * 1.2f}, {span, 0.12f, 0.12f});
  }
  for (int i = 0; i < 7; ++i) {
    // Spreads seven balusters evenly from -4.9 to 4.9, 0.6 in from each end of the deck.
    const float x = -0.5f * span + 0.6f + static_cast<float>(i) * (span - 1.2f) / 6.0f;
    for (float side : {-1.0f, 1.0f}) {
      // The empty colour is harmless because the rails above have already made "BridgeRail". Run
      // before them, this loop would create the material with all zeros and the rails would take
      // that over.
      AddPart(root, "Baluster" + std::to_string(i) + (side < 0 ? "N" : "F"), PrimitiveType::Box,
              Paint(world, "BridgeRail", {}), {x, deckHeight + 0.22f, side * 1.2f}, {0.1f, 0.45f, 0.1f});
    }
  }
  obstacle.spawnPoint = &AddNode(root, "SpawnPoint", {0.0f, deckHeight, 0.0f});
  Node& group = AddNode(root, "GroupEnemy", {0.0f, deckHeight, 0.0f});
  auto& moving = group.AddComponent<QB_GroupEnemyBridgeMoving>();
  // The markers hang from the root, not from the group, so they would not shift if the group
  // moves.
  moving.maxHeight = &AddNode(root, "MaxHeight", {0.0f, deckHeight + 2.5f, 0.0f});
  // The crowd meets the trigger a cell before the bridge; the jump takes
  // about a second, in which the crowd runs on to the landing line.
  moving.targetZPoint = &AddNode(root, "TargetZPoint", {0.0f, 0.0f, 1.0f});
  obstacle.GroupEnemy = &moving;
  Node& trigger = AddNode(root, "Trigger", {0.0f, 0.0f, 9.5f});
  // The bridge's own component takes the trap's place here, so the crowd's arrival reaches it
  // along the same path as a trap hit. From this trigger at 9.5 to the landing line at 1 the crowd
  // has 8.5 to run.
  AddContact(trigger, obstacle, {kLevelRoadWidth + 2.0f, 3.0f, 1.0f}, {0.0f, 1.5f, 0.0f});
}

void Register(engine::PrefabRegistry& prefabs, std::string_view id, std::function<void(Node&)> build) {
  // Ids are passed bare and ObstaclePrefabName makes the registered name, so a lookup by the bare
  // id would need the same call.
  prefabs.Register(engine::Prefab(ObstaclePrefabName(id), std::move(build)));
}

}  // namespace

void RegisterTrapPrefabs(engine::World& world) {
  engine::PrefabRegistry& prefabs = world.GetPrefabs();
  Register(prefabs, "AxeSwing", BuildAxeSwing);
  Register(prefabs, "Axe360", BuildAxe360);
  Register(prefabs, "GreatAxe", BuildGreatAxe);
  Register(prefabs, "SawSlide", BuildSawSlide);
  Register(prefabs, "SawStatic", BuildSawStatic);
  Register(prefabs, "BallRoll", BuildBallRoll);
  // Builders with variants take a second argument, which the lambda fixes so that the registry
  // sees a plain function of the root.
  Register(prefabs, "ThornStatic", [](Node& root) { BuildThornFloor(root, ThornType::Static); });
  Register(prefabs, "ThornTime", [](Node& root) { BuildThornFloor(root, ThornType::Time); });
  Register(prefabs, "ThornControl", [](Node& root) { BuildThornFloor(root, ThornType::Control); });
  Register(prefabs, "BombStatic", [](Node& root) { BuildBomb(root, BombType::Static); });
  Register(prefabs, "BombMoving", [](Node& root) { BuildBomb(root, BombType::Moving); });
  Register(prefabs, "PlatformStatic", [](Node& root) { BuildDropPlatform(root, PlatformType::Static); });
  Register(prefabs, "PlatformMoving", [](Node& root) { BuildDropPlatform(root, PlatformType::Moving); });
  Register(prefabs, "PlatformPush", [](Node& root) { BuildFlapTrap(root, PlatformPushType::Normal); });
  Register(prefabs, "PlatformPushFire", [](Node& root) { BuildFlapTrap(root, PlatformPushType::Fire); });
  Register(prefabs, "TurretPush", BuildTurretPush);
  // The two bridges differ in deck height alone; pillars, rails, spawn point and MaxHeight follow
  // from it, while the jumper's times stay the same.
  Register(prefabs, "ObsBridge01", [](Node& root) { BuildBridge(root, 3.0f); });
  Register(prefabs, "ObsBridge02", [](Node& root) { BuildBridge(root, 5.0f); });
  // Registered under its plain name, without ObstaclePrefabName, because BuildBridge hands that
  // same constant to the bridge.
  prefabs.Register(engine::Prefab(std::string(kBridgeJumperPrefab), BuildBridgeJumper));
}

}  // namespace game
