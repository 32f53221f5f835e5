#include "game/effects/QB_MeshAnimationHandler.h"

#include "game/effects/QB_MeshAnimatorManager.h"

namespace game {

void QB_MeshAnimationHandler::PlayAnimation(std::string_view i_triggerName) {
  if (meshAnimator != nullptr) meshAnimator->ChangeAnim(i_triggerName);
}

}  // namespace game
