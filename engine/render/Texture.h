#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// An RGBA8 image in memory, rows bottom to top as OpenGL expects. The owner
// (a font atlas, a sprite sheet, a generated pattern) keeps it alive; the GL
// backend uploads it the first time it sees it and again whenever `revision`
// changes. Headless runs never upload anything.
struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
  std::uint32_t revision = 0;
};

}  // namespace engine
