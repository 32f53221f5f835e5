// What the renderer would draw, built without GL: instanced batches, culling,
// translucent ordering, quads and the UI.
#include "RenderFixture.h"

#include "engine/render/InstanceBatch.h"
#include "engine/render/Light.h"
#include "engine/render/RenderGroup.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::PrimitiveType;

class DrawListBuilderTest : public rendertest::RenderFixture {
 protected:
  // A crowd in front of the camera, spread over a patch of road.
  void AddCrowd(int count, engine::Material& material, float z = 20.0f) {
    // Rows of 20, spaced 0.3 apart: number 25 stands in the second row at x = -1.5, 0.3 further
    // back. The largest crowd of 2000 makes 100 rows and ends 29.7 behind the first.
    for (int i = 0; i < count; ++i) {
      const float x = static_cast<float>(i % 20) * 0.3f - 3.0f;
      const float dz = static_cast<float>(i / 20) * 0.3f;
      AddMesh(PrimitiveType::Capsule, material, {x, 1.0f, z + dz});
    }
  }
};

TEST_F(DrawListBuilderTest, DrawCallsDoNotGrowWithTheCrowd) {
  struct Case {
    int soldiers;
    int enemies;
  };
  const Case cases[] = {{1, 1}, {50, 10}, {2000, 300}};
  std::vector<int> calls;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.soldiers);
    // A fresh world for each case keeps the counts from adding up across cases. The camera goes
    // with the old world, so a new one has to be made before building.
    world = std::make_unique<engine::World>(testsupport::QuietWorldOptions());
    world->CreateNode("Camera").AddComponent<engine::Camera>();
    engine::Material& blue = NewMaterial("Soldier", {0.1f, 0.3f, 1.0f, 1.0f});
    engine::Material& red = NewMaterial("Enemy", {1.0f, 0.1f, 0.1f, 1.0f});
    AddCrowd(c.soldiers, blue);
    AddCrowd(c.enemies, red, 40.0f);
    Build();
    ASSERT_EQ(drawList.opaqueBatches.size(), 1u) << "materials that differ only in colour share a call";
    EXPECT_EQ(drawList.opaqueBatches[0].instanceCount, static_cast<std::uint32_t>(c.soldiers + c.enemies));
    EXPECT_EQ(drawList.stats.meshRenderers, c.soldiers + c.enemies);
    calls.push_back(drawList.DrawCallCount());
  }
  // The three scenes hold 2, 60 and 2300 meshes, so equal counts show that the calls depend on the
  // kinds of thing drawn and not on how many there are.
  EXPECT_EQ(calls[0], calls[1]);
  EXPECT_EQ(calls[1], calls[2]);
  EXPECT_EQ(calls[2], 2) << "both teams in one call and one call for every blob shadow";
}

TEST_F(DrawListBuilderTest, BatchesSplitByMeshAndByHowTheMaterialDraws) {
  engine::Texture picture;
  picture.width = picture.height = 1;
  picture.rgba = {255, 255, 255, 255};
  engine::Material& a = NewMaterial("A", {1.0f, 0.0f, 0.0f, 1.0f});
  engine::Material& b = NewMaterial("B", {0.0f, 1.0f, 0.0f, 1.0f});  // another colour: shares a's call
  engine::Material& flat = NewMaterial("Flat");
  flat.lit = false;
  engine::Material& textured = NewMaterial("Textured");
  textured.SetTexture(engine::ShaderProperty::BaseMap, &picture);
  AddMesh(PrimitiveType::Box, a, {0.0f, 0.0f, 10.0f});
  AddMesh(PrimitiveType::Box, a, {1.0f, 0.0f, 10.0f});
  AddMesh(PrimitiveType::Sphere, a, {-1.0f, 0.0f, 10.0f});
  AddMesh(PrimitiveType::Box, b, {0.0f, 1.0f, 10.0f});
  AddMesh(PrimitiveType::Box, flat, {1.0f, 1.0f, 10.0f});
  AddMesh(PrimitiveType::Box, textured, {-1.0f, 1.0f, 10.0f});
  AddMesh(PrimitiveType::Box, a, {0.0f, -1.0f, 10.0f});  // joins the first batch though it comes later
  Build();
  // The four groups are plain lit boxes, the sphere, the unlit box and the textured box. They
  // appear in the order in which their first member was added, which the index checks below depend
  // on.
  ASSERT_EQ(drawList.opaqueBatches.size(), 4u);
  const engine::MeshBatch& boxes = drawList.opaqueBatches[0];
  EXPECT_EQ(boxes.mesh, &engine::Mesh::Primitive(PrimitiveType::Box));
  // A batch keeps the material that opened it, although b's box is drawn with it too. That works
  // because colour travels with each instance and not with the batch.
  EXPECT_EQ(boxes.material, &a);
  // Two boxes of a, the one of b, and the last box of a added after the other groups had begun.
  EXPECT_EQ(boxes.instanceCount, 4u);
  EXPECT_EQ(drawList.opaqueBatches[1].mesh, &engine::Mesh::Primitive(PrimitiveType::Sphere));
  EXPECT_FALSE(drawList.opaqueBatches[2].lit);
  EXPECT_EQ(drawList.opaqueBatches[3].texture, &picture);
  // Each copy keeps its own material's colour.
  ASSERT_NE(InstanceAt({0.0f, 1.0f, 10.0f}), nullptr);
  EXPECT_EQ(InstanceAt({0.0f, 1.0f, 10.0f})->color, glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
  EXPECT_EQ(InstanceAt({1.0f, 0.0f, 10.0f})->color, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(DrawListBuilderTest, ShadeAndAdditiveMeshesDrawUnsortedInOneCallEach) {
  engine::Material& disc = NewMaterial("Disc", {0.0f, 0.0f, 0.0f, 0.35f});
  disc.surface = engine::SurfaceType::Shade;
  engine::Material& tracer = NewMaterial("Tracer", {1.0f, 0.8f, 0.3f, 1.0f});
  tracer.surface = engine::SurfaceType::Additive;
  engine::Material& glass = NewMaterial("Glass", {1.0f, 1.0f, 1.0f, 0.5f});
  glass.surface = engine::SurfaceType::Transparent;
  // Interleaved in depth, which would split a sorted pass at every step.
  for (int i = 0; i < 50; ++i) {
    const float z = 10.0f + static_cast<float>(i);
    // Turned off for the disc alone. The tracer and the glass keep their default, so the empty
    // shadow list checked below comes from their surface type and not from this flag.
    AddMesh(PrimitiveType::Cylinder, disc, {0.0f, 0.0f, z}).castShadows = false;
    AddMesh(PrimitiveType::Capsule, tracer, {0.5f, 1.0f, z + 0.5f});
    // The quarter steps put disc, glass and tracer in turn at each depth. One list sorted by
    // distance would change material at each mesh and need 150 calls.
    AddMesh(PrimitiveType::Box, glass, {-0.5f, 1.0f, z + 0.25f});
  }
  Build();
  ASSERT_EQ(drawList.unsortedBatches.size(), 2u);
  EXPECT_EQ(drawList.unsortedBatches[0].blend, engine::MeshBlend::Alpha) << "shade first";
  EXPECT_EQ(drawList.unsortedBatches[0].instanceCount, 50u);
  EXPECT_EQ(drawList.unsortedBatches[1].blend, engine::MeshBlend::Additive);
  EXPECT_EQ(drawList.unsortedBatches[1].instanceCount, 50u);
  EXPECT_EQ(drawList.transparentBatches.size(), 1u) << "the glass alone, sorted, neighbours sharing a call";
  EXPECT_TRUE(drawList.shadows.empty()) << "blended meshes cast no blob shadow";
  // Two unsorted batches and one sorted one, for 150 meshes.
  EXPECT_EQ(drawList.DrawCallCount(), 3);
}

TEST_F(DrawListBuilderTest, AnInstanceBatchDrawsItsOwnersArrayWithTheMatchingRenderers) {
  engine::Material& tracer = NewMaterial("Tracer", {1.0f, 0.8f, 0.3f, 1.0f});
  tracer.surface = engine::SurfaceType::Additive;
  AddMesh(PrimitiveType::Capsule, tracer, {0.0f, 0.0f, 10.0f});
  // Uses the same mesh and material as the single renderer above, which is what lets both end up
  // in one batch.
  auto& batch = world->CreateNode("Batch").AddComponent<engine::InstanceBatch>(
      engine::Mesh::Primitive(PrimitiveType::Capsule), &tracer);
  for (int i = 0; i < 3; ++i) {
    engine::MeshInstance copy;
    // The fourth column of the matrix holds the position, so each copy is placed by that column
    // alone and keeps the default rotation and scale.
    copy.model[3] = glm::vec4(static_cast<float>(i), 2.0f, 12.0f, 1.0f);
    copy.color = glm::vec4(0.5f);
    batch.instances.push_back(copy);
  }
  Build();
  ASSERT_EQ(drawList.unsortedBatches.size(), 1u);
  // The one renderer plus three copies. The batchedInstances figure leaves the renderer out and
  // counts the three alone.
  EXPECT_EQ(drawList.unsortedBatches[0].instanceCount, 4u);
  EXPECT_EQ(drawList.stats.batchedInstances, 3);
  ASSERT_NE(InstanceAt({2.0f, 2.0f, 12.0f}), nullptr);
  EXPECT_EQ(InstanceAt({2.0f, 2.0f, 12.0f})->color, glm::vec4(0.5f));

  // An owner handing its copies over as the list is built: its array is not read.
  int asked = 0;
  // The instances array still holds its three copies from before. Were it read as well as the
  // source, the batch would have five instances instead of two.
  batch.source = [&](std::vector<engine::MeshInstance>& out) {
    ++asked;
    engine::MeshInstance copy;
    copy.model[3] = glm::vec4(-2.0f, 2.0f, 12.0f, 1.0f);
    out.push_back(copy);
  };
  Build();
  EXPECT_EQ(asked, 1) << "asked once a build";
  ASSERT_EQ(drawList.unsortedBatches.size(), 1u);
  EXPECT_EQ(drawList.unsortedBatches[0].instanceCount, 2u);
  EXPECT_EQ(drawList.stats.batchedInstances, 1);
  EXPECT_NE(InstanceAt({-2.0f, 2.0f, 12.0f}), nullptr);
  EXPECT_EQ(InstanceAt({2.0f, 2.0f, 12.0f}), nullptr);

  batch.SetEnabled(false);
  Build();
  // The counter still stands at 1 from the previous build, so this build made no call.
  EXPECT_EQ(asked, 1) << "a disabled batch's owner is not asked";
  ASSERT_EQ(drawList.unsortedBatches.size(), 1u);
  EXPECT_EQ(drawList.unsortedBatches[0].instanceCount, 1u) << "a disabled batch draws nothing";
}

// Of the five boxes one is drawn. Only the two that are live but out of view count as culled. The
// disabled one and the one under an inactive parent appear in neither figure.
TEST_F(DrawListBuilderTest, HiddenDisabledAndOffScreenRenderersAreNotDrawn) {
  engine::Material& material = NewMaterial("M");
  AddMesh(PrimitiveType::Box, material, {0.0f, 0.0f, 10.0f});
  AddMesh(PrimitiveType::Box, material, {0.0f, 0.0f, -10.0f});  // behind the camera
  AddMesh(PrimitiveType::Box, material, {0.0f, 0.0f, 5000.0f});  // past the far plane
  AddMesh(PrimitiveType::Box, material, {1.0f, 0.0f, 10.0f}).SetEnabled(false);
  engine::Node& parent = world->CreateNode("Hidden");
  AddMesh(PrimitiveType::Box, material, {-1.0f, 0.0f, 10.0f}, &parent);
  parent.SetActive(false);
  Build();
  EXPECT_EQ(drawList.stats.meshRenderers, 1);
  EXPECT_EQ(drawList.stats.culled, 2);
  ASSERT_EQ(drawList.instances.size(), 1u);
  EXPECT_EQ(glm::vec3(drawList.instances[0].model[3]), glm::vec3(0.0f, 0.0f, 10.0f));
}

TEST_F(DrawListBuilderTest, RenderersDrawFromWhenTheyGoLiveUntilTheyStopOrAreDestroyed) {
  engine::Material& material = NewMaterial("M");
  engine::MeshRenderer& switched = AddMesh(PrimitiveType::Box, material, {1.0f, 0.0f, 10.0f});
  engine::Node& parent = world->CreateNode("Parent");
  AddMesh(PrimitiveType::Box, material, {-1.0f, 0.0f, 10.0f}, &parent);
  engine::Node& child = world->CreateNode("Child", &parent);
  AddMesh(PrimitiveType::Box, material, {-1.0f, 1.0f, 10.0f}, &child);
  // Rebuilds the list on each call, so the number always reflects the current state of the nodes
  // and not an earlier build.
  auto drawnCount = [&] {
    Build();
    return drawList.stats.meshRenderers;
  };
  EXPECT_EQ(drawnCount(), 3);
  switched.SetEnabled(false);
  // Switches off the parent's own mesh and the one on its child, while the line before disables a
  // component directly. Both routes have to take renderers out of the list.
  parent.SetActive(false);
  EXPECT_EQ(drawnCount(), 0);
  switched.SetEnabled(true);
  parent.SetActive(true);
  EXPECT_EQ(drawnCount(), 3) << "back in when live again";
  EXPECT_NE(InstanceAt({-1.0f, 1.0f, 10.0f}), nullptr);

  // Marked for destruction: not drawn even before the end of the frame frees it.
  world->Destroy(parent);
  EXPECT_EQ(drawnCount(), 1);
  // The step frees what was marked. Building again afterwards shows that the list of renderers
  // holds nothing that pointed into the freed nodes.
  world->Step();
  EXPECT_EQ(drawnCount(), 1);
  // Destroys the renderer component alone, leaving its node in place, unlike the call above, which
  // removes a node with its child.
  world->Destroy(switched);
  EXPECT_EQ(drawnCount(), 0);
  world->Step();
  EXPECT_EQ(drawnCount(), 0);
}

TEST_F(DrawListBuilderTest, AGroupIsCulledAsOneAndItsPartsOnlyWhenItIsPartlyInView) {
  engine::Material& material = NewMaterial("M");
  // A character: a root with a group and two parts, one of them off to the side.
  auto character = [&](glm::vec3 at) -> engine::Node& {
    engine::Node& root = world->CreateNode("Character");
    root.SetPosition(at);
    // The centre and radius of a sphere in the root's own space. It encloses both parts, so
    // testing it once can settle both of them.
    root.AddComponent<engine::RenderGroup>(glm::vec3(0.0f, 1.0f, 0.0f), 1.5f);
    engine::Node& body = world->CreateNode("Body", &root);
    body.SetLocalPosition({0.0f, 1.0f, 0.0f});
    body.AddComponent<engine::MeshRenderer>(PrimitiveType::Capsule, &material).castShadows = false;
    engine::Node& arm = world->CreateNode("Arm", &root);
    arm.SetLocalPosition({0.8f, 1.0f, 0.0f});
    arm.AddComponent<engine::MeshRenderer>(PrimitiveType::Box, &material).castShadows = false;
    return root;
  };
  // A root at y = -1 brings the parts, which sit 1 above it, to height 0.
  engine::Node& inView = character({0.0f, -1.0f, 20.0f});
  engine::Node& behind = character({0.0f, -1.0f, -20.0f});
  Build();
  EXPECT_EQ(drawList.stats.meshRenderers, 2);
  EXPECT_EQ(drawList.stats.culled, 2) << "the one behind the camera, both parts with one test";

  // Half out of the left edge: the parts are tested one by one again.
  const float edge = 20.0f * std::tan(glm::radians(camera->fieldOfView * 0.5f)) * 540.0f / 960.0f;
  // The group's centre is 1.5 past the edge, equal to its radius. The side of the view leans
  // outwards, so the sphere is slightly nearer to it than that and still crosses it. The arm, 0.8
  // nearer the middle than the body, is the one whose extent gets in.
  inView.SetPosition({-edge - 1.5f, -1.0f, 20.0f});
  Build();
  EXPECT_EQ(drawList.stats.meshRenderers, 1) << "only the arm reaches into view";

  // A part taken out of its character is culled on its own from then on.
  engine::Node& arm = *behind.Find("Arm");
  // The character itself is still behind the camera. If the arm went on being judged by the
  // group's sphere it would be dropped here although it stands in plain view.
  arm.SetParent(nullptr, true);
  arm.SetPosition({0.0f, 0.0f, 10.0f});
  Build();
  EXPECT_NE(InstanceAt({0.0f, 0.0f, 10.0f}), nullptr);

  // A group gone leaves its parts to be culled one by one.
  world->Destroy(*behind.GetComponent<engine::RenderGroup>());
  world->Step();
  behind.SetPosition({0.0f, -1.0f, 20.0f});
  Build();
  EXPECT_NE(InstanceAt({0.0f, 0.0f, 20.0f}), nullptr);
}

TEST_F(DrawListBuilderTest, WithoutACameraOnlyTheUiDraws) {
  // Replaces the fixture's world with one that has no camera. The box would be drawn if there were
  // one, so the zero calls come from the missing camera and not from an empty scene.
  world = std::make_unique<engine::World>(testsupport::QuietWorldOptions());
  AddMesh(PrimitiveType::Box, NewMaterial("M"), {0.0f, 0.0f, 10.0f});
  Build();
  EXPECT_FALSE(drawList.hasCamera);
  EXPECT_EQ(drawList.DrawCallCount(), 0);
}

TEST_F(DrawListBuilderTest, TranslucentMeshesDrawBackToFrontAfterTheOpaqueOnes) {
  engine::Material& glass = NewMaterial("Glass", {0.5f, 0.7f, 1.0f, 0.4f});
  glass.surface = engine::SurfaceType::Transparent;
  engine::Material& solid = NewMaterial("Solid");
  // Added in the order 8, 30, 15, which is neither near to far nor far to near, so the expected
  // order can only come from sorting.
  AddMesh(PrimitiveType::Box, glass, {0.0f, 0.0f, 8.0f});
  AddMesh(PrimitiveType::Box, glass, {0.0f, 0.0f, 30.0f});
  AddMesh(PrimitiveType::Box, solid, {0.0f, 0.0f, 12.0f});
  AddMesh(PrimitiveType::Box, glass, {0.0f, 0.0f, 15.0f});
  Build();
  ASSERT_EQ(drawList.opaqueBatches.size(), 1u);
  // Flattens the batches into their instances in drawing order, so the order can be checked
  // however they are split into calls.
  const std::vector<engine::MeshInstance> drawn = InstancesOf(drawList.transparentBatches);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_FLOAT_EQ(drawn[0].model[3].z, 30.0f);
  EXPECT_FLOAT_EQ(drawn[1].model[3].z, 15.0f);
  EXPECT_FLOAT_EQ(drawn[2].model[3].z, 8.0f);
  EXPECT_EQ(drawList.transparentBatches.size(), 1u) << "neighbours in the order share a call";
  // Opaque and translucent copies share one instance array, with the translucent ones placed after
  // the opaque ones.
  EXPECT_GT(drawList.transparentBatches[0].firstInstance, drawList.opaqueBatches[0].firstInstance);
}

TEST_F(DrawListBuilderTest, BlobShadowsFallUnderStandingThingsOnly) {
  engine::Material& material = NewMaterial("M");
  AddMesh(PrimitiveType::Capsule, material, {0.0f, 1.0f, 10.0f});                // stands on the ground
  AddMesh(PrimitiveType::Plane, material, {0.0f, 0.0f, 10.0f});                  // the ground itself
  AddMesh(PrimitiveType::Box, material, {0.0f, -2.0f, 10.0f});                   // sunk below it
  AddMesh(PrimitiveType::Box, material, {2.0f, 0.5f, 10.0f}).castShadows = false;
  AddMesh(PrimitiveType::Sphere, material, {-2.0f, 40.0f, 60.0f});               // far up in the air
  Build();
  ASSERT_EQ(drawList.shadows.size(), 1u);
  EXPECT_FLOAT_EQ(drawList.shadows[0].model[3].x, 0.0f);
  // The shadow lies at ground height although the capsule's centre is at 1. The small tolerance
  // leaves room for a slight lift off the ground.
  EXPECT_NEAR(drawList.shadows[0].model[3].y, 0.0f, 0.05f);
  EXPECT_GT(drawList.shadows[0].color.a, 0.0f);

  engine::Light& sun = world->CreateNode("Sun").AddComponent<engine::Light>();
  // This switch is on the light but governs the whole scene: the same capsule that had a shadow in
  // the first build has none in the second.
  sun.blobShadows = false;
  Build();
  EXPECT_TRUE(drawList.shadows.empty());
}

TEST_F(DrawListBuilderTest, QuadsSortBackToFrontAndShareCallsByTexture) {
  engine::Texture picture;
  picture.width = picture.height = 1;
  picture.rgba = {255, 255, 255, 255};
  auto addSprite = [&](glm::vec3 position, const engine::Texture* texture) {
    engine::Node& node = world->CreateNode("Sprite");
    node.SetPosition(position);
    auto& sprite = node.AddComponent<engine::SpriteRenderer>();
    sprite.sprite.texture = texture;
    return &sprite;
  };
  addSprite({0.0f, 0.0f, 5.0f}, &picture);
  addSprite({0.0f, 0.0f, 20.0f}, &picture);
  addSprite({0.0f, 0.0f, 10.0f}, &picture);
  // By depth alone, z = 15 would fall between 20 and 10 and break the picture sprites into two
  // batches. A higher sorting order outranks depth and moves it to the end.
  addSprite({0.0f, 0.0f, 15.0f}, nullptr)->sortingOrder = 1;  // plain colour, drawn on top of the rest
  Build();
  ASSERT_EQ(drawList.quadBatches.size(), 2u);
  EXPECT_EQ(drawList.quadBatches[0].texture, &picture);
  // Three sprites of two triangles each, so 6 vertices a sprite. The first vertices of the sprites
  // are therefore at 0, 6 and 12 in the checks below.
  EXPECT_EQ(drawList.quadBatches[0].vertexCount, 18u);
  // A sprite without a texture is drawn with the builder's own white one, so its colour passes
  // through unchanged and it can use the same kind of batch.
  EXPECT_EQ(drawList.quadBatches[1].texture, &builder.WhiteTexture());
  // Far to near within the picture batch: z 20, 10, 5.
  EXPECT_FLOAT_EQ(drawList.quadVertices[0].position.z, 20.0f);
  EXPECT_FLOAT_EQ(drawList.quadVertices[6].position.z, 10.0f);
  EXPECT_FLOAT_EQ(drawList.quadVertices[12].position.z, 5.0f);
  EXPECT_EQ(drawList.stats.sprites, 4);
}

TEST_F(DrawListBuilderTest, ParticlesBecomeOneQuadEach) {
  engine::ParticleSettings settings;
  // Together with the zero emission rate, this leaves Emit as the only source of particles. Zero
  // speed and a five-second lifetime keep them alive and in view for the build.
  settings.playOnAwake = false;
  settings.emissionRate = 0.0f;
  settings.startLifetime = 5.0f;
  settings.startSpeed = 0.0f;
  settings.blend = engine::ParticleBlend::Additive;
  engine::Node& node = world->CreateNode("Sparks");
  node.SetPosition({0.0f, 0.0f, 10.0f});
  auto& sparks = node.AddComponent<engine::ParticleSystem>(settings);
  sparks.Emit(7);
  Build();
  ASSERT_EQ(drawList.quadBatches.size(), 1u);
  EXPECT_EQ(drawList.quadBatches[0].blend, engine::QuadBlend::Additive);
  // No texture was set, so the builder supplies its dot, not the white texture that plain sprites
  // get.
  EXPECT_EQ(drawList.quadBatches[0].texture, &builder.DotTexture());
  EXPECT_EQ(drawList.quadBatches[0].vertexCount, 7u * 6u);
  EXPECT_EQ(drawList.stats.particles, 7);
}

// UI triangles from the toolkit, merged into as few batches as their state allows.
TEST(DrawListUiTest, PlainColourJoinsAnyBatchAndTexturesOrClipsSplit) {
  engine::Texture atlas;
  engine::Texture icon;
  engine::UiDrawList ui;
  auto add = [&](const engine::Texture* texture, bool clip = false, bool alphaMask = false) {
    engine::UiDrawCommand command;
    command.texture = texture;
    // Must be read before the vertex array grows, since the old size is where this command's six
    // vertices begin.
    command.firstVertex = static_cast<std::uint32_t>(ui.vertices.size());
    command.vertexCount = 6;
    command.clip = clip;
    command.clipRect = clip ? glm::ivec4(10, 10, 100, 100) : glm::ivec4(0);
    command.alphaMask = alphaMask;
    ui.vertices.resize(ui.vertices.size() + 6);
    ui.commands.push_back(command);
  };
  add(nullptr);                  // panel
  add(&atlas, false, true);      // its caption
  add(nullptr);                  // a button
  add(&atlas, false, true);      // its caption
  add(&icon);                    // a picture: new texture
  add(nullptr);                  // plain again: joins the picture
  add(nullptr, true);            // inside a scroll view
  add(&atlas, true, true);
  // Starts at vertex 1000 of an array that holds 48. It must add neither vertices nor a batch, and
  // must not be counted.
  ui.commands.push_back({nullptr, 1000, 6});  // out of range: skipped

  engine::DrawList out;
  engine::DrawListBuilder::AppendUi(ui, out);
  // The first batch opens with a plain panel and takes on the atlas when the caption arrives, so
  // four commands give 24 vertices. The icon forces a second batch, which the plain command after
  // it joins for 12. The clip rectangle starts a third, where plain and atlas again share.
  ASSERT_EQ(out.uiBatches.size(), 3u);
  EXPECT_EQ(out.uiBatches[0].texture, &atlas);
  EXPECT_EQ(out.uiBatches[0].vertexCount, 24u);
  EXPECT_EQ(out.uiBatches[1].texture, &icon);
  EXPECT_EQ(out.uiBatches[1].vertexCount, 12u);
  EXPECT_TRUE(out.uiBatches[2].clip);
  EXPECT_EQ(out.uiBatches[2].clipRect, glm::ivec4(10, 10, 100, 100));
  EXPECT_EQ(out.uiVertices.size(), 48u);
  // How each vertex reads its texture survives the merge.
  EXPECT_FLOAT_EQ(out.uiVertices[0].mode, 0.0f);
  EXPECT_FLOAT_EQ(out.uiVertices[6].mode, 2.0f);
  EXPECT_FLOAT_EQ(out.uiVertices[24].mode, 1.0f);
  EXPECT_EQ(out.stats.uiCommands, 8);
}

}  // namespace
