#pragma once

#include "engine/ui/Rect.h"
#include "engine/ui/UiDrawList.h"

#include <optional>

namespace engine {

// Appends triangles to a UiDrawList, merging runs that share a texture, a
// clip and a mask mode into one command. Graphics write through it.
class UiMeshBuilder {
 public:
  explicit UiMeshBuilder(UiDrawList& out) : out(out) {}

  // Multiplies the alpha of everything added from now on (canvas groups).
  void SetAlpha(float value) { alpha = value; }
  float Alpha() const { return alpha; }
  // Screen-space scissor for what follows; nullopt draws unclipped.
  void SetClip(std::optional<Rect> screenRect);
  const std::optional<Rect>& Clip() const { return clip; }

  void AddTriangle(const Texture* texture, bool alphaMask, const UiVertex& a, const UiVertex& b, const UiVertex& c);
  // Corners counter-clockwise from the bottom-left.
  void AddQuad(const Texture* texture, bool alphaMask, const UiVertex& bottomLeft, const UiVertex& bottomRight,
               const UiVertex& topRight, const UiVertex& topLeft);

 private:
  UiDrawCommand& CommandFor(const Texture* texture, bool alphaMask);
  void Push(const UiVertex& vertex);

  UiDrawList& out;
  float alpha = 1.0f;
  std::optional<Rect> clip;
  glm::ivec4 clipPixels{0};
};

}  // namespace engine
