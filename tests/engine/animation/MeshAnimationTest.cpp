/*
 * Covers turning an animated rig into data that plays without the rig: merging its parts into one
 * mesh, baking a state into a series of frame meshes, and baking vertices into texture maps for
 * one state or for all of them. The baking tests attach an animator with a controller to the same
 * two-box rig, bake, and compare the results with positions worked out from the clip's keys. The
 * frame meshes are also played back through a separate node. Vertex order matters throughout,
 * since the checks find a part by its offset in the merged mesh.
 */
#include "engine/animation/AnimationMap.h"
#include "engine/animation/Animator.h"
#include "engine/animation/MeshAnimationPlayer.h"
#include "engine/animation/MeshMerge.h"
#include "engine/core/Node.h"
#include "engine/render/MeshRenderer.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::Vector3;

// The next power is the smallest one not below n, and 0 gives 1. The closest one goes by distance:
// 45 is 13 from 32 and 19 from 64, so it gives 32, while 50 is nearer to 64.
TEST(MeshMathTest, PowersOfTwoForAnimationMaps) {
  struct Case {
    int n;
    int next;
    int closest;
  };
  const Case cases[] = {{0, 1, 1}, {1, 1, 1}, {3, 4, 2} /* a tie goes down */, {24, 32, 16}, {30, 32, 32}, {45, 64, 32},
                        {50, 64, 64}, {300, 512, 256}, {512, 512, 512}};
  for (const Case& c : cases) {
    EXPECT_EQ(engine::NextPowerOfTwo(c.n), c.next) << c.n;
    EXPECT_EQ(engine::ClosestPowerOfTwo(c.n), c.closest) << c.n;
  }
}

// A rig of two boxes: the arm, which the clips move, and the head, which stays still as a control.
// The arm is created first, so its vertices come first in the merged mesh.
class MeshAnimationTest : public testsupport::WorldFixture {
 protected:
  MeshAnimationTest() : rig(world->CreateNode("Rig")), arm(world->CreateNode("Arm", &rig)) {
    rig.SetPosition({10.0f, 0.0f, 0.0f});  // merged meshes are in the rig's own space
    arm.AddComponent<engine::MeshRenderer>(engine::PrimitiveType::Box);
    engine::Node& head = world->CreateNode("Head", &rig);
    head.SetLocalPosition({0.0f, 2.0f, 0.0f});
    head.SetLocalScale({2.0f, 2.0f, 2.0f});
    head.AddComponent<engine::MeshRenderer>(engine::PrimitiveType::Box);
  }

  // One second at 30 frames a second: the arm slides one unit along x.
  static engine::AnimationClip ArmWalk() {
    // At 30 frames a second this gives 30 samples, which the map bakers round to 32 rows; each row
    // then moves the arm by 1/32 of a unit.
    engine::AnimationClip walk("Walk", 1.0f);
    walk.SetFrameRate(30.0f);
    walk.AddPositionKey("Arm", 0.0f, {0.0f, 0.0f, 0.0f});
    walk.AddPositionKey("Arm", 1.0f, {1.0f, 0.0f, 0.0f});
    return walk;
  }

  engine::Node& rig;
  engine::Node& arm;
};

TEST_F(MeshAnimationTest, MergingPutsEveryShownPartIntoOneMeshInTheRootsSpace) {
  const size_t box = engine::Mesh::Primitive(engine::PrimitiveType::Box).vertices.size();
  engine::Node& hidden = world->CreateNode("Hidden", &rig);
  hidden.AddComponent<engine::MeshRenderer>(engine::PrimitiveType::Sphere);
  // Two separate ways to be left out: this node is inactive, while the next one is active with its
  // renderer switched off. Both use spheres, so including either would change the vertex count.
  hidden.SetActive(false);
  engine::Node& off = world->CreateNode("Off", &rig);
  off.AddComponent<engine::MeshRenderer>(engine::PrimitiveType::Sphere).SetEnabled(false);

  const engine::Mesh merged = engine::MergeMeshes(rig);
  ASSERT_EQ(merged.vertices.size(), 2 * box);
  EXPECT_EQ(merged.indices.size(), 2 * engine::Mesh::Primitive(engine::PrimitiveType::Box).indices.size());
  // The arm's unit box round the origin, the head's doubled box two units up.
  EXPECT_NEAR(merged.bounds.Min().y, -0.5f, 1e-5f);
  EXPECT_NEAR(merged.bounds.Max().y, 3.0f, 1e-5f);
  // The head's half width after doubling. The rig's own offset of 10 must not show up here, or the
  // result would be 11.
  EXPECT_NEAR(merged.bounds.Max().x, 1.0f, 1e-5f);
  // Each part's indices have to refer to the joined vertex array, so none may reach past its end.
  for (std::uint32_t index : merged.indices) EXPECT_LT(index, merged.vertices.size());
}

TEST_F(MeshAnimationTest, ABakedAnimationIsShownOneFrameMeshAtATime) {
  auto controller = std::make_shared<engine::AnimatorController>();
  engine::AnimationClip walk("Walk", 1.0f);
  walk.AddPositionKey("Arm", 0.0f, {0.0f, 0.0f, 0.0f});
  walk.AddPositionKey("Arm", 1.0f, {1.0f, 0.0f, 0.0f});
  controller->AddClip(walk);
  engine::AnimationClip fall("Fall", 0.5f);
  fall.AddPositionKey("Arm", 0.0f, {0.0f, 0.0f, 0.0f});
  fall.AddPositionKey("Arm", 0.5f, {0.0f, -1.0f, 0.0f});
  controller->AddClip(fall);
  controller->AddState("Walk", "Walk", true);
  controller->AddState("Fall", "Fall", false);
  auto& animator = rig.AddComponent<engine::Animator>();
  animator.SetController(controller);

  // Four samples a second over one second fall at 0, 0.25, 0.5 and 0.75 s; Fall, half a second
  // long, gets 0, 0.25 and 0.5 s.
  engine::BakedMeshAnimation walking = engine::BakeMeshAnimation(rig, animator, "Walk", 4.0f);
  engine::BakedMeshAnimation falling = engine::BakeMeshAnimation(rig, animator, "Fall", 4.0f);
  ASSERT_EQ(walking.frames->size(), 4u) << "a loop leaves out the frame that repeats its first";
  ASSERT_EQ(falling.frames->size(), 3u) << "a once clip keeps its last pose";
  EXPECT_TRUE(walking.loop);
  EXPECT_FALSE(falling.loop);
  // Index of the head's first vertex, as the arm's box fills the places before it.
  const size_t headVertex = engine::Mesh::Primitive(engine::PrimitiveType::Box).vertices.size();
  for (size_t k = 0; k < 4; ++k) {
    // The arm's box (its vertices first) moves a quarter a frame; the head stays.
    const engine::Mesh& frame = (*walking.frames)[k];
    const engine::Mesh& first = (*walking.frames)[0];
    EXPECT_NEAR(frame.vertices[0].position.x - first.vertices[0].position.x, 0.25f * static_cast<float>(k), 1e-4f) << k;
    EXPECT_NEAR(frame.vertices[headVertex].position.x, first.vertices[headVertex].position.x, 1e-5f) << k;
  }
  // The arm's lower edge at -0.5 drops by one unit, so the end pose itself was baked.
  EXPECT_NEAR(falling.frames->back().bounds.Min().y, -1.5f, 1e-4f);

  engine::Node& shown = world->CreateNode("Shown");
  auto& renderer = shown.AddComponent<engine::MeshRenderer>();
  auto& player = shown.AddComponent<engine::MeshAnimationPlayer>();
  // Matches the rate used for baking, so the frames play at the clip's own speed.
  player.FPS = 4.0f;
  player.SetAnimations({walking, falling});
  EXPECT_EQ(player.CurrentAnimationName(), "Walk");
  // Compares addresses: the renderer shows the baked mesh itself, not a copy, and the first frame
  // is up before any Advance.
  EXPECT_EQ(&renderer.GetMesh(), &(*walking.frames)[0]);
  // 0.3 s at 4 frames a second is 1.2, so frame 1 is shown.
  player.Advance(0.3f);
  EXPECT_EQ(&renderer.GetMesh(), &(*walking.frames)[1]);
  player.Advance(0.8f);  // 1.1 s: wrapped
  EXPECT_EQ(player.CurrentFrame(), 0);

  EXPECT_EQ(player.FindAnimation("Fall"), 1);
  EXPECT_EQ(player.FindAnimation("Fly"), -1);
  player.Play(7);  // out of range: ignored
  EXPECT_EQ(player.CurrentAnimationName(), "Walk");
  player.Play(1);
  player.Advance(5.0f);
  EXPECT_EQ(&renderer.GetMesh(), &falling.frames->back()) << "a once animation holds its last frame";
  // Goes back to the first animation in the list, not to the start of the current one.
  player.Restart();
  EXPECT_EQ(player.CurrentAnimationName(), "Walk");
}

}  // namespace

namespace {

TEST_F(MeshAnimationTest, AStateBakesIntoAMapOfEveryVertexAtEverySample) {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddClip(ArmWalk());
  controller->AddState("Walk", "Walk", true);
  auto& animator = rig.AddComponent<engine::Animator>();
  animator.SetController(controller);

  const engine::AnimationMap map = engine::BakeAnimationMap(rig, animator, "Walk");
  const int box = static_cast<int>(engine::Mesh::Primitive(engine::PrimitiveType::Box).vertices.size());
  EXPECT_EQ(map.name, "Rig_Walk.animMap");
  EXPECT_EQ(map.vertexCount, 2 * box);
  EXPECT_EQ(map.width, engine::NextPowerOfTwo(2 * box));
  EXPECT_EQ(map.height, 32);
  // Eight bytes a pixel: four channels of two bytes each.
  EXPECT_EQ(map.pixels.size(), static_cast<size_t>(map.width) * 32u * 8u);
  const engine::Vector3 first = engine::Mesh::Primitive(engine::PrimitiveType::Box).vertices[0].position;
  // Columns are vertices and rows are samples. Row 16 of 32 is half a second in, so the arm has
  // slid 0.5.
  const engine::Vector4 at16 = map.Read(0, 16);  // the arm's first vertex halfway through
  EXPECT_NEAR(at16.x, first.x + 0.5f, 2e-3f);
  EXPECT_NEAR(at16.y, first.y, 2e-3f);
  EXPECT_FLOAT_EQ(at16.w, 1.0f);
  // A baked vertex has w = 1, so all zeros marks a place that holds none.
  EXPECT_EQ(map.Read(2 * box, 3), engine::Vector4(0.0f)) << "past the last vertex";
  // An unknown state gives an empty map, recognisable by its zero width.
  EXPECT_EQ(engine::BakeAnimationMap(rig, animator, "Fly").width, 0);
}

}  // namespace

namespace {

// Every state of a rig in one map: rows stacked state after state, each as
// many as its own map would have, positions in the left half and normals in
// the right, the same positions its own map holds.
TEST_F(MeshAnimationTest, EveryStateBakesIntoOneMapWithItsRowsStackedAndNormalsBeside) {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddClip(ArmWalk());
  engine::AnimationClip fall("Fall", 0.5f);
  fall.SetFrameRate(30.0f);
  fall.AddPositionKey("Arm", 0.0f, {0.0f, 0.0f, 0.0f});
  fall.AddPositionKey("Arm", 0.5f, {0.0f, -4.0f, 0.0f});
  controller->AddClip(fall);
  controller->AddState("Walk", "Walk", true);
  // The speed shortens the playing time stored for the state, but the row count still follows the
  // clip's own 0.5 s.
  controller->AddState("Fall", "Fall", false, 2.0f);
  auto& animator = rig.AddComponent<engine::Animator>();
  animator.SetController(controller);

  const engine::AnimationAtlas atlas = engine::BakeAnimationAtlas(rig, animator);
  const int box = static_cast<int>(engine::Mesh::Primitive(engine::PrimitiveType::Box).vertices.size());
  // Width of one half of the atlas; normals start at this column, so a vertex's normal is this
  // many pixels to the right of its position.
  const int half = engine::NextPowerOfTwo(2 * box);
  ASSERT_EQ(atlas.clips.size(), 2u);
  EXPECT_EQ(atlas.vertexCount, 2 * box);
  EXPECT_EQ(atlas.mesh.vertices.size(), static_cast<size_t>(2 * box));
  EXPECT_EQ(atlas.texture.format, engine::TextureFormat::RGBA16F);
  EXPECT_EQ(atlas.texture.width, 2 * half);
  // 30 fps x 1 s -> 32 rows; 30 fps x 0.5 s -> 16 rows.
  EXPECT_EQ(atlas.texture.height, 32 + 16);
  EXPECT_EQ(atlas.texture.rgba.size(), static_cast<size_t>(2 * half) * 48u * 8u);
  const engine::AnimationAtlasClip* walking = atlas.Find("Walk");
  const engine::AnimationAtlasClip* falling = atlas.Find("Fall");
  ASSERT_NE(walking, nullptr);
  ASSERT_NE(falling, nullptr);
  EXPECT_EQ(atlas.Find("Fly"), nullptr);
  EXPECT_EQ(walking->firstRow, 0);
  EXPECT_EQ(walking->rows, 32);
  EXPECT_TRUE(walking->loop);
  // Rows follow the order in which the states were added, so Fall starts right after Walk's 32.
  EXPECT_EQ(falling->firstRow, 32);
  EXPECT_EQ(falling->rows, 16);
  EXPECT_FALSE(falling->loop);
  EXPECT_FLOAT_EQ(falling->length, 0.25f) << "played at twice the speed";

  const engine::AnimationMap own = engine::BakeAnimationMap(rig, animator, "Fall");
  // First, middle and last row, with the arm's first and last vertex and the head's first, to
  // catch a wrong row offset or a mix-up between parts.
  for (int i : {0, 7, 15}) {
    for (int j : {0, box - 1, box}) {
      const engine::Vector4 mine = engine::AnimationMap::ReadPixel(atlas.texture.rgba, atlas.texture.width,
                                                                   atlas.texture.height, j, falling->firstRow + i);
      EXPECT_EQ(mine, own.Read(j, i)) << i << ", " << j;
      const engine::Vector4 normal = engine::AnimationMap::ReadPixel(atlas.texture.rgba, atlas.texture.width,
                                                                     atlas.texture.height, half + j, falling->firstRow + i);
      EXPECT_NEAR(glm::length(glm::vec3(normal)), 1.0f, 1e-2f) << i << ", " << j;
    }
  }
  // The arm falls four units below its first pose: culling must still see it.
  EXPECT_NEAR(atlas.mesh.bounds.Min().y, -0.5f - 4.0f * 15.0f / 16.0f, 1e-2f);
  EXPECT_NEAR(atlas.mesh.bounds.Max().y, 3.0f, 1e-3f);
}

TEST_F(MeshAnimationTest, ARigWithoutAControllerBakesNothing) {
  auto& animator = rig.AddComponent<engine::Animator>();
  const engine::AnimationAtlas atlas = engine::BakeAnimationAtlas(rig, animator);
  EXPECT_TRUE(atlas.clips.empty());
  // The product is zero if either side is, which is enough to show that no pixels were made.
  EXPECT_EQ(atlas.texture.width * atlas.texture.height, 0);
}

}  // namespace
