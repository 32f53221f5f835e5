#pragma once

#include "game/tables/GameTables.h"

namespace engine {
class Camera;
class FollowCamera;
class Node;
class World;
}  // namespace engine

namespace game {

class EndGameTrigger;
class QB_GroupMovingController;
class QB_LevelManager;
class QB_Manager;

struct GameSceneOptions {
  // Build the GUI manager (screens register on it). Off for runs that need no UI.
  bool registerUI = true;
  // Register the game's templates (off when the caller registered them already).
  bool registerPrefabs = true;
  // Soldiers, enemies and bullets made ahead of time, so a level's first
  // seconds do not build templates.
  int preloadSoldiers = 64;
  int preloadEnemies = 32;
  int preloadBullets = 64;
  int preloadEffects = 16;
};

// What the app needs to drive a built scene.
struct GameScene {
  QB_Manager& manager;
  QB_LevelManager& levelManager;
  QB_GroupMovingController& groupMoving;
  EndGameTrigger& endGameTrigger;
  engine::Camera& camera;
  engine::Node& centerSpawnPoint;
  engine::Node& stickmanGroup;
};

// The game scene as a scene file would hold it: the scene singletons (game
// manager, level manager, GUI manager, player record, configuration, materials),
// camera, light, the named pools, the crowd's holder and runner, the centre
// marker and the end trigger, with the game manager's scene references set.
// The single place the game's world is assembled.
GameScene BuildGameScene(engine::World& world, const GameSceneOptions& options = {});

}  // namespace game
