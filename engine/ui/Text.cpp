/*
 * Lays out a string with a font and emits one textured quad per glyph. Populate gathers the layout
 * options, reuses the cached layout while KeyMatches accepts them, and maps the glyphs to the
 * screen. Colour and position are applied per vertex outside the cache, so fading or moving a
 * label needs no new layout.
 */
#include "engine/ui/Text.h"

#include "engine/core/World.h"
#include "engine/ui/UiMeshBuilder.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

const Font* Text::GetFont() const {
  UiSystem& ui = UiSystem::Of(GetWorld());
  const bool bold = fontStyle == FontStyle::Bold;
  const std::string& chosen = bold ? boldFont : font;
  if (!chosen.empty()) return ui.GetFont(chosen);
  return ui.GetFont(bold ? ui.defaultBoldFont : ui.defaultFont);
}

glm::vec2 Text::GetPreferredSize() const {
  const Font* used = GetFont();
  if (used == nullptr) return glm::vec2(0.0f);
  // The box and overflow modes keep their defaults, so the label's own rectangle has no influence
  // on the measured size.
  TextLayoutOptions options;
  options.fontSize = fontSize;
  options.lineSpacing = lineSpacing;
  TextLayout layout;
  used->Layout(text, options, layout);
  return layout.size;
}

// Must compare each option Populate sets; one left out would let a stale layout be drawn after it
// changes.
bool Text::KeyMatches(const Font* usedFont, const TextLayoutOptions& options) const {
  const TextLayoutOptions& old = cachedKey.options;
  return cacheValid && cachedKey.font == usedFont && cachedKey.text == text && old.fontSize == options.fontSize &&
         old.alignment == options.alignment && old.boxSize == options.boxSize &&
         old.horizontalOverflow == options.horizontalOverflow && old.verticalOverflow == options.verticalOverflow &&
         old.lineSpacing == options.lineSpacing && old.pixelScale == options.pixelScale;
}

void Text::Populate(UiMeshBuilder& mesh, const UiFrame& frame) {
  const glm::vec4 colour = DrawColor();
  if (colour.a <= 0.0f || text.empty()) return;
  const Font* used = GetFont();
  if (used == nullptr) return;

  TextLayoutOptions options;
  options.fontSize = fontSize;
  options.alignment = alignment;
  // A stretched rect with large margins can have a negative size, which is raised to zero for the
  // layout.
  options.boxSize = glm::max(frame.rect.Size(), glm::vec2(0.0f));
  options.horizontalOverflow = horizontalOverflow;
  options.verticalOverflow = verticalOverflow;
  options.lineSpacing = lineSpacing;
  // Rounded so a text being tweened in scale does not re-layout every frame
  // for differences nobody can see.
  const glm::vec2 scale = frame.ScreenScale();
  // Steps of 1/16: a scale of 1.03 gives 16.48, rounds to 16 and stays at 1.0, while 1.04 rounds
  // to 17 and becomes 1.0625.
  options.pixelScale = std::round(std::max(scale.x, scale.y) * 16.0f) / 16.0f;
  if (!KeyMatches(used, options)) {
    used->Layout(text, options, cachedLayout);
    cachedKey.text = text;
    cachedKey.font = used;
    cachedKey.options = options;
    cacheValid = true;
  }

  const Texture* atlas = &used->Atlas();
  const glm::vec2 origin = frame.rect.min;
  for (const GlyphQuad& glyph : cachedLayout.quads) {
    auto vertex = [&](glm::vec2 local, glm::vec2 uv) {
      UiVertex v;
      // Glyph positions count from the rect's bottom-left corner but the frame's origin is the
      // pivot, hence the added origin.
      v.position = frame.ToScreen(origin + local);
      v.uv = uv;
      v.colour = colour;
      return v;
    };
    mesh.AddQuad(atlas, true, vertex(glyph.min, glyph.uvMin), vertex({glyph.max.x, glyph.min.y}, {glyph.uvMax.x, glyph.uvMin.y}),
                 vertex(glyph.max, glyph.uvMax), vertex({glyph.min.x, glyph.max.y}, {glyph.uvMin.x, glyph.uvMax.y}));
  }
}

}  // namespace engine
