#include "game/content/GameScene.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/pool/PoolManager.h"
#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextMesh.h"
#include "game/content/CombatPrefabs.h"
#include "game/content/EnemyPrefabs.h"
#include "game/content/GameMaterials.h"
#include "game/content/GamePrefabs.h"
#include "game/content/LevelPrefabs.h"
#include "game/content/UnitPrefabs.h"
#include "game/core/GameLayers.h"
#include "game/core/QB_GameConstants.h"
#include "game/core/QB_Manager.h"
#include "game/data/GSystem.h"
#include "game/tables/ConfigManager.h"
#include "game/level/EndGameTrigger.h"
#include "game/level/QB_LevelManager.h"
#include "game/ui/QB_GUIManager.h"
#include "game/ui/QB_NumberCharUI.h"
#include "game/ui/ScreenEvents.h"
#include "game/units/QB_GroupMovingController.h"
#include "game/units/QB_SoldierController.h"
#include "game/units/skills/QB_SkillObjectSpawner.h"

#include <string>

namespace game {

namespace {

// The camera's resting pose behind and above the start, looking down the road.
constexpr glm::vec3 kCameraOffset{0.0f, 10.0f, -10.5f};
constexpr glm::vec3 kCameraLook{0.0f, 0.0f, 5.0f};

void CreatePool(engine::World& world, std::string_view name, std::string_view prefabName, int preload) {
  engine::PoolManager& pools = world.GetPools();
  if (pools.HasPool(name)) return;
  const engine::Prefab* prefab = world.GetPrefabs().Find(prefabName);
  if (prefab == nullptr) {
    world.GetLog().Error("GameScene: no template \"{}\" for the pool \"{}\"", prefabName, name);
    return;
  }
  pools.CreatePool(std::string(name), *prefab, preload);
}

engine::ParticleSystem& BuildConfetti(engine::Node& node) {
  engine::ParticleSettings confetti;
  confetti.looping = false;
  confetti.playOnAwake = false;
  confetti.duration = 1.5f;
  confetti.emissionRate = 0.0f;
  confetti.bursts = {{0.0f, 60, 3, 0.25f}};
  confetti.startLifetime = {1.5f, 2.5f};
  confetti.startSpeed = {4.0f, 8.0f};
  confetti.startSize = {0.12f, 0.22f};
  confetti.startRotation = {0.0f, 360.0f};
  confetti.angularVelocity = {-360.0f, 360.0f};
  confetti.palette = {{0.95f, 0.3f, 0.3f, 1.0f}, {0.98f, 0.86f, 0.2f, 1.0f}, {0.3f, 0.78f, 0.35f, 1.0f},
                      {0.25f, 0.6f, 0.95f, 1.0f}, {0.7f, 0.4f, 0.9f, 1.0f}};
  confetti.endColor = {1.0f, 1.0f, 1.0f, 1.0f};
  confetti.gravity = 0.4f;
  confetti.drag = 0.8f;
  confetti.shape = engine::ParticleShape::Cone;
  confetti.coneAngle = 40.0f;
  confetti.radius = 2.0f;
  confetti.square = true;
  confetti.maxParticles = 200;
  confetti.worldSpace = false;
  return node.AddComponent<engine::ParticleSystem>(std::move(confetti));
}

}  // namespace

GameScene BuildGameScene(engine::World& world, const GameSceneOptions& options) {
  GameLayers::Register(world.GetLayers());
  if (options.registerPrefabs) RegisterGamePrefabs(world);
  GameMaterials::Of(world);
  GameTables& tables = GameTables::Of(world);

  // Tables and the player record first: the game manager reads both when it wakes.
  if (ConfigManager::Instance(world) == nullptr) world.CreateNode("ConfigManager").AddComponent<ConfigManager>();
  GSystem* system = GSystem::Instance(world);
  if (system == nullptr) system = &world.CreateNode("GSystem").AddComponent<GSystem>();

  if (options.registerUI && DUroreduvi::GUI::QB_GUIManager::Instance(world) == nullptr) {
    world.CreateNode("GUIManager").AddComponent<DUroreduvi::GUI::QB_GUIManager>();
  }
  // The game manager tells the screens and the crowd label what to show through its events.
  ConnectScreenEvents(world);

  // Camera, its resting pose and the sun.
  engine::Node& cameraNode = world.CreateNode("MainCamera");
  cameraNode.SetTag("MainCamera");
  engine::Camera& camera = cameraNode.AddComponent<engine::Camera>();
  camera.fieldOfView = 60.0f;
  camera.backgroundColor = {0.58f, 0.8f, 0.97f, 1.0f};
  camera.farClipPlane = 400.0f;
  cameraNode.SetPosition(kCameraOffset);
  cameraNode.LookAt(kCameraLook);
  engine::Node& cameraInit = world.CreateNode("CameraInit");
  cameraInit.SetPositionAndRotation(cameraNode.GetPosition(), cameraNode.GetRotation());
  engine::FollowCamera& follow = cameraNode.AddComponent<engine::FollowCamera>();
  follow.offset = kCameraOffset;
  follow.lookOffset = kCameraLook;
  follow.smoothTime = 0.15f;
  follow.SetEnabled(false);  // the runner switches it on while running

  engine::Node& congratulation = world.CreateNode("CongratulationEffect", &cameraNode);
  congratulation.SetLocalPosition({0.0f, -2.0f, 9.0f});
  engine::ParticleSystem& confetti = BuildConfetti(congratulation);

  engine::Node& sun = world.CreateNode("Sun");
  sun.SetLocalEulerAngles({55.0f, -35.0f, 0.0f});
  engine::Light& light = sun.AddComponent<engine::Light>();
  light.intensity = 1.05f;

  // Named pools. Enemy and bullet pools come with the combat templates.
  CreatePool(world, QB_GameConstants::OBJ_POOL_CHARACTER, kSoldierPrefab, options.preloadSoldiers);
  CreatePool(world, kCoinItemPrefab, kCoinItemPrefab, 8);
  CreatePool(world, kEffectHitPrefab, kEffectHitPrefab, options.preloadEffects);
  CreatePool(world, QB_SoldierController::kFallenSoldierPool, kFallenSoldierPrefab, options.preloadEffects);
  CreatePool(world, kFloorInkPrefab, kFloorInkPrefab, options.preloadEffects);
  CreatePool(world, kBombExplosionPrefab, kBombExplosionPrefab, 2);
  CreateCombatPools(world, options.preloadBullets, options.preloadEnemies);
  // The other enemy kinds, trucks, barrels and the boss's skill objects, and
  // the spawner that places skill objects.
  CreateEnemyPools(world, options.preloadEnemies > 0 ? 2 : 0);
  QB_SkillObjectSpawner::Of(world);

  // The crowd: its holder, its runner with the crowd anchor, and the count label.
  QB_GroupMovingController& mover = BuildGroupMover(world);
  // The runner carries the crowd: soldiers only steer sideways toward the
  // crowd anchor (a few units per second), so they ride on the runner's node.
  engine::Node& stickmanGroup = world.CreateNode("StickmanGroup", &mover.GetNode());
  mover.camera = &camera;
  mover.initCameraTransform = &cameraInit;
  mover.cameraFollow = &follow;
  mover.spawnPoint = &mover.GetNode();
  follow.target = &mover.GetNode();
  engine::Node& crowdCenter = *mover.CenterOfFormation();
  // The centre marker rides on the crowd anchor, so it moves with the crowd.
  engine::Node& centerSpawnPoint = world.CreateNode("CenterSpawnPoint", &crowdCenter);
  // Over the crowd's heads, on the crowd anchor so it keeps pace and follows
  // the crowd sideways when the player steers; it turns to the camera itself.
  engine::Node& countLabel = world.CreateNode("UIShowNumberChar", &crowdCenter);
  countLabel.SetLocalPosition({0.0f, 3.0f, 0.0f});
  QB_NumberCharUI& countPlate = QB_NumberCharUI::Build(countLabel, &camera);

  // The finish's trigger; every level moves it to its own finish.
  const engine::Prefab* triggerPrefab = world.GetPrefabs().Find(kEndGameTriggerPrefab);
  engine::Node& triggerNode = triggerPrefab != nullptr ? world.Instantiate(*triggerPrefab)
                                                       : world.CreateNode(std::string(kEndGameTriggerPrefab));
  EndGameTrigger* trigger = triggerNode.GetComponent<EndGameTrigger>();
  if (trigger == nullptr) trigger = &triggerNode.AddComponent<EndGameTrigger>();

  engine::Node& mapAnchor = world.CreateNode("MapAnchor");
  QB_LevelManager* levels = QB_LevelManager::Instance(world);
  if (levels == nullptr) levels = &world.CreateNode("LevelManager").AddComponent<QB_LevelManager>();
  levels->mapAnchor = &mapAnchor;
  levels->levelPrefab = std::string(kLevelTemplatePrefab);
  levels->gatePrefab = std::string(kGatePrefab);
  levels->endGameTrigger = trigger;

  QB_Manager* manager = QB_Manager::Instance(world);
  if (manager == nullptr) manager = &world.CreateNode("QB_Manager").AddComponent<QB_Manager>();
  manager->centerSpawnPoint = &centerSpawnPoint;
  manager->stickmanGroup = &stickmanGroup;
  manager->groupMoving = &mover;
  manager->uiShowNumberChar = &countLabel;
  manager->congratulationEffect = &confetti;
  manager->endgameTrigger = trigger;
  // The crowd's own colour: gate halves of it grow the crowd, the others shrink it.
  manager->currentColor = TeamColorByName(tables.tables.teamColors, kCrowdColorName);
  countPlate.SetData(manager->currentColor.ID, manager->currentColor.Color, 0);

  // The player record system starts the game on its first frame.
  if (!system->Hooks().startGame) system->Hooks().startGame = [manager] { manager->StartGame(); };

  return GameScene{*manager, *levels, mover, *trigger, camera, centerSpawnPoint, stickmanGroup};
}

}  // namespace game
