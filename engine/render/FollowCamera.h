#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

namespace engine {

class Node;

// Keeps its node (usually the camera) at an offset from a target, easing
// toward it after everything else moved this frame (LateUpdate). Switch it off
// with SetEnabled(false) to move the camera by hand or by tweens; switching it
// back on resumes from wherever the camera is.
class FollowCamera : public Component {
 public:
  // Borrowed. A target marked for destruction is dropped; clear the target
  // before destroying it from a hook that runs after LateUpdate.
  Node* target = nullptr;
  glm::vec3 offset{0.0f, 9.0f, -11.0f};  // world space, from the target
  float smoothTime = 0.2f;               // seconds to catch up; 0 snaps
  // Axes the camera follows; a locked axis keeps the camera's own coordinate.
  bool followX = true;
  bool followY = true;
  bool followZ = true;
  // Turn to look at the target plus lookOffset after moving.
  bool lookAtTarget = true;
  glm::vec3 lookOffset{0.0f, 0.0f, 4.0f};

  // Jumps straight to the followed pose (level start, after a teleport).
  void SnapToTarget();

 protected:
  void OnEnable() override { velocity = glm::vec3(0.0f); }
  void LateUpdate() override;

 private:
  glm::vec3 Goal(glm::vec3 current) const;
  void Look();

  glm::vec3 velocity{0.0f};
};

}  // namespace engine
