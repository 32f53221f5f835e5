#pragma once

#include "engine/render/Renderer.h"
#include "engine/ui/Font.h"

#include <string>

namespace engine {

// Text in the 3D scene (gate captions, crowd counts): UTF-8 laid out in the
// node's xy plane, readable from a camera looking along +z, or turned to face
// the camera. Drawn translucent with sprites and particles.
class TextMesh : public Renderer {
 public:
  TextMesh() { castShadows = false; }
  explicit TextMesh(std::string text, float fontSize = 1.0f, glm::vec4 color = glm::vec4(1.0f))
      : text(std::move(text)), fontSize(fontSize), color(color) {
    castShadows = false;
  }

  RendererKind Kind() const override { return RendererKind::Text; }

  std::string text;
  float fontSize = 1.0f;  // world units per em at scale 1
  glm::vec4 color{1.0f};
  TextAnchor anchor = TextAnchor::MiddleCenter;
  float lineSpacing = 1.0f;
  bool faceCamera = false;
  // Borrowed; nullptr draws with the renderer's default font.
  const Font* font = nullptr;

  // The laid-out glyphs in the node's plane (units of fontSize), cached until
  // the text or its settings change. `fallback` is used when `font` is unset.
  const TextLayout& Layout(const Font* fallback) const;

 private:
  struct LayoutKey {
    std::string text;
    const Font* font = nullptr;
    float fontSize = 0.0f;
    TextAnchor anchor = TextAnchor::MiddleCenter;
    float lineSpacing = 0.0f;
    bool operator==(const LayoutKey&) const = default;
  };
  mutable LayoutKey cachedKey;
  mutable TextLayout cachedLayout;
  mutable bool cacheValid = false;
};

}  // namespace engine
