#include "engine/render/TextMesh.h"

namespace engine {

namespace {
// Glyphs are laid out at the font's large baked size and scaled down, so a
// label close to the camera stays sharp.
constexpr float kLayoutPixels = 72.0f;
}  // namespace

const TextLayout& TextMesh::Layout(const Font* fallback) const {
  const Font* use = font != nullptr ? font : fallback;
  LayoutKey key{text, use, fontSize, anchor, lineSpacing};
  if (cacheValid && key == cachedKey) return cachedLayout;
  cachedLayout.Clear();
  if (use != nullptr && !text.empty()) {
    TextLayoutOptions options;
    options.fontSize = kLayoutPixels;
    options.alignment = anchor;
    options.lineSpacing = lineSpacing;
    use->Layout(text, options, cachedLayout);
    const float scale = fontSize / kLayoutPixels;
    for (GlyphQuad& quad : cachedLayout.quads) {
      quad.min *= scale;
      quad.max *= scale;
    }
    cachedLayout.size *= scale;
  }
  cachedKey = std::move(key);
  cacheValid = true;
  return cachedLayout;
}

}  // namespace engine
