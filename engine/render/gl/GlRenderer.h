#pragma once

#include "engine/core/SceneRenderer.h"
#include "engine/math/MathTypes.h"
#include "engine/render/DrawList.h"
#include "engine/render/DrawListBuilder.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace engine {

class Font;
class Mesh;
class RenderSurface;
class World;

struct GlRendererOptions {
  // Default font of 3D text, from the content folder.
  std::string fontPath = "fonts/DejaVuSans.ttf";
  // Non-zero: draw into an offscreen image of this size instead of the
  // window (screenshots come out the same size on every machine).
  glm::ivec2 offscreenSize{0};
  int msaaSamples = 4;
};

// The World's drawing slot on OpenGL 3.3 core. Each frame it builds a
// DrawList from the scene and the UI toolkit (see DrawListBuilder) and issues
// it: one instanced call per mesh + material batch, one call for all blob
// shadows, one per run of translucent quads sharing a texture, and the UI on
// top. It reads the scene and never changes it. Frames are drawn into a
// multisampled image, then shown in the window or kept for ReadPixels.
class GlRenderer : public SceneRenderer {
 public:
  // Needs the GL context current (Window::Open makes it so). Null, with the
  // reason in `error`, when the context is too old or a shader fails.
  static std::unique_ptr<GlRenderer> Create(World& world, RenderSurface* surface, GlRendererOptions options,
                                            std::string& error);
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  void Render() override;

  // The last frame's pixels, rows bottom to top, alpha opaque. False before
  // the first frame.
  bool ReadPixels(Texture& out);

  const DrawList& LastDrawList() const { return drawList; }
  int LastDrawCalls() const { return drawCalls; }
  glm::ivec2 FrameSize() const { return targetSize; }

 private:
  struct Impl;
  GlRenderer(World& world, RenderSurface* surface, GlRendererOptions options);
  bool Initialise(std::string& error);

  // The steps of a frame, in order: the 3D scene (when there is a camera),
  // the UI over it, then the resolve and the present.
  void DrawScene();
  void UploadInstances();
  void DrawInstanced(const Mesh& mesh, size_t firstInstance, int count);
  void DrawMeshBatches(std::span<const MeshBatch> batches, bool transparent);
  void DrawShadows(const glm::mat4& viewProjection);
  void DrawQuads(const glm::mat4& viewProjection);
  void DrawUi(glm::ivec2 size);
  void Present(glm::ivec2 size);

  World& world;
  RenderSurface* surface;
  GlRendererOptions options;
  std::unique_ptr<Font> font;
  DrawListBuilder builder;
  DrawList drawList;
  std::unique_ptr<Impl> impl;
  glm::ivec2 targetSize{0};
  int drawCalls = 0;
  bool reportedError = false;
  std::int64_t frames = 0;
};

}  // namespace engine
