#pragma once

#include "engine/math/MathTypes.h"

#include <cstdint>
#include <vector>

namespace engine {

class World;
struct Texture;

// What the UI toolkit hands the renderer each frame: triangles in screen
// pixels (origin bottom-left, like Input), already sorted back to front
// (lowest canvas sorting order first). The renderer draws them over the scene
// in this order with alpha blending and no depth test.
struct UiVertex {
  glm::vec2 position{0.0f};  // pixels
  glm::vec2 uv{0.0f};
  glm::vec4 colour{1.0f};
};

struct UiDrawCommand {
  const Texture* texture = nullptr;  // null: plain colour, uv ignored
  std::uint32_t firstVertex = 0;
  std::uint32_t vertexCount = 0;     // a multiple of 3
  bool clip = false;                 // scissor to clipRect (scroll views)
  glm::ivec4 clipRect{0};            // x, y, width, height in pixels
  // Text drawn from a single-channel glyph atlas: the texture's alpha is coverage.
  bool alphaMask = false;
};

struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<UiDrawCommand> commands;
  void Clear() {
    vertices.clear();
    commands.clear();
  }
};

// Fills `out` with every active canvas of the world for a screen of the given size.
void BuildUiDrawList(World& world, glm::vec2 screenSize, UiDrawList& out);

}  // namespace engine
