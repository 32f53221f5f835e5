#pragma once

#include "engine/core/WorldModule.h"

#include <cstddef>
#include <vector>

namespace engine {

class Camera;
class Light;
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

  // The main camera (the first live one tagged "MainCamera", else the first
  // live one, in scene order) and the sun (the first live light in scene
  // order). Only when there is more than one is the scene searched for order.
  Camera* MainCamera(World& world) const;
  Light* Sun(World& world) const;

 private:
  std::vector<Renderer*> renderers;
  size_t holes = 0;
  std::vector<Camera*> cameras;
  std::vector<Light*> lights;
};

}  // namespace engine
