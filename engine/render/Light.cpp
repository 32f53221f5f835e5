/*
 * Adds lights to their World's registry while enabled, and flattens a light, or the lack of one,
 * into plain render values.
 */
#include "engine/render/Light.h"

#include "engine/core/Node.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

void Light::OnEnable() { RenderRegistry::Of(GetWorld()).Add(*this); }
void Light::OnDisable() { RenderRegistry::Of(GetWorld()).Remove(*this); }

LightSettings LightSettings::From(const Light* light) {
  LightSettings settings;
  if (light == nullptr) {
    // Late-afternoon sun from behind the camera's left shoulder.
    settings.direction = glm::normalize(glm::vec3(0.35f, -1.0f, 0.45f));
    // The other fields keep LightSettings' own initialisers, so the colour here is pure white.
    return settings;
  }
  settings.direction = glm::normalize(light->GetNode().Forward());
  // LightSettings has no intensity field, so it is folded in: green 0.97 at intensity 2 becomes
  // 1.94.
  settings.color = light->color * light->intensity;
  settings.ambientSkyColor = light->ambientSkyColor;
  settings.ambientGroundColor = light->ambientGroundColor;
  settings.shadowStrength = light->shadowStrength;
  settings.shadowPlaneHeight = light->shadowPlaneHeight;
  settings.blobShadows = light->blobShadows;
  return settings;
}

}  // namespace engine
