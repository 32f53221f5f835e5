// Per-renderer overrides: what one renderer is given never shows on another.
#include "RenderFixture.h"

#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

using engine::MaterialPropertyBlock;
using engine::PrimitiveType;

// Adds nothing to RenderFixture but a suite name of its own. googletest builds a new fixture for
// each test, so the world, the materials and the draw list start fresh every time.
class MaterialPropertyBlockTest : public rendertest::RenderFixture {};

// The three colours differ pairwise, so a mismatch in a drawn colour shows which source won: grey
// comes from the material, red and blue from overrides.
const glm::vec4 kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
const glm::vec4 kBlue{0.0f, 0.0f, 1.0f, 0.5f};

// Checks the override at two levels: first what the renderers hand back, then what Build puts into
// the instance data.
TEST_F(MaterialPropertyBlockTest, ABlockOnOneRendererLeavesItsNeighboursAndTheMaterialAlone) {
  engine::Material& shared = NewMaterial("Shared", kGrey);
  // The positions double as identities, since InstanceAt finds a renderer's instance by its
  // translation. Two meshes at one spot could not be told apart.
  engine::MeshRenderer& a = AddMesh(PrimitiveType::Capsule, shared, {-1.0f, 0.0f, 10.0f});
  engine::MeshRenderer& b = AddMesh(PrimitiveType::Capsule, shared, {1.0f, 0.0f, 10.0f});

  MaterialPropertyBlock block;
  block.SetColor("_BaseColor", kRed);
  block.SetFloat("_Metallic", 0.75f);
  a.SetPropertyBlock(block);
  // Changing the caller's block afterwards changes nothing until it is set again.
  block.SetColor("_BaseColor", kBlue);

  // GetPropertyBlock fills a block the caller owns. b was never given one, so its result has to be
  // empty rather than a copy of a's.
  MaterialPropertyBlock readA;
  MaterialPropertyBlock readB;
  a.GetPropertyBlock(readA);
  b.GetPropertyBlock(readB);
  EXPECT_EQ(readA.GetColor("_BaseColor"), kRed);
  EXPECT_TRUE(readB.IsEmpty());
  EXPECT_EQ(shared.Color(), kGrey);

  Build();
  ASSERT_EQ(drawList.opaqueBatches.size(), 1u) << "different blocks, same mesh and material: one draw";
  // These pointers lead into drawList.instances, which the next Build rewrites. That is why the
  // checks after the second Build look the instances up again.
  const engine::MeshInstance* drawnA = InstanceAt({-1.0f, 0.0f, 10.0f});
  const engine::MeshInstance* drawnB = InstanceAt({1.0f, 0.0f, 10.0f});
  ASSERT_NE(drawnA, nullptr);
  ASSERT_NE(drawnB, nullptr);
  EXPECT_EQ(drawnA->color, kRed);
  EXPECT_FLOAT_EQ(drawnA->params.x, 0.75f);
  EXPECT_EQ(drawnB->color, kGrey);
  // Neither b nor the material sets _Metallic, so 0 shows that a's 0.75 did not leak across.
  EXPECT_FLOAT_EQ(drawnB->params.x, 0.0f);

  // Read-modify-write on b, the way a gate recolours its glass.
  b.GetPropertyBlock(readB);
  // readB came back empty, so after this it holds the tint alone.
  readB.SetColor("_BaseColor", kBlue);
  b.SetPropertyBlock(readB);
  Build();
  EXPECT_EQ(InstanceAt({-1.0f, 0.0f, 10.0f})->color, kRed);
  EXPECT_EQ(InstanceAt({1.0f, 0.0f, 10.0f})->color, kBlue);
}

// A block replaces single properties, not the material as a whole: whatever it leaves unset is
// still read from the material.
TEST_F(MaterialPropertyBlockTest, OverridesFallBackToTheMaterialPropertyByProperty) {
  engine::Texture texture;
  engine::Material& material = NewMaterial("Scrolling", kGrey);
  material.SetFloat("_Metallic", 0.25f);
  material.SetTexture("_BaseMap", &texture);
  material.SetTextureOffset("_BaseMap", {0.0f, 0.5f});

  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*fill)(MaterialPropertyBlock&);
    glm::vec4 color;
    float metallic;
    glm::vec2 offset;
  };
  // Each row lists the final values, not just the overridden one. "colour only" expects red from
  // the block, but metallic 0.25 and offset {0, 0.5} from the material. The last two rows must
  // change nothing: one sets a colour the material does not tint by, the other a float under the
  // tint's name.
  const Case cases[] = {
      {"empty block", [](MaterialPropertyBlock&) {}, kGrey, 0.25f, {0.0f, 0.5f}},
      {"colour only", [](MaterialPropertyBlock& b) { b.SetColor("_BaseColor", kRed); }, kRed, 0.25f, {0.0f, 0.5f}},
      {"float only", [](MaterialPropertyBlock& b) { b.SetFloat("_Metallic", 1.0f); }, kGrey, 1.0f, {0.0f, 0.5f}},
      {"offset only", [](MaterialPropertyBlock& b) { b.SetTextureOffset("_BaseMap", {0.25f, 0.0f}); }, kGrey, 0.25f,
       {0.25f, 0.0f}},
      {"a colour that is not the tint", [](MaterialPropertyBlock& b) { b.SetColor("_AnimColor", kRed); }, kGrey, 0.25f,
       {0.0f, 0.5f}},
      {"a float under the tint's name", [](MaterialPropertyBlock& b) { b.SetFloat("_BaseColor", 3.0f); }, kGrey, 0.25f,
       {0.0f, 0.5f}},
  };
  // Side by side in one scene: each renderer resolves its own block.
  auto placeOf = [](size_t i) { return glm::vec3(-5.0f + 2.0f * static_cast<float>(i), 0.0f, 20.0f); };
  // The six boxes stand 2 units apart, from x = -5 for case 0 to x = 5 for case 5, far beyond the
  // tolerance of InstanceAt.
  for (size_t i = 0; i < std::size(cases); ++i) {
    MaterialPropertyBlock block;
    cases[i].fill(block);
    AddMesh(PrimitiveType::Box, material, placeOf(i)).SetPropertyBlock(block);
  }
  Build();
  // Colour, metallic and texture offset all travel with the instance, so six different blocks
  // still make one batch.
  ASSERT_EQ(drawList.opaqueBatches.size(), 1u);
  EXPECT_EQ(drawList.opaqueBatches[0].texture, &texture);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const engine::MeshInstance* drawn = InstanceAt(placeOf(i));
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->color, cases[i].color);
    EXPECT_FLOAT_EQ(drawn->params.x, cases[i].metallic);
    // The instance packs its numbers into one vector: metallic in x, the texture offset in z and
    // w.
    EXPECT_EQ(glm::vec2(drawn->params.z, drawn->params.w), cases[i].offset);
  }
}

// tintProperty decides which colour property becomes the instance colour. The block sets both
// candidates, so reading the wrong one would give blue.
TEST_F(MaterialPropertyBlockTest, AMaterialTintedByAnimColorReadsThatProperty) {
  engine::Material& baked = NewMaterial("Baked");
  baked.tintProperty = engine::ShaderProperty::AnimColor;
  baked.SetColor("_AnimColor", kGrey);
  engine::MeshRenderer& renderer = AddMesh(PrimitiveType::Capsule, baked, {0.0f, 0.0f, 5.0f});
  MaterialPropertyBlock block;
  block.SetColor("_BaseColor", kBlue);  // what a skeletal model would read
  block.SetColor("_AnimColor", kRed);
  renderer.SetPropertyBlock(block);
  Build();
  ASSERT_EQ(drawList.instances.size(), 1u);
  EXPECT_EQ(drawList.instances[0].color, kRed);
}

TEST_F(MaterialPropertyBlockTest, AnOwnMaterialCopyChangesOnlyThatRenderer) {
  engine::Material& shared = NewMaterial("Shared", kGrey);
  engine::MeshRenderer& a = AddMesh(PrimitiveType::Box, shared, {-1.0f, 0.0f, 5.0f});
  AddMesh(PrimitiveType::Box, shared, {1.0f, 0.0f, 5.0f});
  // GetMaterial gives the renderer a material of its own, so the change stays off the shared one
  // that the second box still uses.
  a.GetMaterial()->SetMainColor(kRed);
  EXPECT_EQ(shared.Color(), kGrey);
  Build();
  EXPECT_EQ(InstanceAt({-1.0f, 0.0f, 5.0f})->color, kRed);
  EXPECT_EQ(InstanceAt({1.0f, 0.0f, 5.0f})->color, kGrey);
  EXPECT_EQ(drawList.opaqueBatches.size(), 1u) << "a copy that differs only in colour still shares the call";
  // Unlike the colour, lit is not carried per instance, so the two boxes can no longer share a
  // draw.
  a.GetMaterial()->lit = false;
  Build();
  EXPECT_EQ(drawList.opaqueBatches.size(), 2u) << "one that draws another way is its own batch";
  EXPECT_EQ(InstanceAt({1.0f, 0.0f, 5.0f})->color, kGrey);
}

TEST(MaterialPropertyBlockValueTest, SettingAgainReplacesAndClearEmpties) {
  MaterialPropertyBlock block;
  EXPECT_FALSE(block.HasColor("_BaseColor"));
  EXPECT_EQ(block.GetColor("_BaseColor"), glm::vec4(0.0f)) << "unset colours read black";
  // Set by id here and by name on the next line: both must reach the same entry, or the second
  // call would not replace the first.
  block.SetColor(engine::PropertyToId("_BaseColor"), kRed);
  block.SetColor("_BaseColor", kBlue);
  EXPECT_EQ(block.GetColor("_BaseColor"), kBlue);
  block.SetFloat("_Metallic", 0.5f);
  EXPECT_TRUE(block.HasFloat("_Metallic"));
  EXPECT_FALSE(block.HasColor("_Metallic")) << "kinds are kept apart";
  // The copy owns its values, so clearing the source below leaves the two unequal.
  MaterialPropertyBlock copy = block;
  EXPECT_EQ(copy, block);
  block.Clear();
  EXPECT_TRUE(block.IsEmpty());
  EXPECT_FALSE(copy == block);
}

}  // namespace
