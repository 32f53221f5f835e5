/*
 * Sends an animation name to whichever baked players the character has and works the gun's recoil
 * beside them. PlayAnimation starts the clips and resets the recoil clock; Advance, called by
 * Update each frame, moves that clock and the map players on. A map clip that plays once chains to
 * its successor by calling PlayAnimation again from its completion callback. SetRecoil has to be
 * called before there is any kick, as every recoil step is skipped without a hand node.
 */
#include "game/effects/QB_MeshAnimationHandler.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "game/effects/AnimationInstancingController.h"
#include "game/effects/QB_MeshAnimatorManager.h"

#include <string>

namespace game {

void QB_MeshAnimationHandler::PlayAnimation(std::string_view i_triggerName) {
  if (recoilHand != nullptr) {
    if (i_triggerName == "Shoot") {
      recoilTime = 0.0f;
    } else if (i_triggerName == "Dead") {
      // Placing the gun at the end of the kick puts it exactly at rest, so dying in mid-kick does
      // not leave it displaced.
      PlaceGun(kRecoilSeconds);
    }
  }
  if (meshAnimator != nullptr) meshAnimator->ChangeAnim(i_triggerName);
  // The player logs a name it does not know; a handler asked for one just
  // leaves that part as it is.
  if (mapAnimator != nullptr) {
    if (const AnimationItem* item = mapAnimator->Find(i_triggerName)) {
      std::function<void()> done;
      if (!item->Loop && !item->NextAnim.empty()) {
        // The name is captured by value and the handler by pointer, so the handler must still
        // exist when the clip ends.
        done = [this, next = item->NextAnim] { PlayAnimation(next); };
      }
      mapAnimator->SetAnim(i_triggerName, item->Loop, true, 0.0f, std::move(done));
    }
  }
  // The body's completion hands both over; the helmet only keeps pace.
  if (mapHelmet != nullptr) {
    if (const AnimationItem* item = mapHelmet->Find(i_triggerName)) {
      mapHelmet->SetAnim(i_triggerName, item->Loop, true, 0.0f, {});
    }
  }
}

std::string_view QB_MeshAnimationHandler::PlayingAnimation() const {
  if (mapAnimator != nullptr) {
    return mapAnimator->currentAnimPlaying != nullptr ? std::string_view(mapAnimator->currentAnimPlaying->AnimName)
                                                      : std::string_view{};
  }
  return meshAnimator != nullptr ? std::string_view(meshAnimator->currentAnimName) : std::string_view{};
}

void QB_MeshAnimationHandler::SetRecoil(engine::Node& gunHand) {
  recoilHand = &gunHand;
  recoilRest = gunHand.GetLocalPosition();
  recoilTime = kRecoilSeconds;
}

// The kick rises linearly to full at 0.04 s and falls linearly to nothing at 0.18 s: 0.02 s gives
// 0.5, and 0.11 s gives 1 - 0.07 / 0.14 = 0.5 again.
void QB_MeshAnimationHandler::PlaceGun(float seconds) {
  recoilTime = seconds;
  const float kick = seconds < kRecoilPeakSeconds ? seconds / kRecoilPeakSeconds
                     : seconds < kRecoilSeconds   ? 1.0f - (seconds - kRecoilPeakSeconds) / (kRecoilSeconds - kRecoilPeakSeconds)
                                                  : 0.0f;
  recoilHand->SetLocalPosition(recoilRest + kick * kRecoilKick);
}

void QB_MeshAnimationHandler::Advance(float deltaTime) {
  // Only a gun still kicking is moved: a crowd holding fire costs nothing here.
  if (recoilHand != nullptr && recoilTime < kRecoilSeconds) PlaceGun(recoilTime + deltaTime);
  if (mapAnimator != nullptr) mapAnimator->OnUpdate(deltaTime);
  if (mapHelmet != nullptr) mapHelmet->OnUpdate(deltaTime);
}

void QB_MeshAnimationHandler::Update() { Advance(GetWorld().GetTime().deltaTime); }

}  // namespace game
