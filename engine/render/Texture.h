#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// How a texture's bytes read: four bytes per pixel, or four little-endian
// half floats per pixel (data for a shader, such as baked animation maps,
// read exactly: no filtering, no mipmaps).
enum class TextureFormat : std::uint8_t { RGBA8, RGBA16F };

// An image in memory, rows bottom to top as OpenGL expects. The owner
// (a font atlas, a sprite sheet, a generated pattern) keeps it alive; the GL
// backend uploads it the first time it sees it and again whenever `revision`
// changes. Headless runs never upload anything.
struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * BytesPerPixel() bytes
  std::uint32_t revision = 0;
  TextureFormat format = TextureFormat::RGBA8;

  size_t BytesPerPixel() const { return format == TextureFormat::RGBA16F ? 8 : 4; }
};

}  // namespace engine
