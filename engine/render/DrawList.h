#pragma once

#include "engine/math/MathTypes.h"
#include "engine/render/Light.h"

#include <cstdint>
#include <vector>

namespace engine {

class Material;
class Mesh;
struct Texture;

// One drawn copy of a mesh. `params`: x = "_Metallic", zw = texture offset.
// `anim` (baked animation maps only): "_AnimTime", "_AnimLen",
// "_AnimFirstRow", "_AnimRows", so copies in different clips share a call.
struct MeshInstance {
  glm::mat4 model{1.0f};
  glm::vec4 color{1.0f};
  glm::vec4 params{0.0f};
  glm::vec4 anim{0.0f};
};

// Instances of one mesh with one material: a single instanced draw call.
enum class MeshBlend : std::uint8_t { None, Alpha, Additive };

struct MeshBatch {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  const Texture* texture = nullptr;  // null: untextured
  const Texture* animationMap = nullptr;  // set: vertices come from this baked map
  glm::vec2 textureScale{1.0f};
  bool lit = true;
  MeshBlend blend = MeshBlend::None;
  std::uint32_t firstInstance = 0;  // into DrawList::instances
  std::uint32_t instanceCount = 0;
};

// Sprites, 3D text and particles are camera-space quads built on the CPU.
struct QuadVertex {
  glm::vec3 position{0.0f};
  glm::vec2 uv{0.0f};
  glm::vec4 color{1.0f};
};

enum class QuadBlend : std::uint8_t { Alpha, Additive };

struct QuadBatch {
  const Texture* texture = nullptr;  // never null: the builder substitutes white
  QuadBlend blend = QuadBlend::Alpha;
  std::uint32_t firstVertex = 0;  // into DrawList::quadVertices, 6 per quad
  std::uint32_t vertexCount = 0;
};

// UI triangles with how to read the texture: 0 plain colour, 1 texture times
// colour, 2 texture alpha as coverage of the colour (glyphs).
struct UiBatchVertex {
  glm::vec2 position{0.0f};
  glm::vec2 uv{0.0f};
  glm::vec4 color{1.0f};
  float mode = 0.0f;
};

struct UiBatch {
  const Texture* texture = nullptr;  // null when the batch is all plain colour
  bool clip = false;
  glm::ivec4 clipRect{0};
  std::uint32_t firstVertex = 0;
  std::uint32_t vertexCount = 0;
};

struct DrawStats {
  int meshRenderers = 0;  // drawn, after culling
  int culled = 0;
  int shadows = 0;
  int sprites = 0;
  int textMeshes = 0;
  int particles = 0;
  int uiCommands = 0;
  int batchedInstances = 0;  // handed over in arrays by an InstanceBatch
};

// Everything one frame draws, in the order it is drawn: opaque batches, blob
// shadows (one call), the unsorted blended batches (one call per mesh and
// material: shade, then additive), translucent meshes back to front, quads back
// to front, then the UI. Built without GL, so batching is testable and measurable
// headless; the GL backend only uploads and issues it.
struct DrawList {
  glm::ivec2 viewport{0};
  bool hasCamera = false;
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::vec3 cameraPosition{0.0f};
  glm::vec4 clearColor{0.1f, 0.1f, 0.12f, 1.0f};
  float fogStart = 0.0f;
  float fogEnd = 0.0f;
  LightSettings light;

  std::vector<MeshInstance> instances;
  std::vector<MeshBatch> opaqueBatches;
  std::vector<MeshBatch> unsortedBatches;
  std::vector<MeshBatch> transparentBatches;
  std::vector<MeshInstance> shadows;  // unit discs on the ground; color.a is darkness
  std::vector<QuadVertex> quadVertices;
  std::vector<QuadBatch> quadBatches;
  std::vector<UiBatchVertex> uiVertices;
  std::vector<UiBatch> uiBatches;
  DrawStats stats;

  int DrawCallCount() const {
    return static_cast<int>(opaqueBatches.size() + unsortedBatches.size() + transparentBatches.size() +
                            quadBatches.size() + uiBatches.size()) +
           (shadows.empty() ? 0 : 1);
  }
  void Clear();
};

}  // namespace engine
