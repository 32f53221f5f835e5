/*
 * Small helpers that screens call to open a notice, offer a rewarded video or play the click
 * sound. Each one looks up its manager in the given world at the time of the call. A missing GUI
 * or sound manager makes the call do nothing, while a missing ad helper counts as no video.
 */
#include "game/ui/screens/RewardedGuard.h"

#include "engine/core/World.h"
#include "game/audio/SoundManager.h"
#include "game/services/ads/AdHelper.h"
#include "game/ui/QB_GUIManager.h"

#include <any>

namespace game {

namespace GUI = DUroreduvi::GUI;

void ShowNotice(engine::World& world, const std::string& message) {
  GUI::QB_GUIManager* gui = GUI::QB_GUIManager::Instance(world);
  if (gui == nullptr) return;
  // The dialog reads these by position and exact type, so the actions are passed as real
  // std::function<void()> objects even when empty.
  gui->ShowGUI(GUI::GUI_UIDialogHandler,
               GUI::GUIParams{DialogType::OK, std::string(kNoticeTitle), message, std::function<void()>(),
                              std::function<void()>()});
}

bool ShowRewardedOrNotice(engine::World& world, std::function<void()> onReward) {
  Corvane::Utils::AdHelper* ads = Corvane::Utils::AdHelper::Instance(world);
  // On this path onReward is dropped without being run.
  if (ads == nullptr || !ads->IsRewardVideoAvailable()) {
    ShowNotice(world, kNoAdsMessage);
    return false;
  }
  ads->ShowRewardVideo(Corvane::Utils::RewardType::Ruby, std::move(onReward));
  return true;
}

void PlayButtonClick(engine::World& world) {
  if (SoundManager* sound = SoundManager::Instance(world)) sound->PlayBtnClickSFX();
}

}  // namespace game
