#pragma once

#include "engine/render/Texture.h"

#include <filesystem>
#include <string>

namespace engine {

// Writes an RGBA image (rows bottom to top, as Texture holds them) as a PNG
// with the top row first, the way image viewers expect. False with a reason
// when the image is empty or the file cannot be written.
bool WritePng(const std::filesystem::path& path, const Texture& image, std::string& error);

}  // namespace engine
