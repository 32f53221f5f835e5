/*
 * Fills a world with something to look at: either a row of named prefabs on a small lit stage, or
 * the full game scene set to a chosen level row. Both builders return false and put a readable
 * reason in the error string when the request cannot be met. The prefab path checks the names
 * before it creates any stage node, while the level path has to build the game scene first,
 * because the level table and player record are found through it. The level path also adds a small
 * component that starts play a few frames later.
 */
#include "app/preview/PrefabPreview.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "game/content/GameMaterials.h"
#include "game/content/GamePrefabs.h"
#include "game/content/GameScene.h"
#include "game/core/QB_Manager.h"
#include "game/data/GSystem.h"
#include "game/data/UserData.h"
#include "game/tables/ConfigManagerBase.h"
#include "game/tables/MapsCollection.h"
#include "game/level/QB_LevelManager.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Taps to play once the level is built, as a player would.
class PreviewStarter : public engine::Component {
 protected:
  void Update() override {
    // The count is raised before the test, so the fifth Update passes and later ones return here.
    // The tap is tried once, even if no manager is found on that frame.
    if (++frames != 5) return;
    if (game::QB_Manager* manager = game::QB_Manager::Instance(GetWorld())) manager->TapToPlay();
  }

 private:
  int frames = 0;
};

}  // namespace

bool BuildPrefabPreview(engine::World& world, const std::vector<std::string>& prefabs, std::string& error) {
  game::RegisterGamePrefabs(world);
  const engine::PrefabRegistry& registry = world.GetPrefabs();
  // Checking every name before building means a bad one leaves no half-made stage, and it lets the
  // loop below dereference Find's result directly.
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
  // The empty case is handled apart because size() - 1 is unsigned and would wrap to a huge
  // number. Three prefabs give a width of 6 and stand at x = -3, 0 and 3.
  const float width = spacing * static_cast<float>(prefabs.empty() ? 0 : prefabs.size() - 1);
  for (size_t i = 0; i < prefabs.size(); ++i) {
    const glm::vec3 at{-0.5f * width + spacing * static_cast<float>(i), 0.0f, 0.0f};
    // glm's quaternion constructor takes w first, so this is the identity rotation.
    world.Instantiate(*registry.Find(prefabs[i]), at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  }

  engine::Node& eye = world.CreateNode("MainCamera", &stage);
  eye.SetTag("MainCamera");
  engine::Camera& camera = eye.AddComponent<engine::Camera>();
  camera.fieldOfView = 50.0f;
  camera.backgroundColor = {0.55f, 0.78f, 0.96f, 1.0f};
  // Far enough back that the whole row fits the portrait frame across.
  const float halfAcross = std::tan(std::atan(std::tan(glm::radians(0.5f * camera.fieldOfView)) * 9.0f / 16.0f));
  // The row needs half its width plus a margin of 2.5 on either side. With a 50 degree vertical
  // field in a 9:16 frame, halfAcross is about 0.262, so one prefab is seen from about 9.5 units
  // and a row 6 wide from about 21.
  const float distance = std::max(6.0f + 0.6f * width, (0.5f * width + 2.5f) / halfAcross);
  eye.SetPosition({0.0f, 0.55f * distance, -distance});
  eye.LookAt({0.0f, 0.8f, 0.0f});

  engine::Node& sun = world.CreateNode("Sun", &stage);
  sun.SetLocalEulerAngles({50.0f, -30.0f, 0.0f});
  sun.AddComponent<engine::Light>();
  return true;
}

bool BuildLevelPreview(engine::World& world, int levelRow, std::string& error) {
  game::GameSceneOptions options;
  options.registerUI = false;
  game::GameScene scene = game::BuildGameScene(world, options);
  auto* config = DUroreduvi::Config::ConfigManagerBase::Instance(world);
  const auto* maps = config != nullptr ? config->GetConfig<game::MapsCollection>() : nullptr;
  // A missing config or table counts as zero rows, so the range check below reports it too. Rows
  // are numbered from 1.
  const int rows = maps != nullptr ? static_cast<int>(maps->records.size()) : 0;
  if (levelRow < 1 || levelRow > rows) {
    error = "no level row " + std::to_string(levelRow) + "; the table has " + std::to_string(rows);
    return false;
  }
  game::GSystem* system = game::GSystem::Instance(world);
  if (system == nullptr || !system->userData) {
    error = "no player record";
    return false;
  }
  // Written as soon as the record is known to exist and before the starter is added, so the level
  // is chosen before play begins.
  system->userData->LevelMap = levelRow;
  // Show the row asked for, whatever its kind.
  scene.levelManager.readRemoteFlag = [](std::string_view, bool) { return true; };
  world.CreateNode("PreviewStarter").AddComponent<PreviewStarter>();
  return true;
}

}  // namespace app
