/*
 * Picks a sprite's drawn size: 200 x 50 texels at 100 per unit give 2 x 0.5.
 */
#include "engine/render/SpriteRenderer.h"

namespace engine {

glm::vec2 SpriteRenderer::DrawSize() const {
  if (size.x > 0.0f && size.y > 0.0f) return size;
  if (sprite.texture == nullptr || pixelsPerUnit <= 0.0f) return glm::vec2(1.0f);
  return glm::abs(sprite.PixelSize()) / pixelsPerUnit;
}

}  // namespace engine
