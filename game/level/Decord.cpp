/*
 * Rolls each prop of a decoration set separately, skipping null entries.
 */
#include "game/level/Decord.h"

#include "engine/core/Node.h"
#include "engine/random/RandomSource.h"

namespace game {

void Decord::RandomTransform(engine::RandomSource& random) const {
  for (engine::Node* prop : DecordTransforms) {
    if (prop == nullptr) continue;
    if (random.Range(0, 100) < 50) {
      prop->SetActive(true);
      glm::vec3 euler = prop->GetLocalEulerAngles();
      // Drawn for shown props only, so a shown prop uses two random numbers and a hidden one uses
      // one.
      euler.y = random.Range(0, 100) < 50 ? 90.0f : 0.0f;
      prop->SetLocalEulerAngles(euler);
    } else {
      prop->SetActive(false);
    }
  }
}

}  // namespace game
