#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

namespace engine {

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A perspective camera looking along its node's +z axis, +y up. The scene is
// drawn through the main camera: the first active one tagged "MainCamera",
// else the first active camera, in scene order (depth first, siblings in order).
class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  glm::vec4 backgroundColor{0.53f, 0.74f, 0.93f, 1.0f};
  // Distance fog toward the background colour; fogEnd <= fogStart turns it off.
  float fogStart = 0.0f;
  float fogEnd = 0.0f;

  // World to view space in OpenGL's convention (looking down -z), so the
  // projection below maps it straight to clip space.
  glm::mat4 GetViewMatrix() const;
  glm::mat4 GetProjectionMatrix(float aspect) const;

  // Pixels with the origin at the bottom-left, like Input; z is the distance
  // along the view direction (negative behind the camera).
  glm::vec3 WorldToScreenPoint(glm::vec3 world, glm::vec2 screenSize) const;
  // The ray from the camera through a pixel.
  Ray ScreenPointToRay(glm::vec2 pixel, glm::vec2 screenSize) const;

  static Camera* Main(World& world);

 protected:
  // Join and leave the World's RenderRegistry; a subclass calls these.
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
