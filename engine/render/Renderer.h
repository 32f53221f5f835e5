#pragma once

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace engine {

enum class RendererKind : std::uint8_t { Mesh, Sprite, Text, Particles, Instances };

// Base of every component the renderer draws. The renderer reads these each
// frame from the World's RenderRegistry, which they join when they go live and
// leave when they stop; they never call the renderer. A renderer draws while
// it is enabled on an active node. A subclass overriding OnEnable or OnDisable
// calls this class's.
class Renderer : public Component {
 public:
  ~Renderer() override;

  virtual RendererKind Kind() const = 0;

  // The material many renderers share; borrowed (see Material).
  Material* GetSharedMaterial() const { return sharedMaterial; }
  void SetSharedMaterial(Material* material);
  // This renderer's own copy of its material, made on first use from the
  // shared one; from then on the renderer draws with the copy. The copy keeps
  // batching with the others only while it draws the same way (texture,
  // tiling, lighting, blending), so prefer property blocks for per-object
  // looks.
  Material* GetMaterial();

  // Copies the block in; later changes to `block` do not show until it is set again.
  void SetPropertyBlock(const MaterialPropertyBlock& block) { propertyBlock = block; }
  // Copies this renderer's overrides out (an empty block if none were set).
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = propertyBlock; }
  const MaterialPropertyBlock& PropertyBlock() const { return propertyBlock; }
  bool HasPropertyBlock() const { return !propertyBlock.IsEmpty(); }
  // One float of this renderer's overrides, the rest left as it is: what
  // reading the block, setting the float and setting the block back does,
  // without the copies (a crowd's animation time changes every frame).
  void SetPropertyFloat(PropertyId id, float value) { propertyBlock.SetFloat(id, value); }

  // Soft blob shadow on the ground under it.
  bool castShadows = true;
  // Among translucent things, higher orders draw later (on top); equal
  // orders go back to front.
  int sortingOrder = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderRegistry;
  static constexpr size_t kNoSlot = static_cast<size_t>(-1);
  size_t registrySlot = kNoSlot;  // place in the registry while live
  friend class DrawListBuilder;
  std::uint32_t groupId = 0;             // its RenderGroup's number, found when it went live
  const Node* groupParent = nullptr;     // its parent then: another parent means look again

  Material* sharedMaterial = nullptr;
  std::unique_ptr<Material> ownMaterial;
  MaterialPropertyBlock propertyBlock;
};

}  // namespace engine
