#pragma once

#include "engine/core/WorldModule.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Camera;
class Light;
class RenderGroup;
class Renderer;
class World;

// The live renderers, cameras and lights of one World, kept as they go live
// (enabled on an active node) and stop, so building a frame's draw list reads
// a list instead of walking the node tree. Renderers stay in the order they
// went live; a leaving one leaves a hole until the next Compact.
class RenderRegistry : public WorldModule {
 public:
  static RenderRegistry& Of(World& world);

  void Add(Renderer& renderer);
  void Remove(Renderer& renderer);
  void Add(Camera& camera);
  void Remove(Camera& camera);
  void Add(Light& light);
  void Remove(Light& light);

  // Null entries are holes left by renderers that stopped.
  const std::vector<Renderer*>& Renderers() const { return renderers; }
  size_t RendererCount() const { return renderers.size() - holes; }
  // Squeezes the holes out, keeping the order, once they are many.
  void CompactIfSparse();

  // Groups are known by a number that is never reused, so a part holding the
  // number of a group since destroyed finds nothing rather than a stale one.
  std::uint32_t AddGroup(RenderGroup& group);
  void RemoveGroup(std::uint32_t id);
  RenderGroup* Group(std::uint32_t id) const {
    return id != 0 && id <= groups.size() ? groups[id - 1] : nullptr;
  }
  // The number of the group a renderer belongs to (0 for none).
  static std::uint32_t GroupIdOf(const Renderer& renderer);

  // The main camera (the first live one tagged "MainCamera", else the first
  // live one, in scene order) and the sun (the first live light in scene
  // order). Only when there is more than one is the scene searched for order.
  Camera* MainCamera(World& world) const;
  Light* Sun(World& world) const;

 private:
  std::vector<Renderer*> renderers;
  size_t holes = 0;
  std::vector<RenderGroup*> groups;
  std::vector<Camera*> cameras;
  std::vector<Light*> lights;
};

}  // namespace engine
