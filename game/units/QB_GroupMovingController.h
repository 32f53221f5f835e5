#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

#include <functional>

namespace engine {
class Camera;
class Collider;
class FollowCamera;
class Node;
}  // namespace engine

namespace game {

// The invisible runner that carries the crowd down the road: moves forward at
// a constant speed, follows road curves, turns horizontal drags into a
// sideways shift of the crowd anchor, and owns the level's camera moves. The
// game manager drives it every frame of play.
class QB_GroupMovingController : public engine::Component {
 public:
  // ---- scene settings ----
  static constexpr float kRunSpeed = 10.0f;  // the crowd's speed down the road, units per second
  float moveSpeed = kRunSpeed;
  engine::Node* groupCharacter = nullptr;  // the crowd anchor (CenterOfFormation)
  float limitLeft = -3.5f;                 // allowed range of the anchor's local x
  float limitRight = 3.5f;
  float mass = 10.0f;
  engine::Node* spawnPoint = nullptr;
  engine::Camera* camera = nullptr;
  engine::Node* initCameraTransform = nullptr;
  engine::FollowCamera* cameraFollow = nullptr;

  // ---- state ----
  engine::Node* coinPos = nullptr;  // child "CoinPos"; coins fly to it
  int touchCount = 0;
  engine::Vector2 previousPos{0.0f, 0.0f};
  float scaleXFactor = 8.0f;
  engine::Vector3 steering{0.0f};
  engine::Vector3 velocity{0.0f};
  bool startCurve = false;
  engine::Vector3 curveEndPointPos{0.0f};
  float totalTravelDistance = 0.0f;
  bool isLevelBonus = false;

  // Where the HUD's coin button starts (world x of its first corner); unset
  // while there is no HUD, and then the coin target stays where it is.
  std::function<bool(float& worldX)> coinButtonCornerX;

  engine::Node* CenterOfFormation() const { return groupCharacter; }
  float TotalTravelDistance() const { return totalTravelDistance; }
  engine::Node* CoinPos() const { return coinPos; }

  // Once per level, after the runner is placed at the spawn point. Reads the
  // level kind from the game manager.
  void Init();
  void Init(bool levelIsBonus);
  void UpdateGroupMove(float deltaTime);
  void UpdateInput();
  void OnUpdate(float deltaTime) {
    UpdateGroupMove(deltaTime);
    UpdateInput();
  }
  engine::Vector3 GetSteering(engine::Vector3 targetPos);
  void CalculateCoinPos();
  // The coin target shift for a coin button starting at this world x.
  static float CoinPosShift(float coinButtonWorldX);
  void ManualReset();

  // ---- camera ----
  void OnEndingCamera(engine::Vector3 endCameraPos);
  void ResetCamera();
  void OnEnableFollowCamera(bool value);
  void MoveCameraIfMoveDirectionForward();
  void MoveCameraIfLevelBoss();

  void OnTriggerEnter(engine::Collider& other) override;

 private:
  void KillCameraTweens();
};

}  // namespace game
