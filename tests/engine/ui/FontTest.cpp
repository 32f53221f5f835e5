/*
 * Checks that fonts load, measure text, place glyph quads in a box and draw from a shared atlas,
 * and that UTF-8 is decoded with replacement of bad bytes. The fixture loads a regular and a bold
 * face for every font test. Layout takes text and options and fills a TextLayout, whose size, line
 * count and quads the tests then compare with font metrics. Layout coordinates have y pointing up,
 * with the lower left corner of the box at the origin. A TextLayout can be passed in again, and
 * the new result replaces the old one.
 */
#include "engine/assets/Assets.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using engine::Font;
using engine::TextAnchor;
using engine::TextLayout;
using engine::TextLayoutOptions;

class FontTest : public uitest::UiFixture {
 protected:
  void SetUp() override {
    regular = Font::Load(world->GetAssets(), "fonts/DejaVuSans.ttf", world->GetLog());
    bold = Font::Load(world->GetAssets(), "fonts/DejaVuSans-Bold.ttf", world->GetLog());
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use both fonts
    // without checking for null.
    ASSERT_NE(regular, nullptr);
    ASSERT_NE(bold, nullptr);
  }

  // Joins the quads into one box around the ink. The layout must have at least one quad, because
  // front() on an empty vector is undefined.
  static engine::Rect QuadBounds(const TextLayout& layout) {
    // Starting from the first quad rather than from zero keeps the origin out of the box when the
    // text lies away from it.
    engine::Rect box{layout.quads.front().min, layout.quads.front().max};
    for (const auto& q : layout.quads) {
      box.min = glm::min(box.min, q.min);
      box.max = glm::max(box.max, q.max);
    }
    return box;
  }

  std::unique_ptr<Font> regular;
  std::unique_ptr<Font> bold;
};

TEST_F(FontTest, BundledFontHasSaneVerticalMetrics) {
  // DejaVu Sans: ascent a little under one em, descent about a quarter below.
  EXPECT_NEAR(regular->Ascent(100.0f), 92.8f, 2.0f);
  EXPECT_NEAR(regular->Descent(100.0f), -23.6f, 2.0f);
  // Descent is negative, so subtracting it adds the part below the baseline: about 92.8 + 23.6 =
  // 116.4 at size 100. Lines set closer than that could overlap.
  EXPECT_GT(regular->LineHeight(100.0f), regular->Ascent(100.0f) - regular->Descent(100.0f) - 0.01f);
  EXPECT_FLOAT_EQ(regular->LineHeight(50.0f) * 2.0f, regular->LineHeight(100.0f));
}

TEST_F(FontTest, MeasureScalesWithSizeAndBoldIsWider) {
  const glm::vec2 small = regular->MeasureText("Level 12", 20.0f);
  const glm::vec2 large = regular->MeasureText("Level 12", 40.0f);
  EXPECT_GT(small.x, 0.0f);
  EXPECT_NEAR(large.x, small.x * 2.0f, 0.01f);
  EXPECT_NEAR(large.y, small.y * 2.0f, 0.01f);
  // Compares wide and narrow letters, since a font with equal advances would pass the scaling
  // checks above.
  EXPECT_GT(regular->MeasureText("WWW", 40.0f).x, regular->MeasureText("iii", 40.0f).x * 2.0f);
  EXPECT_GT(bold->MeasureText("Level 12", 40.0f).x, large.x);
}

TEST_F(FontTest, MeasureCountsLinesAndWidestLine) {
  const float one = regular->MeasureText("x", 30.0f).y;
  const glm::vec2 two = regular->MeasureText("short\nmuch longer line", 30.0f);
  // A second line adds one LineHeight to the height of a single line, so n lines measure the first
  // line plus n - 1 line heights.
  EXPECT_NEAR(two.y, one + regular->LineHeight(30.0f), 0.01f);
  EXPECT_NEAR(two.x, regular->MeasureText("much longer line", 30.0f).x, 0.01f);
}

TEST_F(FontTest, KerningTightensKnownPairs) {
  EXPECT_LT(regular->Kerning(U'A', U'V', 100.0f), 0.0f);
  // The sum of the two advances is the width without kerning, so a smaller result proves that
  // MeasureText applies the pair adjustment.
  EXPECT_LT(regular->MeasureText("AV", 100.0f).x,
            regular->GetGlyph(U'A', 100.0f).advance + regular->GetGlyph(U'V', 100.0f).advance);
}

TEST_F(FontTest, LayoutGivesOneQuadPerVisibleCharacterInsideTheAtlas) {
  TextLayout layout;
  TextLayoutOptions options;
  options.fontSize = 32.0f;
  regular->Layout("Coins: 250 \xC3\xA9", options, layout);  // "Coins: 250 é"
  // Six for "Coins:", three for "250" and one for the accented letter, which takes two bytes but
  // is one character.
  EXPECT_EQ(layout.quads.size(), 10u);  // spaces draw nothing
  EXPECT_EQ(layout.lineCount, 1);
  for (const auto& q : layout.quads) {
    // A quad without area would draw nothing, and texture coordinates outside 0 to 1 would sample
    // beyond the atlas.
    EXPECT_LT(q.min.x, q.max.x);
    EXPECT_LT(q.min.y, q.max.y);
    EXPECT_GE(q.uvMin.x, 0.0f);
    EXPECT_LE(q.uvMax.x, 1.0f);
    EXPECT_GE(q.uvMin.y, 0.0f);
    EXPECT_LE(q.uvMax.y, 1.0f);
    EXPECT_LT(q.uvMin.y, q.uvMax.y);
  }
  // Glyphs run left to right.
  for (size_t i = 1; i < layout.quads.size(); ++i) EXPECT_GT(layout.quads[i].min.x, layout.quads[i - 1].min.x);
}

TEST_F(FontTest, AtlasIsWhiteWithCoverageInAlphaWhereTheGlyphsAre) {
  const engine::Texture& atlas = regular->Atlas();
  ASSERT_GT(atlas.width, 0);
  // Four bytes per texel, in the order red, green, blue, alpha.
  ASSERT_EQ(atlas.rgba.size(), static_cast<size_t>(atlas.width) * static_cast<size_t>(atlas.height) * 4);
  EXPECT_NE(atlas.revision, 0u);
  // Sample the texel at the middle of the 'H' glyph: its left stem is solid ink.
  const auto glyph = regular->GetGlyph(U'H', 64.0f);
  // One tenth of the way across the glyph, plus one texel to get past the soft edge, lands in the
  // left stem.
  const int x = static_cast<int>((glyph.uvMin.x + (glyph.uvMax.x - glyph.uvMin.x) * 0.1f) * static_cast<float>(atlas.width)) + 1;
  const int y = static_cast<int>((glyph.uvMin.y + glyph.uvMax.y) * 0.5f * static_cast<float>(atlas.height));
  // Rows are stored one after another. With a width of 512, texel (10, 2) would start at byte (2 *
  // 512 + 10) * 4 = 4136.
  const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(atlas.width) + static_cast<size_t>(x)) * 4;
  EXPECT_EQ(atlas.rgba[at], 255);
  EXPECT_EQ(atlas.rgba[at + 1], 255);
  EXPECT_EQ(atlas.rgba[at + 2], 255);
  // The limit is below 255 to leave room for antialiasing in the coverage.
  EXPECT_GT(atlas.rgba[at + 3], 200);
  // Texel (0, 0) lies outside every glyph.
  EXPECT_EQ(atlas.rgba[3], 0);
}

TEST_F(FontTest, CharactersOutsideTheAtlasDrawAsQuestionMark) {
  EXPECT_TRUE(regular->HasGlyph(U'\u00E9'));
  EXPECT_FALSE(regular->HasGlyph(U'\u20AC'));  // the euro sign is not baked
  TextLayout euro;
  TextLayout question;
  TextLayoutOptions options;
  regular->Layout("\xE2\x82\xAC", options, euro);
  regular->Layout("?", options, question);
  ASSERT_EQ(euro.quads.size(), 1u);
  ASSERT_EQ(question.quads.size(), 1u);
  // Equal texture coordinates mean that both quads draw the same glyph cell. The options are
  // shared, so both pick the same baked size.
  EXPECT_EQ(euro.quads[0].uvMin, question.quads[0].uvMin);
  EXPECT_EQ(euro.quads[0].uvMax, question.quads[0].uvMax);
}

// Repeats the anchor as plain column and band numbers, so the test can work out the expected place
// without relying on how Layout reads the enum.
struct AnchorCase {
  const char* name;
  TextAnchor anchor;
  int column;  // 0 left, 1 centre, 2 right
  int band;    // 0 upper, 1 middle, 2 lower
};

// Joins the loaded fonts of FontTest with a parameter, so the TEST_P body runs once for every row
// listed in the instantiation below.
class FontAlignmentTest : public FontTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(FontAlignmentTest, TextSitsWhereTheAnchorSaysInsideTheBox) {
  const AnchorCase c = GetParam();
  const glm::vec2 box(600.0f, 300.0f);
  TextLayoutOptions options;
  options.fontSize = 40.0f;
  options.boxSize = box;
  options.alignment = c.anchor;
  TextLayout layout;
  regular->Layout("Tap", options, layout);
  ASSERT_FALSE(layout.quads.empty());
  const engine::Rect ink = QuadBounds(layout);
  const float slack = 8.0f;  // side bearings and the space above the capitals
  // For text 70 wide in the 600 box this gives 0, 265 or 530.
  const float expectedLeft = c.column == 0 ? 0.0f : c.column == 1 ? (box.x - layout.size.x) * 0.5f : box.x - layout.size.x;
  EXPECT_NEAR(ink.min.x, expectedLeft, slack);
  // The top edge of the text block, measured upwards from the bottom of the box. For a block 50
  // high in the 300 box it is 300, 175 or 50.
  const float blockTop = c.band == 0 ? box.y : c.band == 1 ? (box.y + layout.size.y) * 0.5f : layout.size.y;
  EXPECT_LE(ink.max.y, blockTop + 0.01f);
  EXPECT_GE(ink.min.y, blockTop - layout.size.y - 0.01f);
  // The T is the tallest letter here and its ink ends at bearing.y + size.y above the baseline.
  // The ascent minus that is the gap between the block top and the ink.
  EXPECT_NEAR(ink.max.y, blockTop - (regular->Ascent(40.0f) - regular->GetGlyph(U'T', 40.0f).bearing.y -
                                     regular->GetGlyph(U'T', 40.0f).size.y),
              1.0f);
}

// The last argument names each run after its row, so a failure shows the anchor. gtest needs these
// names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(AllAnchors, FontAlignmentTest,
                         ::testing::Values(AnchorCase{"UpperLeft", TextAnchor::UpperLeft, 0, 0}, AnchorCase{"UpperCenter", TextAnchor::UpperCenter, 1, 0},
                                           AnchorCase{"UpperRight", TextAnchor::UpperRight, 2, 0}, AnchorCase{"MiddleLeft", TextAnchor::MiddleLeft, 0, 1},
                                           AnchorCase{"MiddleCenter", TextAnchor::MiddleCenter, 1, 1}, AnchorCase{"MiddleRight", TextAnchor::MiddleRight, 2, 1},
                                           AnchorCase{"LowerLeft", TextAnchor::LowerLeft, 0, 2}, AnchorCase{"LowerCenter", TextAnchor::LowerCenter, 1, 2},
                                           AnchorCase{"LowerRight", TextAnchor::LowerRight, 2, 2}),
                         [](const ::testing::TestParamInfo<AnchorCase>& info) { return std::string(info.param.name); });

TEST_F(FontTest, ZeroBoxCentresOnTheOrigin) {
  TextLayoutOptions options;
  options.fontSize = 1.0f;  // 3D labels lay out in world units
  options.alignment = TextAnchor::MiddleCenter;
  TextLayout layout;
  // boxSize keeps its default. Centring in a box of zero width puts the left edge at minus half
  // the text width.
  regular->Layout("25", options, layout);
  const engine::Rect ink = QuadBounds(layout);
  EXPECT_NEAR(ink.Center().x, 0.0f, 0.05f);
  // Digits have no descenders, so their ink is not centred vertically within the line. The test
  // asks just that it spans the origin.
  EXPECT_LT(ink.min.y, 0.0f);
  EXPECT_GT(ink.max.y, 0.0f);
}

TEST_F(FontTest, WrappingBreaksAtSpacesAndKeepsLinesInsideTheBox) {
  TextLayoutOptions options;
  options.fontSize = 40.0f;
  // The zero height does not limit the number of lines here: the text wraps to three or more and
  // keeps its letters.
  options.boxSize = glm::vec2(300.0f, 0.0f);
  options.horizontalOverflow = engine::HorizontalWrapMode::Wrap;
  TextLayout layout;
  regular->Layout("No ads available, please try again later!", options, layout);
  EXPECT_GE(layout.lineCount, 3);
  EXPECT_LE(layout.size.x, 300.0f);
  // The extra 4 units allow for ink that reaches past a glyph's advance, while the measured width
  // itself must fit.
  for (const auto& q : layout.quads) EXPECT_LE(q.max.x, 300.0f + 4.0f);
  EXPECT_EQ(layout.quads.size(), 35u);  // every letter kept, no spaces

  options.horizontalOverflow = engine::HorizontalWrapMode::Overflow;
  regular->Layout("No ads available, please try again later!", options, layout);
  EXPECT_EQ(layout.lineCount, 1);
  EXPECT_GT(layout.size.x, 300.0f);
}

// With no space to break at, the word is split instead of running out of the box, and its 11
// letters are all kept.
TEST_F(FontTest, OneWordLongerThanTheBoxBreaksBetweenLetters) {
  TextLayoutOptions options;
  options.fontSize = 40.0f;
  options.boxSize = glm::vec2(100.0f, 0.0f);
  options.horizontalOverflow = engine::HorizontalWrapMode::Wrap;
  TextLayout layout;
  regular->Layout("Unbreakable", options, layout);
  EXPECT_GE(layout.lineCount, 2);
  EXPECT_LE(layout.size.x, 100.0f);
  EXPECT_EQ(layout.quads.size(), 11u);
}

TEST_F(FontTest, TruncateDropsLinesBelowTheBox) {
  TextLayoutOptions options;
  options.fontSize = 40.0f;
  const float glyphHeight = regular->Ascent(40.0f) - regular->Descent(40.0f);
  // The first line needs glyphHeight and a further line adds one LineHeight. The extra unit
  // absorbs rounding and is far too little for a third line.
  options.boxSize = glm::vec2(1000.0f, glyphHeight + regular->LineHeight(40.0f) + 1.0f);  // room for two lines
  options.verticalOverflow = engine::VerticalWrapMode::Truncate;
  TextLayout layout;
  regular->Layout("one\ntwo\nthree", options, layout);
  EXPECT_EQ(layout.lineCount, 2);
  // Three letters each from "one" and "two". The third line is dropped whole, quads included.
  EXPECT_EQ(layout.quads.size(), 6u);
  options.verticalOverflow = engine::VerticalWrapMode::Overflow;
  regular->Layout("one\ntwo\nthree", options, layout);
  EXPECT_EQ(layout.lineCount, 3);
}

TEST_F(FontTest, PixelScalePicksTheAtlasSizeButNotTheLayout) {
  TextLayoutOptions options;
  options.fontSize = 20.0f;
  TextLayout sharp;
  TextLayout soft;
  options.pixelScale = 3.0f;  // shown at 60 px: the large bake
  regular->Layout("Go", options, sharp);
  options.pixelScale = 1.0f;
  regular->Layout("Go", options, soft);
  ASSERT_EQ(sharp.quads.size(), 2u);
  // The scale must not change the measured width, or text would shift when the window is resized.
  EXPECT_NEAR(sharp.size.x, soft.size.x, 1e-4f);
  // Really a fraction of the atlas width, not a texel count. The comparison holds because both
  // values refer to the same atlas.
  const float sharpTexels = (sharp.quads[0].uvMax.x - sharp.quads[0].uvMin.x);
  const float softTexels = (soft.quads[0].uvMax.x - soft.quads[0].uvMin.x);
  EXPECT_GT(sharpTexels, softTexels * 1.5f);
}

TEST_F(FontTest, MissingOrBrokenFontsLogAndGiveNull) {
  EXPECT_EQ(Font::Load(world->GetAssets(), "fonts/Nope.ttf", world->GetLog()), nullptr);
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "fonts/Nope.ttf"));
  // Covers data that is present but not a font, then no data at all. Both give null instead of
  // throwing.
  EXPECT_EQ(Font::LoadFromMemory("junk.ttf", std::string(64, 'x'), world->GetLog()), nullptr);
  EXPECT_EQ(Font::LoadFromMemory("empty.ttf", std::string(), world->GetLog()), nullptr);
  EXPECT_TRUE(log.Contains(engine::Severity::Error, "junk.ttf"));
}

struct Utf8Case {
  std::string bytes;
  std::vector<char32_t> expected;
};

TEST(Utf8Test, DecodesAndReplacesInvalidSequences) {
  // The literals "\xFF" "A" and "\xE2\x82" "A" are split because A is a hex digit and would
  // otherwise be read as part of the escape.
  const std::vector<Utf8Case> cases = {
      {"A", {U'A'}},
      {"\xC3\xA9", {0xE9}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xC3", {0xFFFD}},                  // cut short
      {"\xC0\xAF", {0xFFFD}},              // overlong
      {"\xED\xA0\x80", {0xFFFD}},          // a surrogate
      {"\xFF" "A", {0xFFFD, U'A'}},        // a stray byte, then resync
      {"\xE2\x82" "A", {0xFFFD, U'A'}},
  };
  for (const Utf8Case& c : cases) {
    std::vector<char32_t> decoded;
    // DecodeUtf8 moves i forward itself, so the loop has no increment. It must consume at least
    // one byte even for bad input, or the loop would never end. A broken sequence gives one
    // replacement: E2 82 before an A yields FFFD once, and the A survives.
    for (size_t i = 0; i < c.bytes.size();) decoded.push_back(engine::DecodeUtf8(c.bytes, i));
    EXPECT_EQ(decoded, c.expected) << "bytes of length " << c.bytes.size();
  }
}

}  // namespace
