#include "game/effects/QB_MeshAnimationHandler.h"

#include "engine/core/World.h"
#include "game/effects/AnimationInstancingController.h"
#include "game/effects/QB_MeshAnimatorManager.h"

#include <string>

namespace game {

void QB_MeshAnimationHandler::PlayAnimation(std::string_view i_triggerName) {
  if (meshAnimator != nullptr) meshAnimator->ChangeAnim(i_triggerName);
  if (mapAnimator == nullptr) return;
  // The player logs a name it does not know; a handler asked for one just
  // leaves the character as it is.
  const AnimationItem* item = mapAnimator->Find(i_triggerName);
  if (item == nullptr) return;
  std::function<void()> done;
  if (!item->Loop && !item->NextAnim.empty()) {
    done = [this, next = item->NextAnim] { PlayAnimation(next); };
  }
  mapAnimator->SetAnim(i_triggerName, item->Loop, true, 0.0f, std::move(done));
}

void QB_MeshAnimationHandler::Advance(float deltaTime) {
  if (mapAnimator != nullptr) mapAnimator->OnUpdate(deltaTime);
}

void QB_MeshAnimationHandler::Update() { Advance(GetWorld().GetTime().deltaTime); }

}  // namespace game
