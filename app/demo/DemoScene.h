#pragma once

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

#include <memory>
#include <vector>

namespace engine {
class Camera;
class MeshRenderer;
class Node;
class ParticleSystem;
class TextMesh;
class World;
}  // namespace engine

namespace app {

struct DemoSceneOptions {
  int crowd = 24;
  int enemies = 8;
};

// The engine's show scene, drawn by the windowed play command and the
// screenshot tool until the game's own scenes exist: a road with scrolling
// markings, a crowd of blue capsules that follows the pointer sideways, red
// enemies behind a glass gate with 3D captions, a box, a sphere, cones,
// explosions, sparks, confetti and floor ink, and a UI panel with a title and
// a button. The component sits on the scene's root node and owns the
// materials and textures the renderers borrow, so they live exactly as long
// as the scene.
class DemoScene : public engine::Component {
 public:
  engine::Node* crowdAnchor = nullptr;
  engine::Camera* camera = nullptr;
  engine::TextMesh* countLabel = nullptr;
  engine::ParticleSystem* confetti = nullptr;
  engine::MeshRenderer* sphere = nullptr;
  int crowdSize = 0;
  int taps = 0;  // presses of the UI button

  engine::Material& AddMaterial(const char* name);
  engine::Texture& AddTexture();

 protected:
  void Update() override;

 private:
  std::vector<std::unique_ptr<engine::Material>> materials;
  std::vector<std::unique_ptr<engine::Texture>> textures;
  float roadScroll = 0.0f;
  float lastPointerX = 0.0f;
  engine::Material* road = nullptr;
  friend DemoScene& BuildDemoScene(engine::World& world, const DemoSceneOptions& options);
};

DemoScene& BuildDemoScene(engine::World& world, const DemoSceneOptions& options = {});

}  // namespace app
