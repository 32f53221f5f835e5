/*
 * Bakes a TrueType font into one texture atlas at several sizes and lays out UTF-8 text as
 * textured quads. Loading checks the data, packs the glyphs and converts their boxes to fractions
 * of an em, so that layout can scale them to any font size. Layout decodes the text, breaks it
 * into lines, drops lines that do not fit and then places the quads, with y up from the bottom
 * left of the box. Measuring and drawing share that path, and both rely on the slot numbering that
 * maps characters to table entries.
 */
#include "engine/ui/Font.h"

#include "engine/assets/Assets.h"
#include "engine/log/Logger.h"

// Private copies: nothing else in the program links against these symbols.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The characters baked into every atlas: printable ASCII and printable Latin-1.
constexpr char32_t kAsciiFirst = 32;
constexpr char32_t kAsciiLast = 126;
constexpr char32_t kLatinFirst = 160;
constexpr char32_t kLatinLast = 255;
constexpr int kAsciiCount = static_cast<int>(kAsciiLast - kAsciiFirst + 1);
constexpr int kLatinCount = static_cast<int>(kLatinLast - kLatinFirst + 1);
constexpr int kSlotCount = kAsciiCount + kLatinCount;
constexpr int kPadding = 2;  // keeps bilinear sampling from bleeding into neighbours
constexpr int kMaxAtlasGrowth = 3;

// Packs the two character ranges into one gapless index: 'A' (65) gives 33, and U+00E9 (233) gives
// 95 + 73 = 168. Anything else, such as 127 to 159, gives -1. CodepointOfSlot is the inverse and
// has to change with it.
int SlotOf(char32_t codepoint) {
  if (codepoint >= kAsciiFirst && codepoint <= kAsciiLast) return static_cast<int>(codepoint - kAsciiFirst);
  if (codepoint >= kLatinFirst && codepoint <= kLatinLast) {
    return kAsciiCount + static_cast<int>(codepoint - kLatinFirst);
  }
  return -1;
}

char32_t CodepointOfSlot(int slot) {
  return slot < kAsciiCount ? kAsciiFirst + static_cast<char32_t>(slot)
                            : kLatinFirst + static_cast<char32_t>(slot - kAsciiCount);
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

}  // namespace

// Reads one code point and moves index past it. The caller guarantees index < text.size(). At
// least one byte is consumed whatever the input, so a decoding loop always ends. The bytes C3 A9
// give 3, then 3 * 64 + 41 = 233.
char32_t DecodeUtf8(std::string_view text, size_t& index) {
  constexpr char32_t kReplacement = 0xFFFD;
  const auto lead = static_cast<unsigned char>(text[index++]);
  if (lead < 0x80u) return lead;
  int extra = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0u) == 0xC0u) {
    extra = 1;
    value = lead & 0x1Fu;
    minimum = 0x80;
  } else if ((lead & 0xF0u) == 0xE0u) {
    extra = 2;
    value = lead & 0x0Fu;
    minimum = 0x800;
  } else if ((lead & 0xF8u) == 0xF0u) {
    extra = 3;
    value = lead & 0x07u;
    minimum = 0x10000;
  } else {
    return kReplacement;
  }
  for (int i = 0; i < extra; ++i) {
    // The offending byte is not consumed, so a character that follows a cut-off sequence is still
    // decoded on the next call.
    if (index >= text.size() || !IsContinuation(static_cast<unsigned char>(text[index]))) return kReplacement;
    value = (value << 6) | (static_cast<unsigned char>(text[index++]) & 0x3Fu);
  }
  // Refuses overlong forms, surrogates and values beyond Unicode. C0 80, for one, decodes to 0,
  // which is below the two-byte minimum of 0x80.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kReplacement;
  return value;
}

struct Font::FontInfo {
  stbtt_fontinfo info{};
};

Font::Font() : info(std::make_unique<FontInfo>()) {}
// Defined here, where FontInfo is complete, because the unique_ptr needs the full type to delete
// it.
Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const Assets& assets, std::string_view relativePath, Logger& log,
                                 const FontBakeOptions& options) {
  auto bytes = assets.ReadText(relativePath);
  if (!bytes) {
    log.Error("Font '{}' could not be read; its text draws nothing", relativePath);
    return nullptr;
  }
  return LoadFromMemory(std::string(relativePath), std::move(*bytes), log, options);
}

std::unique_ptr<Font> Font::LoadFromMemory(std::string name, std::string bytes, Logger& log,
                                           const FontBakeOptions& options) {
  std::unique_ptr<Font> font(new Font());
  font->name = std::move(name);
  font->bytes = std::move(bytes);
  // stb_truetype keeps this pointer and reads through it later, for kerning among others. The
  // bytes therefore have to be in their final place in the font before it is taken, and must not
  // change afterwards.
  const auto* data = reinterpret_cast<const unsigned char*>(font->bytes.data());
  // stb_truetype trusts the tables it is pointed at; refuse anything too short to hold them.
  if (font->bytes.size() < 12 || stbtt_GetFontOffsetForIndex(data, 0) < 0 ||
      stbtt_InitFont(&font->info->info, data, stbtt_GetFontOffsetForIndex(data, 0)) == 0) {
    log.Error("Font '{}' is not a TrueType font; its text draws nothing", font->name);
    return nullptr;
  }
  const stbtt_fontinfo& fontInfo = font->info->info;

  int ascent = 0;
  int descent = 0;
  int lineGap = 0;
  stbtt_GetFontVMetrics(&fontInfo, &ascent, &descent, &lineGap);
  // Size of one font unit when the em is 1 pixel. Multiplying by it turns the metrics into
  // fractions of an em; descent comes out negative, as it lies below the baseline.
  font->emScale = stbtt_ScaleForMappingEmToPixels(&fontInfo, 1.0f);
  font->ascent = static_cast<float>(ascent) * font->emScale;
  font->descent = static_cast<float>(descent) * font->emScale;
  font->lineGap = static_cast<float>(lineGap) * font->emScale;

  font->glyphIndex.resize(kSlotCount);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    // Index 0 means the font lacks the character, which GlyphSlot and HasGlyph test for.
    font->glyphIndex[static_cast<size_t>(slot)] =
        stbtt_FindGlyphIndex(&fontInfo, static_cast<int>(CodepointOfSlot(slot)));
  }
  font->fallbackSlot = SlotOf(U'?');

  std::vector<float> bakeSizes = options.bakeSizes;
  // Written as a negated comparison so that NaN is dropped along with sizes below 1.
  std::erase_if(bakeSizes, [](float size) { return !(size >= 1.0f); });
  if (bakeSizes.empty()) bakeSizes.push_back(32.0f);
  // PickSize depends on ascending order.
  std::sort(bakeSizes.begin(), bakeSizes.end());

  // Pack every size into one atlas; grow it (doubling the height) until it fits.
  const int width = std::max(64, options.atlasSize);
  int height = width;
  std::vector<unsigned char> coverage;
  std::vector<std::vector<stbtt_packedchar>> packed;
  bool fitted = false;
  for (int attempt = 0; attempt <= kMaxAtlasGrowth && !fitted; ++attempt, height *= 2) {
    coverage.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // Two entries per size: ASCII at s * 2 and Latin-1 at s * 2 + 1. The outer vector gets its
    // full length here because the ranges below point into the inner ones.
    packed.assign(bakeSizes.size() * 2, {});
    std::vector<stbtt_pack_range> ranges;
    for (size_t s = 0; s < bakeSizes.size(); ++s) {
      packed[s * 2].resize(kAsciiCount);
      packed[s * 2 + 1].resize(kLatinCount);
      // STBTT_POINT_SIZE makes the size mean the em, not ascent to descent. That matches emScale,
      // so dividing by the bake size below gives em fractions.
      ranges.push_back({STBTT_POINT_SIZE(bakeSizes[s]), static_cast<int>(kAsciiFirst), nullptr, kAsciiCount,
                        packed[s * 2].data(), 0, 0});
      ranges.push_back({STBTT_POINT_SIZE(bakeSizes[s]), static_cast<int>(kLatinFirst), nullptr, kLatinCount,
                        packed[s * 2 + 1].data(), 0, 0});
    }
    stbtt_pack_context context;
    if (stbtt_PackBegin(&context, coverage.data(), width, height, 0, kPadding, nullptr) == 0) break;
    fitted = stbtt_PackFontRanges(&context, data, 0, ranges.data(), static_cast<int>(ranges.size())) != 0;
    stbtt_PackEnd(&context);
    // Leaves before the loop's own step doubles height, which must still describe the coverage
    // buffer that was just filled.
    if (fitted) break;
  }
  if (!fitted) {
    log.Error("Font '{}' does not fit a {}x{} atlas; its text draws nothing", font->name, width, height);
    return nullptr;
  }

  // RGBA, white with coverage in alpha, rows bottom to top.
  Texture& atlas = font->atlas;
  atlas.name = font->name;
  atlas.width = width;
  atlas.height = height;
  atlas.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
  for (int row = 0; row < height; ++row) {
    // The packer's first row is the top one, so the rows are flipped: in a 512-high atlas, target
    // row 0 is read from source row 511.
    const unsigned char* source = coverage.data() + static_cast<size_t>(height - 1 - row) * static_cast<size_t>(width);
    std::uint8_t* target = atlas.rgba.data() + static_cast<size_t>(row) * static_cast<size_t>(width) * 4;
    for (int x = 0; x < width; ++x) target[x * 4 + 3] = source[x];
  }
  atlas.revision = 1;

  const float inverseWidth = 1.0f / static_cast<float>(width);
  const float inverseHeight = 1.0f / static_cast<float>(height);
  for (size_t s = 0; s < bakeSizes.size(); ++s) {
    BakedSize baked;
    baked.pixelSize = bakeSizes[s];
    baked.glyphs.resize(kSlotCount);
    const float perEm = 1.0f / bakeSizes[s];
    for (int slot = 0; slot < kSlotCount; ++slot) {
      const stbtt_packedchar& pc =
          slot < kAsciiCount ? packed[s * 2][static_cast<size_t>(slot)]
                             : packed[s * 2 + 1][static_cast<size_t>(slot - kAsciiCount)];
      BakedGlyph& glyph = baked.glyphs[static_cast<size_t>(slot)];
      int advance = 0;
      int bearing = 0;
      stbtt_GetGlyphHMetrics(&fontInfo, font->glyphIndex[static_cast<size_t>(slot)], &advance, &bearing);
      // Taken from the font's own metrics and not from the packed glyph, so line widths do not
      // depend on which baked size is picked.
      glyph.advance = static_cast<float>(advance) * font->emScale;
      // The packer works with y down from the baseline; we keep y up.
      glyph.bearing = glm::vec2(pc.xoff, -pc.yoff2) * perEm;
      glyph.size = glm::vec2(pc.xoff2 - pc.xoff, pc.yoff2 - pc.yoff) * perEm;
      // Rows were flipped above, so v is too: the packed lower edge y1 becomes the smaller v.
      glyph.uvMin = glm::vec2(static_cast<float>(pc.x0) * inverseWidth, 1.0f - static_cast<float>(pc.y1) * inverseHeight);
      glyph.uvMax = glm::vec2(static_cast<float>(pc.x1) * inverseWidth, 1.0f - static_cast<float>(pc.y0) * inverseHeight);
    }
    font->sizes.push_back(std::move(baked));
  }
  return font;
}

// Takes the smallest baked size that is large enough, so glyphs are shrunk rather than enlarged
// where possible. With 16, 32 and 64 baked, 20 picks 32 and 100 falls back to 64. Needs at least
// one size, which loading ensures.
const Font::BakedSize& Font::PickSize(float pixelSize) const {
  for (const BakedSize& size : sizes) {
    if (size.pixelSize >= pixelSize) return size;
  }
  return sizes.back();
}

int Font::GlyphSlot(char32_t codepoint) const {
  const int slot = SlotOf(codepoint);
  // Characters outside the atlas, including the U+FFFD that stands for malformed UTF-8, are shown
  // as '?'.
  if (slot < 0 || glyphIndex[static_cast<size_t>(slot)] == 0) return fallbackSlot;
  return slot;
}

bool Font::HasGlyph(char32_t codepoint) const {
  const int slot = SlotOf(codepoint);
  return slot >= 0 && glyphIndex[static_cast<size_t>(slot)] != 0;
}

GlyphMetrics Font::GetGlyph(char32_t codepoint, float fontSize) const {
  return GlyphAt(PickSize(fontSize), codepoint, fontSize);
}

GlyphMetrics Font::GlyphAt(const BakedSize& size, char32_t codepoint, float fontSize) const {
  const BakedGlyph& baked = size.glyphs[static_cast<size_t>(GlyphSlot(codepoint))];
  GlyphMetrics out;
  out.advance = baked.advance * fontSize;
  out.bearing = baked.bearing * fontSize;
  out.size = baked.size * fontSize;
  out.uvMin = baked.uvMin;
  out.uvMax = baked.uvMax;
  return out;
}

float Font::Kerning(char32_t left, char32_t right, float fontSize) const {
  const int a = glyphIndex[static_cast<size_t>(GlyphSlot(left))];
  const int b = glyphIndex[static_cast<size_t>(GlyphSlot(right))];
  return static_cast<float>(stbtt_GetGlyphKernAdvance(&info->info, a, b)) * emScale * fontSize;
}

namespace {

struct LaidLine {
  std::vector<char32_t> characters;
  float width = 0.0f;
};

bool IsDrawable(char32_t c) { return c >= 32 && c != 127 && !(c >= 128 && c < 160); }

}  // namespace

glm::vec2 Font::MeasureText(std::string_view utf8, float fontSize) const {
  TextLayoutOptions options;
  options.fontSize = fontSize;
  TextLayout layout;
  Layout(utf8, options, layout);
  return layout.size;
}

void Font::Layout(std::string_view utf8, const TextLayoutOptions& options, TextLayout& out) const {
  out.Clear();
  const float fontSize = options.fontSize;
  // The negated test also stops NaN. The output has been cleared already, so the caller gets an
  // empty layout and not the previous one.
  if (!(fontSize > 0.0f) || utf8.empty()) return;

  std::vector<char32_t> characters;
  characters.reserve(utf8.size());
  for (size_t index = 0; index < utf8.size();) {
    const char32_t c = DecodeUtf8(utf8, index);
    if (c == U'\r') continue;
    if (c != U'\n' && !IsDrawable(c)) continue;
    characters.push_back(c);
  }

  // The atlas size follows the pixels on screen while the geometry stays in layout units: size 20
  // at a pixelScale of 2 samples glyphs baked for 40 pixels or more, if there are any.
  const BakedSize& baked = PickSize(fontSize * std::max(options.pixelScale, 0.0f));
  auto advanceOf = [&](char32_t previous, char32_t c) {
    const float kern = previous != 0 ? Kerning(previous, c, fontSize) : 0.0f;
    return kern + GlyphAt(baked, c, fontSize).advance;
  };

  const bool wrap = options.horizontalOverflow == HorizontalWrapMode::Wrap && options.boxSize.x > 0.0f;
  const float maxWidth = options.boxSize.x;
  std::vector<LaidLine> lines(1);
  for (size_t i = 0; i < characters.size(); ++i) {
    const char32_t c = characters[i];
    if (c == U'\n') {
      lines.emplace_back();
      continue;
    }
    LaidLine* line = &lines.back();
    const char32_t previous = line->characters.empty() ? 0 : line->characters.back();
    const float step = advanceOf(previous, c);
    // Spaces never cause a break; they may hang over the edge. The small tolerance absorbs
    // rounding in the summed widths, and the empty check gives each line at least one character
    // even in a box narrower than a glyph. With advances of 10 and a width of 50, "aaa bbb"
    // overflows at the second b: "aaa" stays, "b" moves down, and the new b joins it for a width
    // of 20.
    if (wrap && c != U' ' && line->width + step > maxWidth + 1e-3f && !line->characters.empty()) {
      // Break at the last space of the line; a single long word breaks where it overflows.
      auto space = std::find(line->characters.rbegin(), line->characters.rend(), U' ');
      LaidLine next;
      if (space != line->characters.rend()) {
        const auto cut = space.base();  // first character after the space
        next.characters.assign(cut, line->characters.end());
        // Starts one before the cut, so the space itself goes as well.
        line->characters.erase(cut - 1, line->characters.end());
      }
      // Drop trailing spaces the break leaves behind, then re-measure both halves.
      while (!line->characters.empty() && line->characters.back() == U' ') line->characters.pop_back();
      auto measure = [&](LaidLine& l) {
        l.width = 0.0f;
        for (size_t k = 0; k < l.characters.size(); ++k) {
          l.width += advanceOf(k == 0 ? 0 : l.characters[k - 1], l.characters[k]);
        }
      };
      // Measured afresh, not subtracted, because the first character moved down no longer has a
      // neighbour to kern against.
      measure(*line);
      measure(next);
      lines.push_back(std::move(next));
      // The push may have reallocated lines, so the old pointer cannot be used any more.
      line = &lines.back();
      const char32_t before = line->characters.empty() ? 0 : line->characters.back();
      line->width += advanceOf(before, c);
      line->characters.push_back(c);
      continue;
    }
    if (wrap && c == U' ' && line->characters.empty() && lines.size() > 1 && characters[i - 1] != U'\n') {
      continue;  // a wrapped line does not start with the space it broke at
    }
    line->width += step;
    line->characters.push_back(c);
  }

  const float lineStep = LineHeight(fontSize) * options.lineSpacing;
  const float glyphHeight = (ascent - descent) * fontSize;
  size_t keep = lines.size();
  if (options.verticalOverflow == VerticalWrapMode::Truncate && options.boxSize.y > 0.0f) {
    // Counts whole lines that fit. With a step of 24, a glyph height of 20 and a box of 50, the
    // lines need 20, 44 and 68, so two are kept.
    keep = 0;
    while (keep < lines.size() &&
           static_cast<float>(keep) * lineStep + glyphHeight <= options.boxSize.y + 1e-3f) {
      ++keep;
    }
  }
  if (keep == 0) return;
  lines.resize(keep);

  float widest = 0.0f;
  for (const LaidLine& line : lines) widest = std::max(widest, line.width);
  const float blockHeight = static_cast<float>(keep - 1) * lineStep + glyphHeight;
  out.size = glm::vec2(widest, blockHeight);
  out.lineCount = static_cast<int>(keep);

  // Relies on the numeric order of the alignment values: 5 gives column 2 and band 1, which is
  // middle right.
  const auto anchor = static_cast<int>(options.alignment);
  const int column = anchor % 3;  // 0 left, 1 centre, 2 right
  const int band = anchor / 3;    // 0 upper, 1 middle, 2 lower
  const glm::vec2 box = options.boxSize;
  // Height of the block's upper edge above the bottom of the box. For a box of 100 and a block of
  // 44 it is 100, 72 or 44 for upper, middle and lower; 72 leaves 28 free on both sides.
  float top = box.y;
  if (band == 1) top = (box.y + blockHeight) * 0.5f;
  if (band == 2) top = blockHeight;

  for (size_t l = 0; l < lines.size(); ++l) {
    const LaidLine& line = lines[l];
    float x = 0.0f;
    if (column == 1) x = (box.x - line.width) * 0.5f;
    if (column == 2) x = box.x - line.width;
    const float baseline = top - ascent * fontSize - static_cast<float>(l) * lineStep;
    char32_t previous = 0;
    for (const char32_t c : line.characters) {
      // Adds the same kerning and advance as advanceOf, so the pen ends at the line.width that the
      // alignment used.
      if (previous != 0) x += Kerning(previous, c, fontSize);
      const GlyphMetrics glyph = GlyphAt(baked, c, fontSize);
      // Spaces and glyphs with an empty box move the pen but add no quad.
      if (c != U' ' && glyph.size.x > 0.0f && glyph.size.y > 0.0f) {
        GlyphQuad quad;
        quad.min = glm::vec2(x, baseline) + glyph.bearing;
        quad.max = quad.min + glyph.size;
        quad.uvMin = glyph.uvMin;
        quad.uvMax = glyph.uvMax;
        out.quads.push_back(quad);
      }
      x += glyph.advance;
      previous = c;
    }
  }
}

}  // namespace engine
