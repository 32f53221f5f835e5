#pragma once

#include "engine/math/MathTypes.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Assets;
class Logger;

// Where text sits inside its box: vertical band first, then horizontal.
enum class TextAnchor : uint8_t {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

// Lines longer than the box: broken at spaces (Wrap) or left running (Overflow).
enum class HorizontalWrapMode : uint8_t { Wrap, Overflow };
// Lines below the box: dropped (Truncate) or kept (Overflow).
enum class VerticalWrapMode : uint8_t { Truncate, Overflow };

struct TextLayoutOptions {
  float fontSize = 32.0f;  // pixels per em
  TextAnchor alignment = TextAnchor::UpperLeft;
  // The box the text is aligned in, spanning [0, boxSize] with y up. A zero box
  // is a point: MiddleCenter then centres the text on the origin (3D labels).
  glm::vec2 boxSize{0.0f};
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Overflow;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
  float lineSpacing = 1.0f;  // multiple of the font's line height
  // Screen pixels one layout unit covers (a scaled canvas, a far 3D label):
  // picks the sharpest baked size, never changes the layout.
  float pixelScale = 1.0f;
};

// One glyph of laid-out text: a rectangle in the layout's space (y up, same
// units as fontSize) and its part of the atlas.
struct GlyphQuad {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  glm::vec2 uvMin{0.0f};  // uv of `min` (bottom-left corner)
  glm::vec2 uvMax{0.0f};  // uv of `max` (top-right corner)
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  glm::vec2 size{0.0f};  // width of the widest line, height of all lines kept
  int lineCount = 0;
  void Clear() {
    quads.clear();
    size = glm::vec2(0.0f);
    lineCount = 0;
  }
};

// Metrics of one baked glyph at a given font size (pixels per em).
struct GlyphMetrics {
  float advance = 0.0f;          // pen movement
  glm::vec2 bearing{0.0f};       // pen position to the quad's bottom-left, y up
  glm::vec2 size{0.0f};          // quad size
  glm::vec2 uvMin{0.0f};
  glm::vec2 uvMax{0.0f};
};

struct FontBakeOptions {
  // Pixel sizes (per em) baked into the atlas. Text uses the smallest baked
  // size at least as big as it asks for, else the largest one.
  std::vector<float> bakeSizes{28.0f, 72.0f};
  int atlasSize = 1024;  // square atlas, grown once if the glyphs do not fit
};

// A TrueType font baked into one RGBA atlas (white, coverage in alpha) for the
// ASCII and Latin-1 printable characters. Characters outside the atlas draw as
// '?'. Immutable once loaded, so the UI and 3D text labels can share it.
class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // From the content folder (e.g. "fonts/DejaVuSans.ttf"). A missing or broken
  // file logs an error and gives nullptr.
  static std::unique_ptr<Font> Load(const Assets& assets, std::string_view relativePath, Logger& log,
                                    const FontBakeOptions& options = {});
  // From the bytes of a .ttf file; `name` names the atlas and log lines.
  static std::unique_ptr<Font> LoadFromMemory(std::string name, std::string bytes, Logger& log,
                                              const FontBakeOptions& options = {});

  const std::string& Name() const { return name; }
  // The atlas: white RGB, coverage in alpha, rows bottom to top.
  const Texture& Atlas() const { return atlas; }

  // Vertical metrics at a font size; descent is negative (below the baseline).
  float Ascent(float fontSize) const { return ascent * fontSize; }
  float Descent(float fontSize) const { return descent * fontSize; }
  float LineHeight(float fontSize) const { return (ascent - descent + lineGap) * fontSize; }

  bool HasGlyph(char32_t codepoint) const;
  // Metrics of a character at the size (the '?' fallback for unknown ones).
  GlyphMetrics GetGlyph(char32_t codepoint, float fontSize) const;
  // Extra advance between two characters (usually negative), from the font's kerning.
  float Kerning(char32_t left, char32_t right, float fontSize) const;

  // Width of the widest line and height of all lines of UTF-8 text, without wrapping.
  glm::vec2 MeasureText(std::string_view utf8, float fontSize) const;
  // Lays the text out into glyph quads (spaces and control characters give none).
  void Layout(std::string_view utf8, const TextLayoutOptions& options, TextLayout& out) const;

 private:
  struct BakedGlyph {
    float advance = 0.0f;
    glm::vec2 bearing{0.0f};
    glm::vec2 size{0.0f};
    glm::vec2 uvMin{0.0f};
    glm::vec2 uvMax{0.0f};
  };
  struct BakedSize {
    float pixelSize = 0.0f;
    std::vector<BakedGlyph> glyphs;  // one per entry of the character table
  };
  struct FontInfo;

  Font();
  const BakedSize& PickSize(float pixelSize) const;
  GlyphMetrics GlyphAt(const BakedSize& baked, char32_t codepoint, float fontSize) const;
  // Index into the character table, or the fallback's.
  int GlyphSlot(char32_t codepoint) const;

  std::string name;
  std::string bytes;
  std::unique_ptr<FontInfo> info;
  Texture atlas;
  std::vector<BakedSize> sizes;
  std::vector<int> glyphIndex;  // TrueType glyph index per slot (0: missing)
  float ascent = 0.0f;          // per em
  float descent = 0.0f;
  float lineGap = 0.0f;
  float emScale = 0.0f;  // font units to em
  int fallbackSlot = 0;
};

// Decodes one UTF-8 character at `index` and advances it; invalid bytes give U+FFFD.
char32_t DecodeUtf8(std::string_view text, size_t& index);

}  // namespace engine
