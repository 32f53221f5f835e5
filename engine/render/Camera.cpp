/*
 * Converts between world space, clip space and pixels for a camera posed by its node, and enters
 * or removes the camera in the World's RenderRegistry as it is enabled or disabled. Projection and
 * picking clamp the field of view alike, so a pixel's ray agrees with where a point is drawn.
 */
#include "engine/render/Camera.h"


#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/render/RenderRegistry.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

glm::mat4 Camera::GetViewMatrix() const {
  const Node& node = GetNode();
  // Scale never reaches the view; the game's +z forward becomes GL's -z.
  const glm::mat4 pose = glm::translate(glm::mat4(1.0f), node.GetPosition()) * glm::mat4_cast(node.GetRotation());
  // The inverse pose puts a point 5 units ahead at z = 5; the flip, applied last, makes it -5.
  return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(pose);
}

glm::mat4 Camera::GetProjectionMatrix(float aspect) const {
  const float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
  const float nearPlane = std::max(nearClipPlane, 1e-4f);
  // Keeps far beyond near, since equal planes would divide by zero in the projection.
  const float farPlane = std::max(farClipPlane, nearPlane * 1.001f);
  return glm::perspective(glm::radians(fov), aspect > 0.0f ? aspect : 1.0f, nearPlane, farPlane);
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world, glm::vec2 screenSize) const {
  const float aspect = screenSize.y > 0.0f ? screenSize.x / screenSize.y : 1.0f;
  const glm::vec4 view = GetViewMatrix() * glm::vec4(world, 1.0f);
  const glm::vec4 clip = GetProjectionMatrix(aspect) * view;
  // Avoids dividing by almost zero for points level with the camera; a clearly negative w keeps
  // its sign.
  const float w = std::abs(clip.w) > 1e-6f ? clip.w : 1e-6f;
  const glm::vec2 ndc = glm::vec2(clip) / w;
  return {(ndc.x * 0.5f + 0.5f) * screenSize.x, (ndc.y * 0.5f + 0.5f) * screenSize.y, -view.z};
}

Ray Camera::ScreenPointToRay(glm::vec2 pixel, glm::vec2 screenSize) const {
  const float aspect = screenSize.y > 0.0f ? screenSize.x / screenSize.y : 1.0f;
  const glm::vec2 ndc = {screenSize.x > 0.0f ? pixel.x / screenSize.x * 2.0f - 1.0f : 0.0f,
                         screenSize.y > 0.0f ? pixel.y / screenSize.y * 2.0f - 1.0f : 0.0f};
  const float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)) * 0.5f);
  // At 60 degrees the top edge has y = tan(30°), about 0.577, for each unit forward.
  const glm::vec3 local = glm::normalize(glm::vec3(ndc.x * tanHalf * aspect, ndc.y * tanHalf, 1.0f));
  const Node& node = GetNode();
  return {node.GetPosition(), glm::normalize(node.GetRotation() * local)};
}

void Camera::OnEnable() { RenderRegistry::Of(GetWorld()).Add(*this); }
void Camera::OnDisable() { RenderRegistry::Of(GetWorld()).Remove(*this); }

Camera* Camera::Main(World& world) { return RenderRegistry::Of(world).MainCamera(world); }

}  // namespace engine
