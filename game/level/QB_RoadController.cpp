/*
 * Shows the decoration sets that match the given theme and redraws their prop placement, while
 * sets of other themes are hidden.
 */
#include "game/level/QB_RoadController.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"

namespace game {

void QB_RoadController::RandomEnvironment(int themeID) {
  for (const Decord& set : Decords) {
    if (set.Root == nullptr) continue;
    if (set.ThemeID == themeID) {
      set.Root->SetActive(true);
      set.RandomTransform(GetWorld().GetRandom());
    } else {
      set.Root->SetActive(false);
    }
  }
}

}  // namespace game
