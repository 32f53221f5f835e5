#include "app/preview/PrefabPreview.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "game/content/GameMaterials.h"
#include "game/content/GamePrefabs.h"

namespace app {

bool BuildPrefabPreview(engine::World& world, const std::vector<std::string>& prefabs, std::string& error) {
  game::RegisterGamePrefabs(world);
  const engine::PrefabRegistry& registry = world.GetPrefabs();
  for (const std::string& name : prefabs) {
    if (registry.Find(name) != nullptr) continue;
    error = "no prefab named \"" + name + "\"; there are:";
    for (const std::string& known : registry.Names()) error += " " + known;
    if (registry.Count() == 0) error += " (none yet)";
    return false;
  }

  engine::Node& stage = world.CreateNode("PreviewStage");
  engine::Material& ground = game::GameMaterials::Of(world).Color("PreviewGround", {0.46f, 0.7f, 0.38f, 1.0f});
  engine::Node& plane = world.CreateNode("Ground", &stage);
  plane.SetLocalScale({6.0f, 1.0f, 6.0f});
  plane.AddComponent<engine::MeshRenderer>(engine::PrimitiveType::Plane, &ground);

  const float spacing = 3.0f;
  const float width = spacing * static_cast<float>(prefabs.empty() ? 0 : prefabs.size() - 1);
  for (size_t i = 0; i < prefabs.size(); ++i) {
    const glm::vec3 at{-0.5f * width + spacing * static_cast<float>(i), 0.0f, 0.0f};
    world.Instantiate(*registry.Find(prefabs[i]), at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  }

  engine::Node& eye = world.CreateNode("MainCamera", &stage);
  eye.SetTag("MainCamera");
  engine::Camera& camera = eye.AddComponent<engine::Camera>();
  camera.fieldOfView = 50.0f;
  camera.backgroundColor = {0.55f, 0.78f, 0.96f, 1.0f};
  const float distance = 6.0f + 0.6f * width;
  eye.SetPosition({0.0f, 0.55f * distance, -distance});
  eye.LookAt({0.0f, 0.8f, 0.0f});

  engine::Node& sun = world.CreateNode("Sun", &stage);
  sun.SetLocalEulerAngles({50.0f, -30.0f, 0.0f});
  sun.AddComponent<engine::Light>();
  return true;
}

}  // namespace app
