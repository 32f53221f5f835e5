/*
 * Turns a bottom-up RGBA image into a top-down PNG on disk. The pixels are checked, copied into a
 * flipped buffer, encoded fully in memory and only then written, so a failed encode never touches
 * an existing file. Each failure fills the error text and returns false.
 */
#include "engine/render/gl/PngFile.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace engine {

namespace {
// Appends, so output that arrives in several pieces still joins up in order.
void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

bool WritePng(const std::filesystem::path& path, const Texture& image, std::string& error) {
  const size_t rowBytes = static_cast<size_t>(image.width) * 4;
  if (image.width <= 0 || image.height <= 0 || image.rgba.size() != rowBytes * static_cast<size_t>(image.height)) {
    error = "the image is empty or its size does not match its pixels";
    return false;
  }
  // An opaque frame needs no alpha channel: a quarter fewer bytes to store.
  bool opaque = true;
  // Alpha is every fourth byte from index 3; the loop ends at the first value other than 255.
  for (size_t i = 3; i < image.rgba.size() && opaque; i += 4) opaque = image.rgba[i] == 255;
  const int channels = opaque ? 3 : 4;
  const size_t outRow = static_cast<size_t>(image.width) * static_cast<size_t>(channels);
  // Flip by hand: stb's own flip switch is process-wide state.
  std::vector<std::uint8_t> topDown(outRow * static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    // With a height of 3, target row 0 reads source row 2 and row 2 reads row 0.
    const std::uint8_t* source = image.rgba.data() + static_cast<size_t>(image.height - 1 - y) * rowBytes;
    std::uint8_t* target = topDown.data() + static_cast<size_t>(y) * outRow;
    for (int x = 0; x < image.width; ++x) {
      for (int c = 0; c < channels; ++c) target[x * channels + c] = source[x * 4 + c];
    }
  }
  std::vector<std::uint8_t> encoded;
  if (stbi_write_png_to_func(AppendBytes, &encoded, image.width, image.height, channels, topDown.data(),
                             static_cast<int>(outRow)) == 0) {
    error = "PNG encoding failed";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot open " + path.string() + " for writing";
    return false;
  }
  const bool written = std::fwrite(encoded.data(), 1, encoded.size(), file) == encoded.size();
  // Closing flushes buffered bytes, so a full disk may show up only here; it runs even after a
  // short write.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace engine
