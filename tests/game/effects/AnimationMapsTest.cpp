/*
 * Covers both ends of map-based animation: baking a clip into a map of vertex positions, and
 * playing such maps by feeding a time to the renderer. The baker takes a node through SetAnimData,
 * and Bake then returns one map for the single clip used here. The controller picks a clip with
 * SetAnim, moves on in OnUpdate and writes time and colour into the renderer's property block,
 * which leaves the shared material untouched. The two halves do not depend on each other: the
 * playback tests use a plain material in place of a baked one.
 */
#include "game/effects/AnimMapAttachmentBaker.h"
#include "game/effects/AnimationInstancingController.h"

#include "engine/animation/Animator.h"
#include "engine/core/Node.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::Vector3;
using engine::Vector4;

class AnimationMapsTest : public testsupport::WorldFixture {
 protected:
  // A gun of `vertices` vertices (vertex j at (0, j / 100, 0)) on a holder
  // whose one-second, 30 fps clip slides the gun from x = 0 to x = 1.
  engine::Node& Armed(int vertices) {
    for (int j = 0; j < vertices; ++j) {
      engine::MeshVertex vertex;
      vertex.position = {0.0f, static_cast<float>(j) / 100.0f, 0.0f};
      part.vertices.push_back(vertex);
    }
    engine::Node& root = world->CreateNode("Holder");
    engine::Node& gun = world->CreateNode("Gun", &root);
    gun.AddComponent<engine::MeshRenderer>().SetMesh(&part);
    auto controller = std::make_shared<engine::AnimatorController>();
    engine::AnimationClip slide("Slide", 1.0f);
    slide.SetFrameRate(30.0f);
    slide.AddPositionKey("Gun", 0.0f, {0.0f, 0.0f, 0.0f});
    slide.AddPositionKey("Gun", 1.0f, {1.0f, 0.0f, 0.0f});
    controller->AddClip(slide);
    controller->AddState("Slide", "Slide", true);
    root.AddComponent<engine::Animator>().SetController(controller);
    return root;
  }

  // Held by the fixture because SetMesh receives its address, and a local in Armed would be gone
  // before Bake runs. Armed appends to it, so call Armed once per test.
  engine::Mesh part;
};

TEST_F(AnimationMapsTest, AOneSecondThirtyFrameClipOfAThreeHundredVertexPartBakesToA512By32Map) {
  engine::Node& holder = Armed(300);
  game::AnimMapAttachmentBaker baker(world->GetLog());
  baker.SetAnimData(&holder);
  ASSERT_TRUE(baker._animData.has_value());
  // The sizes are powers of two that hold the data: 300 vertices fit in 512 columns, and the 30
  // frames of the clip fit in 32 rows.
  EXPECT_EQ(baker._animData->MapWidth(), 512);
  EXPECT_EQ(baker._animData->AnimationClips(), std::vector<std::string>{"Slide"});
  EXPECT_TRUE(log.Contains("Gun"));

  const std::vector<game::BakedDataAttachment> maps = baker.Bake();
  ASSERT_EQ(maps.size(), 1u);
  const game::BakedDataAttachment& map = maps.front();
  EXPECT_EQ(map.Name(), "Holder_Slide.animMap");
  EXPECT_EQ(map.AnimMapWidth(), 512);
  EXPECT_EQ(map.AnimMapHeight(), 32);
  EXPECT_FLOAT_EQ(map.AnimLen(), 1.0f);
  EXPECT_EQ(map.RawAnimMap().size(), 512u * 32u * 8u) << "four half floats a pixel";
  // Row i is the moment i / 32 of the clip; pixel j is vertex j there, in world space.
  struct Case {
    int j;
    int i;
    Vector4 expected;
  };
  // Row 16 is 16 / 32 = 0.5 s, where the gun has slid to x = 0.5, and vertex 5 sits at y = 5 / 100
  // = 0.05. The last row is 31 / 32 and not 1, so the clip's very end is not in the map.
  const Case cases[] = {{0, 0, {0.0f, 0.0f, 0.0f, 1.0f}},
                        {5, 16, {0.5f, 0.05f, 0.0f, 1.0f}},
                        {299, 31, {31.0f / 32.0f, 2.99f, 0.0f, 1.0f}},
                        {300, 10, {0.0f, 0.0f, 0.0f, 0.0f}}};  // past the last vertex: unset
  for (const Case& c : cases) {
    const Vector4 pixel = map.Pixel(c.j, c.i);
    // The tolerance allows for half floats: between 2 and 4 they lie about 0.002 apart, so 2.99
    // cannot be stored exactly.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(pixel[k], c.expected[k], 2e-3f) << c.j << "," << c.i << "[" << k << "]";
  }
  EXPECT_TRUE(log.Contains(engine::Severity::Debug, "(0.000000, 0.050000, 0.000000), (0.500000, 0.050000, 0.000000)"));
}

// Walks through the ways to have nothing to bake: no data set, a null node, and a node with a
// renderer but no animator. Each is logged, and none leaves data behind.
TEST_F(AnimationMapsTest, NothingToBakeIsSaidAndGivesNoMap) {
  game::AnimMapAttachmentBaker baker(world->GetLog());
  EXPECT_TRUE(baker.Bake().empty());
  EXPECT_TRUE(log.Contains("bake data is null!!"));
  baker.SetAnimData(nullptr);
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "go is null!!"));
  engine::Node& bare = world->CreateNode("Bare");
  bare.AddComponent<engine::MeshRenderer>();
  baker.SetAnimData(&bare);
  EXPECT_TRUE(log.Contains("anim or smr is null!!"));
  EXPECT_FALSE(baker._animData.has_value());
}

class InstancingTest : public testsupport::WorldFixture {
 protected:
  // Both clips share one material whose _AnimLen makes a map last one second. The renderer and the
  // clip list are filled in before Init is called.
  InstancingTest() : material("RunMap") {
    material.SetFloat("_AnimLen", 1.0f);
    engine::Node& node = world->CreateNode("Crowd");
    renderer = &node.AddComponent<engine::MeshRenderer>();
    controller = &node.AddComponent<game::AnimationInstancingController>();
    controller->charMesh = renderer;
    controller->animDatas = {{"Run", &material, nullptr, true, {}}, {"Dead", &material, nullptr, false, {}}};
    controller->Init();
  }

  engine::Material material;
  engine::MeshRenderer* renderer = nullptr;
  game::AnimationInstancingController* controller = nullptr;
};

TEST_F(InstancingTest, AClipThatDoesNotLoopStopsAt98PercentAndSaysSoOnce) {
  struct Case {
    const char* what;
    float step;
  };
  // At half speed 98 % of one second is reached after 1.96 s; a step of
  // 0.25 s jumps from 0.875 to 1.0, past the end of the map.
  const Case cases[] = {{"small steps", 0.01f}, {"steps over the end", 0.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int done = 0;
    // The second round starts while the controller is still stopped from the first, so this also
    // checks that SetAnim clears isStop and takes the new callback.
    controller->SetAnim("Dead", false, true, 0.0f, [&] { ++done; });
    EXPECT_FALSE(controller->isStop);
    float played = 0.0f;
    // Stops short of the end: with steps of 0.25 s it leaves after 1.75 s, when the callback must
    // not have run yet.
    while (played + c.step < 1.96f) {
      controller->OnUpdate(c.step);
      played += c.step;
    }
    EXPECT_EQ(done, 0);
    // Goes well past the end. Further updates must neither call back again nor move the time that
    // the renderer sees.
    for (int i = 0; i < 100; ++i) controller->OnUpdate(c.step);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(controller->isStop);
    EXPECT_LT(renderer->PropertyBlock().GetFloat("_AnimTime"), 0.98f);
  }
}

TEST_F(InstancingTest, ALoopFeedsTheWrappedTimeAndAnUnknownNameIsAnError) {
  controller->SetAnim("Run", true, true, 0.5f, {});
  EXPECT_FLOAT_EQ(controller->GetAnimLength(), 1.0f);
  EXPECT_FLOAT_EQ(controller->totalTimePlay, 0.5f);
  // Starting from 0.5, the total becomes 1.1. The renderer gets the wrapped 0.1, while
  // totalTimePlay keeps the full 1.1.
  controller->OnUpdate(1.2f);  // + 0.6 s of map
  EXPECT_NEAR(renderer->PropertyBlock().GetFloat("_AnimTime"), 0.1f, 1e-5f);
  // The same looping clip again does not restart it.
  controller->SetAnim("Run", true, true, 0.0f, {});
  EXPECT_NEAR(controller->totalTimePlay, 1.1f, 1e-5f);

  // An unknown name is logged, and the clip that was playing stays current.
  controller->SetAnim("Fly", false, true, 0.0f, {});
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "Anim: Fly not exist!"));
  EXPECT_EQ(controller->currentAnimPlaying->AnimName, "Run");

  controller->SetColor({0.0f, 1.0f, 0.0f, 1.0f});
  EXPECT_EQ(renderer->PropertyBlock().GetColor("_CustomColor"), Vector4(0.0f, 1.0f, 0.0f, 1.0f));
  EXPECT_EQ(material.GetColor("_CustomColor"), Vector4(1.0f)) << "the shared material is left alone";
  // Changing clips restarts the time but keeps the renderer's tint.
  controller->SetAnim("Dead", false, true, 0.0f, {});
  EXPECT_EQ(renderer->PropertyBlock().GetColor("_CustomColor"), Vector4(0.0f, 1.0f, 0.0f, 1.0f));
  EXPECT_FLOAT_EQ(renderer->PropertyBlock().GetFloat("_AnimTime"), 0.0f);
  controller->Clear();
  EXPECT_EQ(controller->currentAnimPlaying, nullptr);
  EXPECT_EQ(renderer->GetSharedMaterial(), nullptr);
}

}  // namespace
