/*
 * Eases its node toward the target plus an offset, then turns it to look. Goal picks the position,
 * and SmoothDamp carries the velocity from frame to frame; SnapToTarget zeroes it so that earlier
 * motion can't pull the camera on after a jump.
 */
#include "engine/render/FollowCamera.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/math/MathUtil.h"

namespace engine {

glm::vec3 FollowCamera::Goal(glm::vec3 current) const {
  const glm::vec3 wanted = target->GetPosition() + offset;
  return {followX ? wanted.x : current.x, followY ? wanted.y : current.y, followZ ? wanted.z : current.z};
}

void FollowCamera::Look() {
  if (!lookAtTarget) return;
  const glm::vec3 focus = target->GetPosition() + lookOffset;
  // A focus within 0.0001 units of the node gives no reliable direction, so the rotation is left
  // alone.
  if (SqrMagnitude(focus - GetNode().GetPosition()) > 1e-8f) GetNode().LookAt(focus);
}

void FollowCamera::SnapToTarget() {
  if (target == nullptr || target->IsDestroyed()) return;
  Node& node = GetNode();
  node.SetPosition(Goal(node.GetPosition()));
  velocity = glm::vec3(0.0f);
  Look();
}

void FollowCamera::LateUpdate() {
  if (target != nullptr && target->IsDestroyed()) target = nullptr;
  if (target == nullptr) return;
  Node& node = GetNode();
  const glm::vec3 current = node.GetPosition();
  const float dt = GetWorld().GetTime().deltaTime;
  if (smoothTime <= 0.0f) {
    node.SetPosition(Goal(current));
  } else {
    node.SetPosition(SmoothDamp(current, Goal(current), velocity, smoothTime, dt));
  }
  Look();
}

}  // namespace engine
