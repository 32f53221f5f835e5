#pragma once

#include "engine/render/Texture.h"
#include "engine/ui/Rect.h"

namespace engine {

// A part of a texture drawn by an Image. The texture belongs to whoever made
// it (a sprite sheet, a generated pattern) and must outlive the images using it.
struct Sprite {
  const Texture* texture = nullptr;
  Rect uv{{0.0f, 0.0f}, {1.0f, 1.0f}};  // v up: (0, 0) is the texture's bottom-left

  // The part's size in texels, the size SetNativeSize gives an image.
  glm::vec2 PixelSize() const {
    if (texture == nullptr) return glm::vec2(0.0f);
    return uv.Size() * glm::vec2(static_cast<float>(texture->width), static_cast<float>(texture->height));
  }
};

}  // namespace engine
