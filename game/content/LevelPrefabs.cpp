/*
 * Builds the game's level content from primitive shapes: themed road pieces, roadside props, the
 * finish with its arena, the end trigger, the stair step and the particle effects.
 * RegisterLevelPrefabs pairs template names with builder functions, and a builder fills the root
 * node it is handed with child nodes and components, linking them through raw pointers. Road
 * pieces share one frame: the road runs along +Z, its surface lies at y = 0, and the -Z side faces
 * the incoming crowd. Pieces fit together because their sizes come from kLevelRoadWidth and
 * kLevelCellLength. The level template also reads the world's GameTables, so those must exist
 * before it is built.
 */
#include "game/content/LevelPrefabs.h"

#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/pool/PoolManager.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/TextMesh.h"
#include "game/tables/AuthoredTables.h"
#include "game/content/GameMaterials.h"
#include "game/content/PrefabParts.h"
#include "game/content/GameScene.h"
#include "game/content/UnitPrefabs.h"
#include "game/effects/QB_AutoDestroy.h"
#include "game/effects/QB_EffectController.h"
#include "game/effects/SelfReturnToPool.h"
#include "game/level/EndGameTrigger.h"
#include "game/level/QB_CurzePoint.h"
#include "game/level/QB_ForkRoadController.h"
#include "game/level/QB_LevelController.h"
#include "game/level/QB_LevelObjectAnchor.h"
#include "game/level/QB_StepController.h"

#include <cmath>
#include <string>
#include <vector>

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

constexpr float kHalfRoad = 0.5f * kLevelRoadWidth;
// Distance from a piece's origin to the end of its road: a straight piece covers -kHalfCell to
// +kHalfCell along Z, and a fork's entry and exit arms are each this long.
constexpr float kHalfCell = 0.5f * kLevelCellLength;

// ---------------------------------------------------------------- helpers

engine::BoxCollider& AddTrigger(Node& node, Vector3 size, Vector3 center) {
  auto& box = node.AddComponent<engine::BoxCollider>(size, center);
  box.SetTrigger(true);
  return box;
}

// Unit direction on the ground for a yaw in degrees. Yaw 0 gives +Z, straight down the road, and
// yaw 90 gives +X, so a positive turn bends right and a negative one bends left.
Vector3 Heading(float yawDegrees) {
  const float a = glm::radians(yawDegrees);
  return {std::sin(a), 0.0f, std::cos(a)};
}

// ---------------------------------------------------------------- themes

struct ThemeLook {
  int id = 1;
  // Becomes part of the material names in ThemeMaterial, so two looks with different colours need
  // different names.
  const char* name = "Meadow";
  Vector4 road;
  Vector4 ground;
  Vector4 curb;
  Vector4 line;
};

// Any id other than 2 or 3 gets the meadow look, including its id and name, so an unknown theme
// still builds. PropsOf falls back the same way; a new theme needs a case in both switches.
ThemeLook LookOf(int themeId) {
  switch (themeId) {
    case 2:  // desert: a packed clay track through pale sand
      return {2, "Desert", {0.74f, 0.52f, 0.34f, 1.0f}, {0.95f, 0.84f, 0.6f, 1.0f}, {0.55f, 0.36f, 0.22f, 1.0f},
              {0.98f, 0.93f, 0.8f, 1.0f}};
    case 3:  // snow: an icy road between snowfields
      return {3, "Snow", {0.46f, 0.54f, 0.66f, 1.0f}, {0.94f, 0.96f, 1.0f, 1.0f}, {0.3f, 0.42f, 0.6f, 1.0f},
              {1.0f, 1.0f, 1.0f, 1.0f}};
    default:  // meadow: asphalt with grass on both sides
      return {1, "Meadow", {0.27f, 0.28f, 0.31f, 1.0f}, {0.44f, 0.7f, 0.34f, 1.0f}, {0.93f, 0.93f, 0.93f, 1.0f},
              {0.98f, 0.98f, 0.95f, 1.0f}};
  }
}

// Puts the theme into the material name, for example "Road_Desert_Curb", so one theme's curb
// colour does not share a name with another's.
engine::Material& ThemeMaterial(engine::World& world, const ThemeLook& look, const char* part, Vector4 color) {
  return Paint(world, std::string("Road_") + look.name + "_" + part, color);
}

// ---------------------------------------------------------------- decorations

void BuildTree(Node& root) {
  engine::World& world = root.GetWorld();
  AddPart(root, "Trunk", PrimitiveType::Cylinder, Paint(world, "DecoBark", {0.45f, 0.3f, 0.18f, 1.0f}),
          {0.0f, 0.8f, 0.0f}, {0.35f, 0.8f, 0.35f}, {}, true);
  auto& leaves = Paint(world, "DecoLeaves", {0.2f, 0.55f, 0.22f, 1.0f});
  AddPart(root, "Crown", PrimitiveType::Sphere, leaves, {0.0f, 2.3f, 0.0f}, {1.9f, 1.7f, 1.9f}, {}, true);
  AddPart(root, "CrownTop", PrimitiveType::Sphere, leaves, {0.25f, 3.1f, 0.1f}, {1.1f, 1.0f, 1.1f});
}

void BuildBush(Node& root) {
  auto& leaves = Paint(root.GetWorld(), "DecoBush", {0.28f, 0.62f, 0.25f, 1.0f});
  AddPart(root, "BushA", PrimitiveType::Sphere, leaves, {0.0f, 0.35f, 0.0f}, {1.1f, 0.8f, 1.0f}, {}, true);
  AddPart(root, "BushB", PrimitiveType::Sphere, leaves, {0.55f, 0.28f, 0.2f}, {0.8f, 0.6f, 0.8f});
}

// The material name is a parameter along with the colour, because differently coloured rocks must
// not be painted under one name.
void BuildRock(Node& root, Vector4 color, const char* material) {
  auto& stone = Paint(root.GetWorld(), material, color);
  AddPart(root, "Rock", PrimitiveType::Sphere, stone, {0.0f, 0.3f, 0.0f}, {1.2f, 0.75f, 0.9f}, {0.0f, 0.0f, 8.0f},
          true);
  AddPart(root, "Pebble", PrimitiveType::Sphere, stone, {0.7f, 0.15f, 0.3f}, {0.5f, 0.35f, 0.45f});
}

void BuildCone(Node& root) {
  engine::World& world = root.GetWorld();
  AddPart(root, "Cone", PrimitiveType::Cone, Paint(world, "DecoConeOrange", {0.98f, 0.45f, 0.1f, 1.0f}),
          {0.0f, 0.4f, 0.0f}, {0.5f, 0.8f, 0.5f}, {}, true);
  AddPart(root, "Stripe", PrimitiveType::Cylinder, Paint(world, "DecoConeStripe", {1.0f, 1.0f, 1.0f, 1.0f}),
          {0.0f, 0.45f, 0.0f}, {0.31f, 0.05f, 0.31f});
  // The colour is left empty here; the orange is given with the same name on the cone above, so
  // the two names must stay equal and that call must stay first.
  AddPart(root, "Base", PrimitiveType::Box, Paint(world, "DecoConeOrange", {}), {0.0f, 0.03f, 0.0f},
          {0.65f, 0.06f, 0.65f});
}

void BuildCactus(Node& root) {
  auto& green = Paint(root.GetWorld(), "DecoCactus", {0.3f, 0.58f, 0.3f, 1.0f});
  AddPart(root, "Stem", PrimitiveType::Capsule, green, {0.0f, 1.2f, 0.0f}, {0.55f, 1.2f, 0.55f}, {}, true);
  AddPart(root, "ArmL", PrimitiveType::Capsule, green, {-0.5f, 1.5f, 0.0f}, {0.3f, 0.45f, 0.3f});
  AddPart(root, "ArmLJoint", PrimitiveType::Capsule, green, {-0.3f, 1.15f, 0.0f}, {0.28f, 0.25f, 0.28f},
          {0.0f, 0.0f, 90.0f});
  AddPart(root, "ArmR", PrimitiveType::Capsule, green, {0.45f, 1.9f, 0.0f}, {0.28f, 0.4f, 0.28f});
  AddPart(root, "ArmRJoint", PrimitiveType::Capsule, green, {0.28f, 1.6f, 0.0f}, {0.26f, 0.22f, 0.26f},
          {0.0f, 0.0f, 90.0f});
}

void BuildPine(Node& root) {
  engine::World& world = root.GetWorld();
  AddPart(root, "Trunk", PrimitiveType::Cylinder, Paint(world, "DecoBark", {0.45f, 0.3f, 0.18f, 1.0f}),
          {0.0f, 0.4f, 0.0f}, {0.3f, 0.4f, 0.3f});
  auto& needles = Paint(world, "DecoPine", {0.12f, 0.38f, 0.28f, 1.0f});
  auto& snow = Paint(world, "DecoSnow", {0.97f, 0.98f, 1.0f, 1.0f});
  AddPart(root, "Low", PrimitiveType::Cone, needles, {0.0f, 1.5f, 0.0f}, {2.0f, 1.6f, 2.0f}, {}, true);
  AddPart(root, "Mid", PrimitiveType::Cone, needles, {0.0f, 2.5f, 0.0f}, {1.5f, 1.4f, 1.5f});
  AddPart(root, "Top", PrimitiveType::Cone, snow, {0.0f, 3.3f, 0.0f}, {0.8f, 0.9f, 0.8f});
}

void BuildSnowman(Node& root) {
  engine::World& world = root.GetWorld();
  auto& snow = Paint(world, "DecoSnow", {0.97f, 0.98f, 1.0f, 1.0f});
  AddPart(root, "Base", PrimitiveType::Sphere, snow, {0.0f, 0.45f, 0.0f}, Vector3(0.9f), {}, true);
  AddPart(root, "Belly", PrimitiveType::Sphere, snow, {0.0f, 1.1f, 0.0f}, Vector3(0.65f));
  AddPart(root, "Head", PrimitiveType::Sphere, snow, {0.0f, 1.6f, 0.0f}, Vector3(0.45f));
  // Tipped by -90 degrees about X, so a cone that points up ends up pointing to -Z, the side the
  // crowd comes from.
  AddPart(root, "Nose", PrimitiveType::Cone, Paint(world, "DecoCarrot", {0.98f, 0.5f, 0.1f, 1.0f}),
          {0.0f, 1.6f, -0.3f}, {0.1f, 0.3f, 0.1f}, {-90.0f, 0.0f, 0.0f});
  AddPart(root, "Hat", PrimitiveType::Cylinder, Paint(world, "DecoHat", {0.12f, 0.12f, 0.14f, 1.0f}),
          {0.0f, 1.9f, 0.0f}, {0.35f, 0.15f, 0.35f});
}

// The builder is a plain function pointer taking just the root node, so a builder with more
// parameters needs a small wrapper to fit the table.
struct DecorationKind {
  const char* prefab;
  void (*build)(Node&);
};

// These three wrappers fix the colour and material name of BuildRock, which gives it the signature
// that the table and PropsOf need.
void BuildGreyRock(Node& root) { BuildRock(root, {0.55f, 0.56f, 0.58f, 1.0f}, "DecoRock"); }
void BuildRedRock(Node& root) { BuildRock(root, {0.72f, 0.42f, 0.3f, 1.0f}, "DecoRedRock"); }
void BuildIceRock(Node& root) { BuildRock(root, {0.7f, 0.84f, 0.95f, 1.0f}, "DecoIceRock"); }

const DecorationKind kDecorations[] = {
    {"Deco_Tree", BuildTree},       {"Deco_Bush", BuildBush},     {"Deco_Rock", BuildGreyRock},
    {"Deco_Cone", BuildCone},       {"Deco_Cactus", BuildCactus}, {"Deco_RedRock", BuildRedRock},
    {"Deco_Pine", BuildPine},       {"Deco_Snowman", BuildSnowman}, {"Deco_IceRock", BuildIceRock},
};

// What grows beside each theme's road, in the order the props are set out.
std::vector<void (*)(Node&)> PropsOf(int themeId) {
  // Every list holds six builders, one for each entry of kPropSpots. BuildDecord uses the list's
  // index on that array without a bounds check, so a list must not grow past the number of spots.
  // Repeating a builder is fine, since each prop gets its own node.
  switch (themeId) {
    case 2: return {BuildCactus, BuildRedRock, BuildCactus, BuildRedRock, BuildCone, BuildCactus};
    case 3: return {BuildPine, BuildSnowman, BuildPine, BuildIceRock, BuildPine, BuildCone};
    default: return {BuildTree, BuildBush, BuildTree, BuildGreyRock, BuildTree, BuildCone};
  }
}

// Props stand well off the road on both sides; each piece shows about half of them.
const Vector3 kPropSpots[] = {{-7.5f, 0.0f, -2.5f}, {8.0f, 0.0f, 1.5f},   {11.5f, 0.0f, -1.0f},
                              {-11.5f, 0.0f, 2.0f}, {-6.2f, 0.0f, 3.6f}, {6.0f, 0.0f, -3.8f}};

// Builds one theme's props under a single "Decor_<id>" node and records both that node and the
// separate props. The result is returned by value, but its pointers refer to nodes inside the
// piece, so moving a recorded prop moves the real one, as BuildForkPiece does.
Decord BuildDecord(Node& piece, int themeId) {
  Decord set;
  set.ThemeID = themeId;
  set.Root = &AddNode(piece, "Decor_" + std::to_string(themeId));
  const std::vector<void (*)(Node&)> props = PropsOf(themeId);
  for (size_t i = 0; i < props.size(); ++i) {
    // The spot is set on the prop's own node, and the builder then works around that node's
    // origin, so the same builder also serves as a standalone template.
    Node& prop = AddNode(*set.Root, "Prop" + std::to_string(i), kPropSpots[i]);
    props[i](prop);
    set.DecordTransforms.push_back(&prop);
  }
  return set;
}

// ---------------------------------------------------------------- road pieces

// A slab of road with curbs and lane markings, centred on `center`, `length` long, turned by `yaw`.
Node& AddRoadSlab(Node& piece, const ThemeLook& look, const std::string& name, Vector3 center, float length,
                  float yaw, bool curbs) {
  // The yaw is set on the slab node alone; surface, lines and curbs are placed in its local space
  // and turn with it.
  engine::World& world = piece.GetWorld();
  Node& slab = AddNode(piece, name, center, {0.0f, yaw, 0.0f});
  // The box is 0.2 thick and centred at y = -0.1, which puts its top at exactly y = 0. Markings,
  // curbs and the finish line are given heights that rely on this.
  AddPart(slab, "Surface", PrimitiveType::Box, ThemeMaterial(world, look, "Surface", look.road), {0.0f, -0.1f, 0.0f},
          {kLevelRoadWidth, 0.2f, length});
  engine::Material& line = ThemeMaterial(world, look, "Line", look.line);
  // Runs once for the left edge and once for the right. The curb is 0.4 wide and centred 0.2
  // outside the road edge, so its inner face is flush with the surface, while the edge line lies
  // 0.45 inside.
  for (float side : {-1.0f, 1.0f}) {
    AddPart(slab, side < 0 ? "EdgeL" : "EdgeR", PrimitiveType::Box, line, {side * (kHalfRoad - 0.45f), 0.005f, 0.0f},
            {0.15f, 0.01f, length});
    if (curbs) {
      AddPart(slab, side < 0 ? "CurbL" : "CurbR", PrimitiveType::Box, ThemeMaterial(world, look, "Curb", look.curb),
              {side * (kHalfRoad + 0.2f), 0.05f, 0.0f}, {0.4f, 0.3f, length});
    }
  }
  // Dashes down the middle, two per full cell.
  const int dashes = std::max(1, static_cast<int>(std::lround(length / 5.0f)));
  // Splits the slab into equal shares and centres a dash in each. A length of 10 gives two dashes
  // at z = -2.5 and 2.5; the fork's 4 long stub gives 4 / 5 = 0.8, rounded to one dash at z = 0.
  // The minimum of one keeps a slab shorter than 2.5 from losing its marking.
  for (int d = 0; d < dashes; ++d) {
    const float z = -0.5f * length + (static_cast<float>(d) + 0.5f) * (length / static_cast<float>(dashes));
    AddPart(slab, "Dash" + std::to_string(d), PrimitiveType::Box, line, {0.0f, 0.005f, z}, {0.18f, 0.01f, 2.0f});
  }
  return slab;
}

void AddGround(Node& piece, const ThemeLook& look, float length) {
  // Lies 0.06 below the road surface, so the road covers it without the two sharing a depth. The
  // plane measures 10 units per unit of scale, hence the division of the length by 10.
  AddPart(piece, "Ground", PrimitiveType::Plane, ThemeMaterial(piece.GetWorld(), look, "Ground", look.ground),
          {0.0f, -0.06f, 0.0f}, {7.0f, 1.0f, length / 10.0f});
}

// The one anchor of a piece: it faces back along the road, toward the crowd
// coming in, so enemies sent from it run at the crowd and gates face it.
QB_LevelObjectAnchor& AddAnchor(Node& piece, Node& road, QB_RoadController& controller) {
  // Sits at the piece's origin. The trigger reaches one unit past each road edge and from the
  // ground up to y = 4, so a crowd at the very edge still crosses it.
  Node& node = AddNode(piece, "Anchor", Vector3(0.0f), {0.0f, 180.0f, 0.0f});
  AddTrigger(node, {kLevelRoadWidth + 2.0f, 4.0f, 1.0f}, {0.0f, 2.0f, 0.0f});
  auto& anchor = node.AddComponent<QB_LevelObjectAnchor>();
  anchor.road = &road;
  // The controller keeps a raw pointer to the anchor, and the anchor one to its road slab. All of
  // them belong to the same piece, so none of these nodes should be destroyed on its own.
  controller.listAnchor.push_back(&anchor);
  return anchor;
}

void BuildStraightPiece(Node& root, int themeId) {
  const ThemeLook look = LookOf(themeId);
  auto& road = root.AddComponent<QB_RoadController>();
  AddGround(root, look, kLevelCellLength);
  // The slab has to exist before the anchor is added, because AddAnchor stores its address.
  Node& slab = AddRoadSlab(root, look, "Road", Vector3(0.0f), kLevelCellLength, 0.0f, true);
  AddAnchor(root, slab, road);
  road.Decords.push_back(BuildDecord(root, themeId));
}

// A curve marker: a trigger across the road, tagged for where the curve begins or ends.
QB_CurzePoint& AddCurvePoint(Node& parent, const char* name, const char* tag, Vector3 position, float yaw) {
  // The node's yaw turns the trigger with the road, so the thin 0.5 deep box stays square across a
  // bent branch as well.
  Node& node = AddNode(parent, name, position, {0.0f, yaw, 0.0f});
  node.SetTag(tag);
  AddTrigger(node, {kLevelRoadWidth + 2.0f, 4.0f, 0.5f}, {0.0f, 2.0f, 0.0f});
  return node.AddComponent<QB_CurzePoint>();
}

// A yellow chevron board on the outside of a bend.
void AddBendSign(Node& parent, Vector3 position, float yaw, bool pointsRight) {
  engine::World& world = parent.GetWorld();
  Node& sign = AddNode(parent, "BendSign", position, {0.0f, yaw, 0.0f});
  AddPart(sign, "Pole", PrimitiveType::Cylinder, Paint(world, "SignPole", {0.6f, 0.6f, 0.62f, 1.0f}),
          {0.0f, 0.9f, 0.0f}, {0.12f, 0.9f, 0.12f});
  AddPart(sign, "Board", PrimitiveType::Box, Paint(world, "SignBoard", {1.0f, 0.82f, 0.1f, 1.0f}),
          {0.0f, 2.1f, 0.0f}, {1.8f, 0.8f, 0.1f}, {}, true);
  // The board is 0.1 thick, so its front face is at z = -0.05; the text sits 0.02 before it, on
  // the side of the incoming crowd.
  Node& label = AddNode(sign, "Chevrons", {0.0f, 2.1f, -0.07f});
  auto& text = label.AddComponent<engine::TextMesh>(pointsRight ? ">>>" : "<<<", 0.7f, Vector4(0.1f, 0.1f, 0.1f, 1.0f));
  text.sortingOrder = 1;
}

// A fork: the road goes on bent toward `direction`, the other branch ends at
// a barrier. The crowd steers through the bend between the two curve markers.
void BuildForkPiece(Node& root, int themeId, ForkDirection direction) {
  engine::World& world = root.GetWorld();
  const ThemeLook look = LookOf(themeId);
  // The sign of the turn decides the whole layout: the open road leaves at `turn` and the blocked
  // stub at the mirrored angle. A right fork has a positive turn, so `out` leans to +X and
  // `stubDir` to -X.
  const float turn = direction == ForkDirection::Right ? kForkTurnDegrees : -kForkTurnDegrees;
  const Vector3 out = Heading(turn);
  const Vector3 stubDir = Heading(-turn);

  auto& fork = root.AddComponent<QB_ForkRoadController>();
  // Longer than the ground of a straight piece and shifted forward: 18 units centred at z = 2, so
  // it reaches from z = -7 to 11 and carries the two branches as well.
  AddPart(root, "Ground", PrimitiveType::Plane, ThemeMaterial(world, look, "Ground", look.ground), {0.0f, -0.06f, 2.0f},
          {7.0f, 1.0f, 1.8f});
  // Covers z from -kHalfCell to 0, so the entry meets the previous piece at one end and the bend
  // at the origin.
  Node& entry = AddRoadSlab(root, look, "Road", {0.0f, 0.0f, -0.5f * kHalfCell}, kHalfCell, 0.0f, true);
  // A road-wide disc at the origin fills the wedge that would gape on the outer side where slabs
  // meet at an angle.
  AddPart(root, "Joint", PrimitiveType::Cylinder, ThemeMaterial(world, look, "Surface", look.road), {0.0f, -0.1f, 0.0f},
          {kLevelRoadWidth, 0.1f, kLevelRoadWidth});
  AddRoadSlab(root, look, "RoadOut", out * (0.5f * kHalfCell), kHalfCell, turn, true);
  // The branch not taken: a short stub closed by a striped barrier.
  AddRoadSlab(root, look, "RoadStub", stubDir * 3.0f, 4.0f, -turn, false);
  // The stub is 4 long and centred 3 units out, so it ends 5 units from the origin; the barrier
  // stands at 5.2, just past that end and turned to cross it.
  Node& barrier = AddNode(root, "Barrier", stubDir * 5.2f + Vector3(0.0f, 0.0f, 0.0f), {0.0f, -turn, 0.0f});
  // Six boards, red first, spaced by their own width of 1.32 so that they touch. Their centres run
  // from -3.3 to 3.3, which closes x from -3.96 to 3.96. Spacing and width must change together.
  for (int i = 0; i < 6; ++i) {
    const bool red = i % 2 == 0;
    AddPart(barrier, "Stripe" + std::to_string(i), PrimitiveType::Box,
            Paint(world, red ? "BarrierRed" : "BarrierWhite", red ? Vector4(0.9f, 0.15f, 0.12f, 1.0f) : Vector4(1.0f)),
            {-3.3f + 1.32f * static_cast<float>(i), 0.8f, 0.0f}, {1.32f, 0.7f, 0.3f}, {}, i == 0);
  }

  // The anchor stands at the bend, where the origin is, but names the entry slab as its road.
  AddAnchor(root, entry, fork);

  // The bend starts 3 units before the origin and ends half a unit before the exit arm does, so
  // the closing marker is still on this piece and is crossed before the next one begins.
  QB_CurzePoint& begin = AddCurvePoint(root, "CurveBegin", "CurzePointBegin", {0.0f, 0.0f, -3.0f}, 0.0f);
  QB_CurzePoint& end = AddCurvePoint(root, "CurveEnd", "CurzePointEnd", out * (kHalfCell - 0.5f), turn);
  begin.endPoint = &end.GetNode();
  // The end marker points at itself, so either marker leads to the same end node and a reader of
  // endPoint needs no special case.
  end.endPoint = &end.GetNode();

  // A full cell out along the new heading, although the exit arm is just half a cell long. A
  // straight piece centred there with the same yaw begins half a cell before its own centre,
  // exactly where this arm stops.
  fork.exitPoint = &AddNode(root, "ExitPoint", out * kLevelCellLength, {0.0f, turn, 0.0f});
  // The side away from the turn: -1, the left, for a right fork. It places the bend sign and,
  // further down, tells which props are in the way of the exit road.
  const float outside = direction == ForkDirection::Right ? -1.0f : 1.0f;
  AddBendSign(root, {outside * (kHalfRoad + 1.6f), 0.0f, 1.5f}, 0.0f, direction == ForkDirection::Right);
  fork.Decords.push_back(BuildDecord(root, themeId));
  // The fork's own props must keep clear of the road going on.
  for (Node* prop : fork.Decords.back().DecordTransforms) {
    // A negative product means the prop is on the side the road turns to. In a right fork
    // `outside` is -1, so the prop at x = 8, z = 1.5 is moved back to z = -4.5, beside the entry,
    // while props with negative x stay put.
    const Vector3 p = prop->GetLocalPosition();
    if (p.x * outside < 0.0f) prop->SetLocalPosition({p.x, 0.0f, p.z - 6.0f});
  }
}

// A curve marker pair on its own, for looking at.
void BuildCurvePointPreview(Node& root) {
  engine::World& world = root.GetWorld();
  // The first entry names std::tuple so that the element type can be deduced; the second is then
  // converted to it. The posts carry the same tags as the real markers, but get no trigger and no
  // QB_CurzePoint here.
  for (const auto& [name, tag, z] : {std::tuple{"Begin", "CurzePointBegin", -1.0f}, {"End", "CurzePointEnd", 1.0f}}) {
    Node& post = AddNode(root, name, {0.0f, 0.0f, z});
    post.SetTag(tag);
    AddPart(post, "Post", PrimitiveType::Cylinder, Paint(world, "SignPole", {0.6f, 0.6f, 0.62f, 1.0f}),
            {0.0f, 0.6f, 0.0f}, {0.1f, 0.6f, 0.1f});
    AddPart(post, "Arrow", PrimitiveType::Cone, Paint(world, "SignBoard", {1.0f, 0.82f, 0.1f, 1.0f}),
            {0.0f, 1.3f, 0.0f}, {0.4f, 0.5f, 0.4f}, {90.0f, 0.0f, 0.0f});
  }
}

// ---------------------------------------------------------------- the finish

// The black and white line across the road, the arch with its banner and the flags.
void BuildFinish(Node& finish) {
  engine::World& world = finish.GetWorld();
  engine::Material& black = Paint(world, "FinishBlack", {0.08f, 0.08f, 0.09f, 1.0f});
  engine::Material& white = Paint(world, "FinishWhite", {0.98f, 0.98f, 0.98f, 1.0f});
  const int squares = 10;
  // Derived from the road width, so ten squares fill the road exactly, whatever that width is.
  const float size = kLevelRoadWidth / static_cast<float>(squares);
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i < squares; ++i) {
      // Adding the row shifts the pattern by one square: square 0 is black in row 0 and white in
      // row 1, which makes a checkerboard and not stripes.
      const bool dark = (i + row) % 2 == 0;
      // The half-square offset centres the first square inside the left edge and the last inside
      // the right. Each tile spans y from 0.002 to 0.022, clear of the road surface and above the
      // lane markings, which end at 0.01.
      AddPart(finish, "Check" + std::to_string(row) + "_" + std::to_string(i), PrimitiveType::Box, dark ? black : white,
              {-kHalfRoad + size * (static_cast<float>(i) + 0.5f), 0.012f, size * (static_cast<float>(row) + 0.5f)},
              {size, 0.02f, size});
    }
  }
  engine::Material& post = Paint(world, "FinishPost", {0.95f, 0.95f, 0.97f, 1.0f});
  engine::Material& banner = Paint(world, "FinishBanner", {0.88f, 0.16f, 0.14f, 1.0f});
  for (float side : {-1.0f, 1.0f}) {
    AddPart(finish, side < 0 ? "PostL" : "PostR", PrimitiveType::Cylinder, post, {side * (kHalfRoad + 0.7f), 2.6f, 0.4f},
            {0.45f, 2.6f, 0.45f}, {}, true);
  }
  // Reaches 1.1 past each road edge, so it covers the tops of the posts, which stand 0.7 outside.
  AddPart(finish, "Banner", PrimitiveType::Box, banner, {0.0f, 5.4f, 0.4f}, {kLevelRoadWidth + 2.2f, 1.3f, 0.35f});
  // The banner's front face is at z = 0.4 - 0.175 = 0.225, so the text at 0.2 floats just before
  // it and is not buried in the box.
  Node& label = AddNode(finish, "Label", {0.0f, 5.4f, 0.2f});
  auto& text = label.AddComponent<engine::TextMesh>("FINISH", 1.0f, Vector4(1.0f));
  text.sortingOrder = 1;
  // Little flags along the banner.
  const Vector4 flagColors[] = {{1.0f, 0.82f, 0.1f, 1.0f}, {0.2f, 0.52f, 0.96f, 1.0f}, {0.3f, 0.78f, 0.35f, 1.0f}};
  // Nine flags from x = -4.4 to 4.4. The banner's lower edge is at 5.4 - 0.65 = 4.75, and the
  // flags are centred 0.3 below it, half their 0.6 height, so they hang from it point down. They
  // share one white material, and their colours come from the tint on each renderer, repeating
  // every three flags.
  for (int i = 0; i < 9; ++i) {
    auto& flag = AddPart(finish, "Flag" + std::to_string(i), PrimitiveType::Cone, Paint(world, "FinishFlag", Vector4(1.0f)),
                         {-4.4f + 1.1f * static_cast<float>(i), 4.45f, 0.4f}, {0.55f, 0.6f, 0.1f}, {180.0f, 0.0f, 0.0f});
    TintRenderer(flag, flagColors[i % 3]);
  }
}

// The arena begins 1.5 units past the finish line, so the floor covers z from 1.5 to 29.5 and its
// middle is at 1.5 + 14 = 15.5. Floor, walls, side borders and ring all use that same offset and
// must move together.
constexpr float kArenaLength = 28.0f;
constexpr float kArenaWidth = 20.0f;

// The floor stands a little proud of the road under it, so the two never
// fight for the same depth far from the camera.
void BuildArena(Node& arena) {
  engine::World& world = arena.GetWorld();
  AddPart(arena, "Floor", PrimitiveType::Box, Paint(world, "ArenaFloor", {0.86f, 0.8f, 0.68f, 1.0f}),
          {0.0f, 0.0f, 1.5f + 0.5f * kArenaLength}, {kArenaWidth, 0.3f, kArenaLength});
  engine::Material& paint = Paint(world, "ArenaPaint", {0.95f, 0.35f, 0.25f, 1.0f});
  // A painted border and a centre ring, so the fighting ground reads at a glance.
  for (float side : {-1.0f, 1.0f}) {
    AddPart(arena, side < 0 ? "BorderL" : "BorderR", PrimitiveType::Box, paint,
            {side * (0.5f * kArenaWidth - 0.6f), 0.155f, 1.5f + 0.5f * kArenaLength}, {0.35f, 0.01f, kArenaLength - 1.0f});
  }
  // Its width of kArenaWidth - 1.2 ends on the centrelines of the two side borders, which are 0.6
  // in from each edge, so the corners close.
  AddPart(arena, "BorderFar", PrimitiveType::Box, paint, {0.0f, 0.155f, kArenaLength + 0.9f},
          {kArenaWidth - 1.2f, 0.01f, 0.35f});
  AddPart(arena, "Ring", PrimitiveType::Cylinder, paint, {0.0f, 0.154f, 1.5f + 0.5f * kArenaLength}, {7.0f, 0.004f, 7.0f});
  // Covers the middle of the larger disc with floor colour, leaving a ring 0.35 wide like the
  // border lines. It must lie higher than that disc (0.158 against 0.154) or the ring would show
  // as a solid circle. The empty colour relies on the floor above having given "ArenaFloor" its
  // paint.
  AddPart(arena, "RingInner", PrimitiveType::Cylinder, Paint(world, "ArenaFloor", {}),
          {0.0f, 0.158f, 1.5f + 0.5f * kArenaLength}, {6.3f, 0.004f, 6.3f});
}

void BuildWall(Node& wall, float side) {
  engine::World& world = wall.GetWorld();
  // `side` is -1 or 1. The wall is 0.6 thick and centred 0.3 outside the floor, so with a width of
  // 20 its inner face is at x = 10, flush with the floor's edge.
  const float x = side * (0.5f * kArenaWidth + 0.3f);
  AddPart(wall, "Bricks", PrimitiveType::Box, Paint(world, "ArenaWall", {0.72f, 0.3f, 0.24f, 1.0f}),
          {x, 0.8f, 1.5f + 0.5f * kArenaLength}, {0.6f, 1.6f, kArenaLength}, {}, true);
  // The bricks end at y = 1.6, and the cap, 0.16 thick around 1.68, starts right there.
  AddPart(wall, "Cap", PrimitiveType::Box, Paint(world, "ArenaWallCap", {0.95f, 0.93f, 0.88f, 1.0f}),
          {x, 1.68f, 1.5f + 0.5f * kArenaLength}, {0.75f, 0.16f, kArenaLength + 0.1f});
}

void BuildLevelTemplate(Node& root) {
  engine::World& world = root.GetWorld();
  // Must stay a reference: the addresses of its tables are stored in the controller below, so a
  // local copy would leave the level with dangling pointers. The world's tables have to outlive
  // the levels built from them.
  const AuthoredTables& tables = GameTables::Of(world).tables;
  auto& level = root.AddComponent<QB_LevelController>();
  level.obstacleConfigs = &tables.obstacleConfigs;
  level.gunConfigs = &tables.gunConfigs;
  level.EnemyConfigs = &tables.enemyConfigs;
  level.themes = &tables.themes;
  level.neutralSoldierPrefab = std::string(kNeutralSoldierPrefab);
  level.roadWidth = kLevelRoadWidth;
  level.sizePerCell = kLevelCellLength;
  level.stepPrefab = std::string(kStepPrefab);
  level.colors = {{0.95f, 0.3f, 0.3f, 1.0f}, {0.98f, 0.62f, 0.2f, 1.0f}, {0.98f, 0.86f, 0.2f, 1.0f},
                  {0.35f, 0.8f, 0.4f, 1.0f}, {0.25f, 0.6f, 0.95f, 1.0f}, {0.6f, 0.4f, 0.9f, 1.0f}};

  level.spawnPoint = &AddNode(root, "SpawnPoint");

  // The finish takes the heading of the last anchor, which faces back at the
  // crowd; its parts are turned round so they are built facing the crowd's way.
  Node& end = AddNode(root, "EndPoint");
  level.endPoint = &end;
  BuildFinish(AddNode(end, "Finish", Vector3(0.0f), {0.0f, 180.0f, 0.0f}));
  BuildWall(AddNode(end, "Wall", Vector3(0.0f), {0.0f, 180.0f, 0.0f}), -1.0f);
  BuildWall(AddNode(end, "Wall1", Vector3(0.0f), {0.0f, 180.0f, 0.0f}), 1.0f);
  BuildArena(AddNode(end, "Arena", Vector3(0.0f), {0.0f, 180.0f, 0.0f}));

  Node& steps = AddNode(root, "StepRoot", {0.0f, 0.5f, 0.0f});
  // Stretches the steps, which are one unit wide themselves, across the whole road. BuildStep's
  // label is scaled to cancel this same factor, so the two must agree.
  steps.SetLocalScale({kLevelRoadWidth, 1.0f, 1.0f});
  level.stepRoot = &steps;
}

// The scene's end trigger: a gate-wide volume at the finish. Its scale also
// sizes the arena box of the fight checks (x × 100, y, z × 15 half extents).
void BuildEndGameTrigger(Node& root) {
  const Vector3 scale{0.1f, 3.0f, 1.0f};
  root.SetLocalScale(scale);
  // The size is given before scaling: 100 x 1 x 2 becomes 10 wide, 3 high and 2 deep, and the
  // centre at 0.5 becomes 1.5, so the box stands on the ground. A change to the scale changes this
  // volume as well as the arena box.
  AddTrigger(root, {100.0f, 1.0f, 2.0f}, {0.0f, 0.5f, 0.0f});
  auto& trigger = root.AddComponent<EndGameTrigger>();
  // The end-fight view: high above and behind the finish line.
  const Vector3 cameraOffset{0.0f, 17.0f, -12.0f};
  // A child's position is multiplied by the root's scale, so the offset is divided by it first: 17
  // / 3 is stored, and the camera point still ends up 17 above. No component of the scale may be
  // zero.
  trigger.endpointCamera = &AddNode(root, "EndpointCamera", cameraOffset / scale);
}

// One stair step: a slab with its multiplier label and the column under it.
void BuildStep(Node& root) {
  engine::World& world = root.GetWorld();
  root.SetLocalScale({1.0f, 1.0f, 1.5f});
  root.AddComponent<engine::MeshRenderer>(PrimitiveType::Box, &Paint(world, "StepTop", Vector4(1.0f)));
  auto& step = root.AddComponent<QB_StepController>();
  // AddPart returns the renderer, so its node is fetched for the controller. The column starts as
  // a unit cube in the same place as the step itself.
  step.cube = &AddPart(root, "Cube", PrimitiveType::Box, Paint(world, "StepColumn", {0.9f, 0.9f, 0.92f, 1.0f}),
                       Vector3(0.0f), Vector3(1.0f))
                   .GetNode();
  // The step root stretches steps across the road; the label undoes that stretch.
  Node& label = AddNode(root, "Label", {0.0f, 0.0f, -0.51f});
  // Cancels the road-wide stretch of the step root in x and this step's own 1.5 in z. The text
  // therefore has its normal proportions just under a parent stretched by kLevelRoadWidth; a step
  // placed elsewhere gets a squeezed label.
  label.SetLocalScale({1.0f / kLevelRoadWidth, 1.0f, 1.0f / 1.5f});
  step.txtMultiPointValue = &label.AddComponent<engine::TextMesh>("x1.0", 0.7f, Vector4(1.0f));
  step.txtMultiPointValue->sortingOrder = 1;
}

// ---------------------------------------------------------------- effects

engine::ParticleSystem& AddBurst(Node& node, engine::ParticleSettings settings) {
  // Overrides whatever the caller set for these three: with no steady emission and no looping,
  // particles come from the listed bursts alone and the effect comes to an end, which returning it
  // to the pool depends on.
  settings.looping = false;
  settings.playOnAwake = true;
  settings.emissionRate = 0.0f;
  return node.AddComponent<engine::ParticleSystem>(std::move(settings));
}

// A burst that whoever spawns it plays for a set time; spawned any other way
// it still goes back to its pool once its particles are out.
void AddPlayedBurst(Node& root, engine::ParticleSettings settings) {
  // The controller holds raw pointers to the particle system and the QB_AutoDestroy, both on the
  // same node, so the three live and die together.
  auto& controller = root.AddComponent<QB_EffectController>();
  controller.effect = &AddBurst(root, std::move(settings));
  controller.autoDestroy = &root.AddComponent<QB_AutoDestroy>();
  root.AddComponent<SelfReturnToPool>(ObjectType::Particle, 0.0f);
}

void BuildEffectHit(Node& root) {
  engine::ParticleSettings sparks;
  sparks.duration = 0.3f;
  sparks.bursts = {{0.0f, 10, 1, 0.01f}};
  sparks.startLifetime = {0.15f, 0.35f};
  sparks.startSpeed = {3.0f, 6.0f};
  sparks.startSize = {0.12f, 0.22f};
  sparks.startColor = {1.0f, 0.8f, 0.3f, 1.0f};
  sparks.endColor = {1.0f, 0.3f, 0.1f, 0.0f};
  sparks.shape = engine::ParticleShape::Sphere;
  sparks.radius = 0.1f;
  sparks.renderMode = engine::ParticleRenderMode::Stretched;
  sparks.blend = engine::ParticleBlend::Additive;
  sparks.gravity = 0.5f;
  sparks.maxParticles = 16;
  AddPlayedBurst(root, std::move(sparks));  // the dying soldier plays it
}

void BuildFloorInk(Node& root) {
  engine::ParticleSettings ink;
  ink.duration = 0.1f;
  ink.bursts = {{0.0f, 1, 1, 0.01f}};
  // Faded out by the time the area bullet's one second is up.
  ink.startLifetime = {1.0f};
  ink.startSpeed = {0.0f};
  // The ranges for size and rotation keep repeated stains from looking alike, although each effect
  // has a single particle.
  ink.startSize = {0.9f, 1.3f};
  ink.startRotation = {0.0f, 360.0f};
  ink.startColor = {0.55f, 0.05f, 0.05f, 0.85f};
  ink.endColor = {1.0f, 1.0f, 1.0f, 0.0f};
  ink.endSize = 1.2f;
  ink.shape = engine::ParticleShape::Point;
  ink.renderMode = engine::ParticleRenderMode::Horizontal;
  ink.maxParticles = 1;
  root.SetLocalPosition({0.0f, 0.02f, 0.0f});
  AddPlayedBurst(root, std::move(ink));  // the area bullet plays it
}

void BuildBombExplosion(Node& root) {
  engine::World& world = root.GetWorld();
  engine::ParticleSettings fire;
  fire.duration = 0.5f;
  fire.bursts = {{0.0f, 30, 1, 0.01f}};
  fire.startLifetime = {0.3f, 0.7f};
  fire.startSpeed = {4.0f, 9.0f};
  fire.startSize = {0.5f, 1.0f};
  fire.startColor = {1.0f, 0.7f, 0.2f, 1.0f};
  fire.endColor = {0.9f, 0.2f, 0.05f, 0.0f};
  fire.endSize = 1.8f;
  fire.shape = engine::ParticleShape::Hemisphere;
  fire.radius = 0.5f;
  fire.blend = engine::ParticleBlend::Additive;
  fire.drag = 2.0f;
  fire.maxParticles = 40;
  // Uses the bare burst, without the controller and QB_AutoDestroy that AddPlayedBurst adds.
  AddBurst(root, std::move(fire));
  // The smoke needs its own child node because it is a second particle system with its own
  // settings. Its particles live up to 1.4 seconds against 0.7 for the fire, so the smoke decides
  // how long the whole effect lasts.
  Node& smoke = world.CreateNode("Smoke", &root);
  engine::ParticleSettings puff;
  puff.duration = 0.8f;
  puff.bursts = {{0.05f, 12, 1, 0.01f}};
  puff.startLifetime = {0.8f, 1.4f};
  puff.startSpeed = {1.0f, 3.0f};
  puff.startSize = {1.0f, 1.8f};
  puff.startColor = {0.3f, 0.3f, 0.32f, 0.7f};
  puff.endSize = 2.5f;
  puff.shape = engine::ParticleShape::Hemisphere;
  puff.maxParticles = 12;
  AddBurst(smoke, std::move(puff));
  // Nobody times the explosion: it goes back once the smoke has cleared.
  root.AddComponent<SelfReturnToPool>(ObjectType::Particle, 0.0f);
}

}  // namespace

// Makes the level templates known to the world by name. Pieces are registered for each authored
// theme, the rest once.
void RegisterLevelPrefabs(engine::World& world) {
  engine::PrefabRegistry& prefabs = world.GetPrefabs();
  for (const ThemeItem& theme : MakeThemes().Themes) {
    // Copied out so the builders can capture it by value. `theme` refers to a loop element and
    // must not be captured by reference, since a builder can run long after this loop has ended.
    const int id = theme.ID;
    prefabs.Register(engine::Prefab(theme.straightPiece, [id](Node& root) { BuildStraightPiece(root, id); }));
    prefabs.Register(engine::Prefab(theme.leftForkPiece,
                                    [id](Node& root) { BuildForkPiece(root, id, ForkDirection::Left); }));
    prefabs.Register(engine::Prefab(theme.rightForkPiece,
                                    [id](Node& root) { BuildForkPiece(root, id, ForkDirection::Right); }));
  }
  // Road pieces do not look these up by name; BuildDecord calls the same builder functions
  // directly, so changing a builder alters the standalone decoration and the props beside the road
  // alike.
  for (const DecorationKind& kind : kDecorations) prefabs.Register(engine::Prefab(kind.prefab, kind.build));
  prefabs.Register(engine::Prefab(std::string(kCurvePointPrefab), BuildCurvePointPreview));
  // BuildLevelTemplate stores the name kStepPrefab in the level for its steps, so the step
  // registration below belongs with this one.
  prefabs.Register(engine::Prefab(std::string(kLevelTemplatePrefab), BuildLevelTemplate));
  prefabs.Register(engine::Prefab(std::string(kEndGameTriggerPrefab), BuildEndGameTrigger));
  prefabs.Register(engine::Prefab(std::string(kStepPrefab), BuildStep));
  prefabs.Register(engine::Prefab(std::string(kEffectHitPrefab), BuildEffectHit));
  prefabs.Register(engine::Prefab(std::string(kFloorInkPrefab), BuildFloorInk));
  prefabs.Register(engine::Prefab(std::string(kBombExplosionPrefab), BuildBombExplosion));
}

}  // namespace game
