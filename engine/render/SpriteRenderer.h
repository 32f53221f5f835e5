#pragma once

#include "engine/render/Renderer.h"
#include "engine/ui/Sprite.h"

#include <utility>

namespace engine {

// A picture on a quad in the node's xy plane, facing -z like the built-in
// quad, drawn translucent with the other sprites, particles and 3D text. A
// sprite without a texture is a plain rectangle in `color`.
class SpriteRenderer : public Renderer {
 public:
  SpriteRenderer() { castShadows = false; }
  explicit SpriteRenderer(Sprite sprite, glm::vec4 color = glm::vec4(1.0f)) : sprite(std::move(sprite)), color(color) {
    castShadows = false;
  }

  RendererKind Kind() const override { return RendererKind::Sprite; }

  Sprite sprite;
  glm::vec4 color{1.0f};
  // Drawn size in world units at scale 1; zero takes the picture's texels
  // over pixelsPerUnit (1 x 1 without a texture).
  glm::vec2 size{0.0f};
  float pixelsPerUnit = 100.0f;
  glm::vec2 pivot{0.5f};  // 0..1 across the picture; the node's origin sits here
  bool flipX = false;
  bool flipY = false;

  glm::vec2 DrawSize() const;
};

}  // namespace engine
