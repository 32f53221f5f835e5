/*
 * Batches UI triangles into draw commands. An add call first picks a command, then appends
 * vertices with the current alpha and raises the command's count, so drawing follows the order of
 * the calls.
 */
#include "engine/ui/UiMeshBuilder.h"

#include <cmath>

namespace engine {

void UiMeshBuilder::SetClip(std::optional<Rect> screenRect) {
  clip = screenRect;
  if (clip) {
    // Whole pixels that the clip rectangle covers at least half of.
    const glm::ivec2 min(static_cast<int>(std::lround(clip->min.x)), static_cast<int>(std::lround(clip->min.y)));
    const glm::ivec2 max(static_cast<int>(std::lround(clip->max.x)), static_cast<int>(std::lround(clip->max.y)));
    // Stored as corner and size: x from 10.4 to 20.6 becomes x 10, width 11. The clamp turns an
    // inverted rectangle into an empty one.
    clipPixels = glm::ivec4(min, glm::max(max - min, glm::ivec2(0)));
  }
}

UiDrawCommand& UiMeshBuilder::CommandFor(const Texture* texture, bool alphaMask) {
  if (!out.commands.empty()) {
    UiDrawCommand& last = out.commands.back();
    // Clips are compared after rounding, so two that land on the same pixels can share a command.
    const bool sameClip = last.clip == clip.has_value() && (!last.clip || last.clipRect == clipPixels);
    if (last.texture == texture && last.alphaMask == alphaMask && sameClip &&
        last.firstVertex + last.vertexCount == out.vertices.size()) {
      return last;
    }
  }
  UiDrawCommand command;
  command.texture = texture;
  command.alphaMask = alphaMask;
  command.clip = clip.has_value();
  command.clipRect = clip ? clipPixels : glm::ivec4(0);
  command.firstVertex = static_cast<std::uint32_t>(out.vertices.size());
  out.commands.push_back(command);
  return out.commands.back();
}

void UiMeshBuilder::Push(const UiVertex& vertex) {
  UiVertex v = vertex;
  v.colour.a *= alpha;
  out.vertices.push_back(v);
}

void UiMeshBuilder::AddTriangle(const Texture* texture, bool alphaMask, const UiVertex& a, const UiVertex& b,
                                const UiVertex& c) {
  // The reference stays valid through the pushes because they grow only the vertex list, never the
  // command list. CommandFor must run first, since a new command takes the current vertex count as
  // its start.
  UiDrawCommand& command = CommandFor(texture, alphaMask);
  Push(a);
  Push(b);
  Push(c);
  command.vertexCount += 3;
}

void UiMeshBuilder::AddQuad(const Texture* texture, bool alphaMask, const UiVertex& bottomLeft,
                            const UiVertex& bottomRight, const UiVertex& topRight, const UiVertex& topLeft) {
  UiDrawCommand& command = CommandFor(texture, alphaMask);
  Push(bottomLeft);
  Push(bottomRight);
  Push(topRight);
  Push(bottomLeft);
  Push(topRight);
  Push(topLeft);
  command.vertexCount += 6;
}

}  // namespace engine
