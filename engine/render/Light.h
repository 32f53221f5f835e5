#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"

namespace engine {

// The scene's sun: a directional light shining along its node's +z axis, the
// ambient light, and the look of the blob shadows under objects. The first
// active light in scene order is used; without one the renderer uses these defaults.
class Light : public Component {
 public:
  glm::vec3 color{1.0f, 0.97f, 0.92f};
  float intensity = 1.0f;
  glm::vec3 ambientSkyColor{0.55f, 0.6f, 0.7f};
  glm::vec3 ambientGroundColor{0.35f, 0.32f, 0.3f};
  // Darkness of the blob shadows (0 none, 1 black) and the height of the ground they lie on.
  float shadowStrength = 0.45f;
  float shadowPlaneHeight = 0.0f;
  bool blobShadows = true;

 protected:
  // Join and leave the World's RenderRegistry.
  void OnEnable() override;
  void OnDisable() override;
};

// What the renderer uses from a Light (or the defaults above without one).
struct LightSettings {
  glm::vec3 direction{0.0f, -1.0f, 0.0f};  // the way the light travels, unit length
  glm::vec3 color{1.0f};
  glm::vec3 ambientSkyColor{0.55f, 0.6f, 0.7f};
  glm::vec3 ambientGroundColor{0.35f, 0.32f, 0.3f};
  float shadowStrength = 0.45f;
  float shadowPlaneHeight = 0.0f;
  bool blobShadows = true;

  static LightSettings From(const Light* light);
};

}  // namespace engine
