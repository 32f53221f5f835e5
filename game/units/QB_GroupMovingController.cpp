/*
 * Carries the crowd along the road and frames it with the camera. UpdateGroupMove advances this
 * node along velocity, while UpdateInput slides groupCharacter sideways inside it, so road
 * direction and the player's dragging stay apart. Curve markers reach OnTriggerEnter, which
 * switches the bending toward curveEndPointPos on and off. The camera methods work from the
 * resting pose in initCameraTransform. OnEndingCamera turns the follow camera off and ResetCamera
 * does not turn it back on, so that takes a separate OnEnableFollowCamera call.
 */
#include "game/units/QB_GroupMovingController.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "engine/tween/TweenManager.h"
#include "game/core/RunState.h"
#include "game/level/QB_CurzePoint.h"

namespace game {

namespace {
constexpr float kEndingFieldOfView = 75.0f;
constexpr float kRestingFieldOfView = 60.0f;
constexpr float kEndingCameraSeconds = 0.8f;
constexpr float kFramingSeconds = 0.5f;
constexpr engine::Vector3 kBonusCameraShift{0.0f, 0.0f, -7.41f};
constexpr engine::Vector3 kBossCameraShift{0.0f, 3.0f, 0.0f};
}  // namespace

void QB_GroupMovingController::Init() {
  const RunState* run = RunState::Find(GetWorld());
  // Without a run state the level counts as an ordinary one.
  Init(run != nullptr && run->IsLevelBonus());
}

void QB_GroupMovingController::Init(bool levelIsBonus) {
  GetWorld().GetLog().Info("Init group moving");
  isLevelBonus = levelIsBonus;
  engine::Node& node = GetNode();
  node.SetLocalRotation(engine::kIdentityRotation);
  // Read after the rotation reset, so the last run's final direction does not leak into this one.
  velocity = isLevelBonus ? -node.Forward() : node.Forward();
  if (groupCharacter != nullptr) groupCharacter->SetLocalPosition(engine::kZero);
  startCurve = false;
  totalTravelDistance = 0.0f;
  coinPos = node.Find("CoinPos");
}

engine::Vector3 QB_GroupMovingController::GetSteering(engine::Vector3 targetPos) {
  const engine::Vector3 desired = engine::Normalize(targetPos - GetNode().GetPosition());
  // Returns the correction without applying it; the caller adds it to velocity. With mass 10,
  // heading (0, 0, 1) and desired (1, 0, 0) it is (0.1, 0, -0.1).
  steering = (desired - velocity) / mass;
  return steering;
}

void QB_GroupMovingController::UpdateGroupMove(float deltaTime) {
  // The curve correction is per frame, not per second, as the runner's feel was tuned that way.
  if (startCurve) velocity += GetSteering(curveEndPointPos);
  const engine::Vector3 step = velocity * moveSpeed * deltaTime;
  engine::Node& node = GetNode();
  // A bonus level runs backwards while the runner keeps facing its start.
  const engine::Vector3 facing = isLevelBonus ? -step : step;
  // A step this short gives no usable direction, so the runner keeps its facing. Comparing squares
  // avoids a root.
  if (engine::SqrMagnitude(facing) > engine::kNormalizeEpsilon * engine::kNormalizeEpsilon) {
    node.SetRotation(engine::Slerp(node.GetRotation(), engine::LookRotation(facing), 2.0f * deltaTime));
  }
  // Moves along velocity, not along the eased facing, so a slow turn of the body does not widen
  // the path.
  node.SetPosition(node.GetPosition() + step);
  // Sums step lengths, so bends count in full and running backwards still adds.
  totalTravelDistance += engine::Magnitude(step);
}

void QB_GroupMovingController::UpdateInput() {
  const engine::Input& input = GetWorld().GetInput();
  if (!input.GetPointer()) {
    // Forgetting the touch makes the next one start from its own first point, so the crowd does
    // not jump by the gap between the two.
    if (touchCount > 0) touchCount = 0;
    return;
  }
  const engine::Vector2 pointer = input.PointerPosition();
  if (touchCount == 0) {
    // The first frame of a touch only remembers where it began.
    touchCount = 1;
    previousPos = pointer;
    return;
  }
  if (groupCharacter != nullptr && input.ScreenWidth() > 0) {
    engine::Vector3 local = groupCharacter->GetLocalPosition();
    // Measured as a share of the screen width, so a swipe acts alike at any resolution: from 270
    // to 540 on a 1080-wide screen is 0.25 times scaleXFactor. The width check above keeps the
    // division from hitting zero.
    const float shift = scaleXFactor * (pointer.x - previousPos.x) / static_cast<float>(input.ScreenWidth());
    local.x = engine::Clamp(local.x - shift, limitLeft, limitRight);
    groupCharacter->SetLocalPosition(local);
  }
  // Updated even when the clamp held the crowd at an edge, so dragging back moves it at once.
  previousPos = pointer;
}

// Picks one of three fixed shifts: -2 gives -0.7, -3 gives 1.3, and from -2.6 to -2.5, both ends
// included, the target stays put.
float QB_GroupMovingController::CoinPosShift(float coinButtonWorldX) {
  if (coinButtonWorldX > -2.5f) return -0.7f;
  if (coinButtonWorldX < -2.6f) return 1.3f;
  return 0.0f;
}

void QB_GroupMovingController::CalculateCoinPos() {
  float cornerX = 0.0f;
  // The callback fills cornerX and returns false when it has no value; it is only asked once a
  // coin target exists.
  if (coinPos == nullptr || !coinButtonCornerX || !coinButtonCornerX(cornerX)) return;
  engine::Vector3 local = coinPos->GetLocalPosition();
  // Added to the present position, so a second call shifts the target again.
  local.x += CoinPosShift(cornerX);
  coinPos->SetLocalPosition(local);
}

// Leaves velocity and startCurve alone; Init resets those.
void QB_GroupMovingController::ManualReset() {
  GetNode().SetLocalRotation(engine::kIdentityRotation);
  totalTravelDistance = 0.0f;
}

void QB_GroupMovingController::KillCameraTweens() {
  if (camera == nullptr) return;
  engine::TweenManager& tweens = GetWorld().GetTweens();
  // Camera moves are filed under the node and the field-of-view tween under the camera itself, so
  // both targets have to be killed.
  tweens.KillTarget(&camera->GetNode());
  tweens.KillTarget(camera);
}

void QB_GroupMovingController::OnEndingCamera(engine::Vector3 endCameraPos) {
  // The follow camera must let go first, or it and the tween would both write the camera's
  // position.
  OnEnableFollowCamera(false);
  if (camera == nullptr) return;
  KillCameraTweens();
  engine::TweenManager& tweens = GetWorld().GetTweens();
  engine::Camera* cam = camera;
  tweens.To([cam] { return cam->fieldOfView; }, [cam](float value) { cam->fieldOfView = value; },
            kEndingFieldOfView, kEndingCameraSeconds)
      .SetTarget(cam);
  tweens.Move(camera->GetNode(), endCameraPos, kEndingCameraSeconds);
}

void QB_GroupMovingController::ResetCamera() {
  if (camera == nullptr) return;
  // A tween still running would overwrite the values restored below.
  KillCameraTweens();
  camera->fieldOfView = kRestingFieldOfView;
  if (initCameraTransform != nullptr) {
    camera->GetNode().SetPositionAndRotation(initCameraTransform->GetPosition(), initCameraTransform->GetRotation());
  }
}

void QB_GroupMovingController::OnEnableFollowCamera(bool value) {
  if (cameraFollow != nullptr) cameraFollow->SetEnabled(value);
}

void QB_GroupMovingController::MoveCameraIfMoveDirectionForward() {
  if (camera == nullptr || initCameraTransform == nullptr) return;
  // The shift is added to the resting pose, not to the camera's present place, so repeated calls
  // do not push it further back.
  GetWorld().GetTweens().LocalMove(camera->GetNode(), initCameraTransform->GetPosition() + kBonusCameraShift,
                                   kFramingSeconds);
}

void QB_GroupMovingController::MoveCameraIfLevelBoss() {
  if (camera == nullptr || initCameraTransform == nullptr) return;
  GetWorld().GetTweens().LocalMove(camera->GetNode(), initCameraTransform->GetPosition() + kBossCameraShift,
                                   kFramingSeconds);
}

void QB_GroupMovingController::OnTriggerEnter(engine::Collider& other) {
  engine::Node& marker = other.GetNode();
  const bool begin = marker.CompareTag("CurzePointBegin");
  if (!begin && !marker.CompareTag("CurzePointEnd")) return;
  // Snapping to the marker at both ends of a curve keeps drift from one bend from carrying into
  // the next.
  GetNode().SetPosition(marker.GetPosition());
  if (begin) {
    startCurve = true;
    auto* point = marker.GetComponent<QB_CurzePoint>();
    curveEndPointPos = point != nullptr && point->EndPoint() != nullptr ? point->EndPoint()->GetPosition()
                                                                         : marker.GetPosition();
  } else {
    startCurve = false;
    // The exit heading is taken exactly, dropping whatever the gradual steering had left over.
    velocity = marker.Forward();
  }
}

}  // namespace game
