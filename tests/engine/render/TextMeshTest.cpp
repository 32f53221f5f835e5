// 3D text: glyphs laid out in the node's plane at the asked size, drawn from the font's atlas.
#include "RenderFixture.h"

#include "engine/assets/Assets.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Font.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Adds a real font to the render fixture and makes it the builder's default, so a test only has to
// add text nodes, call Build and look at drawList.
class TextMeshTest : public rendertest::RenderFixture {
 protected:
  void SetUp() override {
    const char* content = std::getenv("MF_CONTENT_DIR");
    // Without a content folder there is no font to load, so the tests are skipped, not failed.
    if (content == nullptr) GTEST_SKIP() << "MF_CONTENT_DIR is not set";
    engine::Assets assets(content, {}, world->GetLog());
    font = engine::Font::Load(assets, "fonts/DejaVuSans.ttf", world->GetLog());
    ASSERT_NE(font, nullptr);
    builder.SetDefaultFont(font.get());
  }
  void TearDown() override {
    RenderFixture::TearDown();
    // Released last, because SetUp gave the builder a raw pointer to this font. After a skipped
    // SetUp it is null and reset does nothing.
    font.reset();
  }

  engine::TextMesh& AddText(const std::string& text, float size, glm::vec3 position) {
    engine::Node& node = world->CreateNode("Label");
    node.SetPosition(position);
    return node.AddComponent<engine::TextMesh>(text, size);
  }

  std::unique_ptr<engine::Font> font;
};

TEST_F(TextMeshTest, ACaptionIsCentredOnItsNodeAndScalesWithItsSize) {
  engine::TextMesh& small = AddText("+10", 1.0f, {0.0f, 0.0f, 10.0f});
  const engine::TextLayout& one = small.Layout(font.get());
  ASSERT_EQ(one.quads.size(), 3u);
  // A copy, because one refers to a layout that the second Layout call below may change.
  const glm::vec2 sizeAtOne = one.size;
  EXPECT_NEAR(sizeAtOne.y, font->LineHeight(1.0f), 1e-3f);
  glm::vec2 low(1e9f);
  glm::vec2 high(-1e9f);
  for (const engine::GlyphQuad& quad : one.quads) {
    low = glm::min(low, quad.min);
    high = glm::max(high, quad.max);
  }
  // A box from -w to w sums to zero, so the sum shows how far the text is off centre.
  EXPECT_NEAR(low.x + high.x, 0.0f, 0.1f) << "centred across";
  EXPECT_LT(low.x, 0.0f);

  small.fontSize = 2.0f;
  const glm::vec2 sizeAtTwo = small.Layout(font.get()).size;
  EXPECT_NEAR(sizeAtTwo.x, 2.0f * sizeAtOne.x, 1e-3f);
}

TEST_F(TextMeshTest, GlyphsBecomeQuadsInTheFontAtlasFacingTheCamera) {
  AddText("\xC3\x97" "2 go", 1.0f, {0.0f, 0.0f, 10.0f});  // a Latin-1 sign; the space draws nothing
  Build();
  ASSERT_EQ(drawList.quadBatches.size(), 1u);
  EXPECT_EQ(drawList.quadBatches[0].texture, &font->Atlas());
  // Of the five characters four are drawn, and each quad is two triangles of 3 vertices: 4 * 6 =
  // 24.
  EXPECT_EQ(drawList.quadBatches[0].vertexCount, 4u * 6u);
  for (const engine::QuadVertex& vertex : drawList.quadVertices) EXPECT_FLOAT_EQ(vertex.position.z, 10.0f);
  EXPECT_EQ(drawList.stats.textMeshes, 1);
}

TEST_F(TextMeshTest, TextWithoutAFontOrCharactersDrawsNothing) {
  AddText("", 1.0f, {0.0f, 0.0f, 10.0f});
  // With the default cleared, "lost" has characters but no atlas to draw them from.
  builder.SetDefaultFont(nullptr);
  AddText("lost", 1.0f, {0.0f, 0.0f, 10.0f});
  Build();
  EXPECT_TRUE(drawList.quadBatches.empty());
}

}  // namespace
