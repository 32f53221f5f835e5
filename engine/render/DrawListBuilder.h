#pragma once

#include "engine/render/DrawList.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiDrawList.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class Camera;
class Component;
class Font;
class InstanceBatch;
class Light;
class MeshRenderer;
class Node;
class ParticleSystem;
class RenderRegistry;
class Renderer;
class SpriteRenderer;
class TextMesh;
class World;

// Reads a World's live renderers (its RenderRegistry, never the node tree)
// through its main camera and fills a DrawList: everything drawn the same way
// (mesh, texture, tiling, lighting, surface) becomes one instanced batch
// whatever its colour (so draw calls grow neither with the crowd nor with the
// level's palette), shade and additive surfaces draw unsorted, things outside
// the view are culled (a RenderGroup as one), translucent things are sorted
// back to front, and the UI toolkit's triangles are merged into as few
// batches as their textures and clips allow.
class DrawListBuilder {
 public:
  DrawListBuilder();

  // Used by 3D text that names no font of its own; borrowed.
  void SetDefaultFont(const Font* font) { defaultFont = font; }
  const Font* DefaultFont() const { return defaultFont; }

  // The scene and the UI for a viewport of the given size in pixels.
  void Build(World& world, glm::ivec2 viewport, DrawList& out);
  void BuildScene(World& world, glm::ivec2 viewport, DrawList& out);
  // Appends the UI toolkit's triangles as batches.
  static void AppendUi(const UiDrawList& ui, DrawList& out);

  // The copy a renderer with this material draws at `model`: its tint, its
  // highlight and its texture offset, from its property block or the material.
  static MeshInstance InstanceOf(const Renderer& renderer, const Material& material, const glm::mat4& model);

  // Built-in pictures: plain white, and the soft dot particles default to.
  const Texture& WhiteTexture() const { return white; }
  const Texture& DotTexture() const { return dot; }

 private:
  // A mesh with a material, as a renderer names them.
  struct BatchKey {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    bool operator==(const BatchKey&) const = default;
  };
  struct BatchKeyHash {
    size_t operator()(const BatchKey& key) const;
  };
  // How a batch draws: the state a material sets per call. Colour, highlight
  // and texture offset travel with each instance, so materials that differ
  // only in those share a call.
  struct DrawState {
    const Mesh* mesh = nullptr;
    const Texture* texture = nullptr;
    const Texture* animationMap = nullptr;
    glm::vec2 textureScale{1.0f};
    bool lit = true;
    SurfaceType surface = SurfaceType::Opaque;
    bool operator==(const DrawState&) const = default;
  };
  struct DrawStateHash {
    size_t operator()(const DrawState& state) const;
  };
  struct OpaqueSlot {
    DrawState state;
    const Material* material = nullptr;  // the first one drawn in it
    std::vector<MeshInstance> instances;
  };
  struct TransparentItem {
    DrawState state;
    const Material* material = nullptr;
    int order = 0;
    float depth = 0.0f;
    MeshInstance instance;
  };
  // A sprite, a text or a particle system: a run of quads sorted as one.
  struct QuadItem {
    int order = 0;
    float depth = 0.0f;
    const Texture* texture = nullptr;
    QuadBlend blend = QuadBlend::Alpha;
    std::uint32_t firstVertex = 0;
    std::uint32_t vertexCount = 0;
  };

  // How a renderer's group stands toward the view this build.
  enum class GroupVerdict : std::uint8_t { Outside = 0, Partly = 1, Inside = 2, None = 3 };
  GroupVerdict GroupVerdictOf(Renderer& renderer, const RenderRegistry& registry);
  bool UnderDyingNode(const Node& node);
  static DrawState StateOf(const Mesh& mesh, const Material& material);
  // A copy's colour, highlight and texture offset from the material alone,
  // then with the renderer's block over them.
  static MeshInstance MaterialInstanceOf(const Material& material);
  static void ApplyBlock(const MaterialPropertyBlock& block, const Material& material, MeshInstance& instance);
  OpaqueSlot& SlotFor(const Mesh& mesh, const Material& material);
  static MeshBatch BatchOf(const DrawState& state, const Material* material, std::uint32_t firstInstance);
  void AddMesh(MeshRenderer& renderer, GroupVerdict group, DrawList& out);
  void AddInstances(InstanceBatch& batch, DrawList& out);
  void AddShadow(const Bounds& bounds, DrawList& out);
  void AddSprite(SpriteRenderer& sprite, DrawList& out);
  void AddText(TextMesh& text, DrawList& out);
  void AddParticles(ParticleSystem& system, DrawList& out);
  void PushQuad(const glm::vec3 corners[4], glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color);
  void BeginQuadItem(int order, glm::vec3 centre, const Texture* texture, QuadBlend blend);
  void EndQuadItem();
  bool Visible(glm::vec3 centre, float radius) const;
  float ViewDepth(glm::vec3 point) const { return glm::dot(point - cameraPosition, cameraForward); }
  void Finish(DrawList& out);

  const Font* defaultFont = nullptr;
  Texture white;
  Texture dot;
  Material defaultMaterial{"Default"};

  std::uint64_t buildCount = 0;  // stamps the groups' verdicts
  // The last parent asked about this build, and whether it is under a node
  // marked for destruction.
  const Node* dyingCheckedParent = nullptr;
  bool dyingParentVerdict = false;

  // Per-frame state, kept between frames for its capacity.
  std::array<glm::vec4, 6> frustum{};
  glm::vec3 cameraPosition{0.0f};
  glm::vec3 cameraForward{0.0f, 0.0f, 1.0f};
  glm::vec3 cameraRight{1.0f, 0.0f, 0.0f};
  glm::vec3 cameraUp{0.0f, 1.0f, 0.0f};
  glm::quat cameraRotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::vector<OpaqueSlot> slots;
  size_t slotsUsed = 0;
  std::unordered_map<BatchKey, size_t, BatchKeyHash> pairSlots;
  std::unordered_map<DrawState, size_t, DrawStateHash> stateSlots;
  BatchKey lastKey;
  size_t lastSlot = SIZE_MAX;
  const Material* lastMaterial = nullptr;  // and its values, for runs of one material
  MeshInstance lastMaterialInstance;
  std::unordered_map<const Material*, MeshInstance> materialValues;  // this build's, per material
  std::vector<TransparentItem> transparentItems;
  std::vector<QuadItem> quadItems;
  std::vector<QuadVertex> quadScratch;
  std::vector<MeshInstance> instanceScratch;  // a sorted batch's copies
  UiDrawList ui;
};

}  // namespace engine
