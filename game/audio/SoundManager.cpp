#include "game/audio/SoundManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "game/data/GSystem.h"

#include <algorithm>
#include <utility>

namespace game {

SoundManager* SoundManager::Instance(engine::World& world) {
  return dynamic_cast<SoundManager*>(SoundManagerBase::Instance(world));
}

std::array<std::string, 15> SoundManager::ClipIds() {
  return {BG_SOUND_CLIP, BUTTON_CLICK_CLIP, RUNNING_CLIP,  BODYHIT_1,           BODYHIT_2,
          BODYHIT_3,     APPCLAUSE,         SOUND_RIFLE,   SOUND_PISTOL,        SOUND_CROSSBOW,
          SOUND_BOOM,    SOUND_CROWDUP,     SOUND_CROWDDOWN, LONG_SHOOT_SOUND[0], LONG_SHOOT_SOUND[1]};
}

std::string SoundManager::ShippedClipPath(const std::string& clipId) { return "sounds/" + clipId + ".wav"; }

SoundManager::SoundManager() {
  // 0-7 are the catalogue's fixed channels; 8-11 take turns on shots and explosions.
  numberOfChannels = 12;
  numberOfShortEffectChannels = 4;
}

void SoundManager::Start() {
  SoundManagerBase::Start();
  const std::array<std::shared_ptr<engine::AudioClip>*, 15> fields = {
      &backgroundClip, &buttonClickClip, &runningClip, &bodyHit_1,  &bodyHit_2,
      &bodyHit_3,      &applause,        &soundRifle,  &soundPistol, &soundCrossbow,
      &soundBoom,      &crowdUp,         &crowdDown,   &longShootSound[0], &longShootSound[1]};
  const auto ids = ClipIds();
  for (size_t i = 0; i < fields.size(); ++i) {
    std::shared_ptr<engine::AudioClip>& clip = *fields[i];
    if (!clip && loadShippedClips) {
      clip = engine::AudioClip::LoadContent(GetWorld().GetAssets(), ShippedClipPath(ids[i]), GetWorld().GetLog());
    }
    if (clip) LoadSound(ids[i], clip);
  }
  // A player who turned sound off hears nothing from the first frame on, once
  // the record is loaded (otherwise the settings screen and ads apply it).
  GSystem* system = GSystem::Instance(GetWorld());
  if (system != nullptr && system->userData && !system->userData->IsSoundActive) ApplySoundSetting(false);
}

void SoundManager::OnDisable() {
  // Routines stop with the node; a ramp that was cut short must not be waited for.
  if (rampTarget >= 0) StopRoutine(ramp);
  rampTarget = -1;
}

void SoundManager::PlayBGSound() { PlaySound(BG_SOUND_CLIP, BG_CHANNEL, true, kBackgroundVolume); }

void SoundManager::StopBGSound() { StopSound(BG_CHANNEL); }

void SoundManager::PlayRunningSound() { PlaySound(RUNNING_CLIP, RUNNING_CHANNEL, true); }

void SoundManager::StopRunningSound() { StopSound(RUNNING_CHANNEL); }

void SoundManager::PlaySoundCrowdUp() { PlaySound(SOUND_CROWDUP, EFFECT_CHANNEL); }

void SoundManager::PlaySoundCrowdDown() { PlaySound(SOUND_CROWDDOWN, EFFECT_CHANNEL); }

void SoundManager::PlayAppClauseSound() { PlaySound(APPCLAUSE, EFFECT_CHANNEL); }

void SoundManager::PlayBtnClickSFX() { PlaySound(BUTTON_CLICK_CLIP, UI_CHANNEL); }

void SoundManager::PlaySoundRifle() { PlayShortEffect(SOUND_RIFLE); }

void SoundManager::PlaySoundPistol() { PlayShortEffect(SOUND_PISTOL); }

void SoundManager::PlaySoundCrossbow() { PlayShortEffect(SOUND_CROSSBOW); }

void SoundManager::PlaySoundBoom() { PlayShortEffect(SOUND_BOOM); }

void SoundManager::PlayGunShot(std::string_view catalogueName) {
  if (!enableIndependenceShootingSFX) return;
  if (catalogueName == "PlaySoundPistol") {
    PlaySoundPistol();
  } else if (catalogueName == "PlaySoundRifle") {
    PlaySoundRifle();
  } else if (catalogueName == "PlaySoundCrossbow") {
    PlaySoundCrossbow();
  }
}

int SoundManager::LongShootNumberFor(int crowdSize) {
  return std::clamp(crowdSize / kCrowdPerLongShoot, 0, kMaxLongShoot);
}

void SoundManager::FollowCrowdSize(int crowdSize) {
  const int number = LongShootNumberFor(crowdSize);
  enableIndependenceShootingSFX = number == 0;
  PlayLongShootSound(number);
}

void SoundManager::PlayLongShootSound(int number) {
  number = std::clamp(number, 0, kMaxLongShoot);
  // One ramp at a time, and the count moves with every loop it starts: a
  // ramp already heading for `number` is left to finish (restarting it every
  // frame would restart its loops), and any other call replaces it, so a
  // stop at the end of a level cannot be undone by a ramp still running.
  if (rampTarget == number) return;
  if (rampTarget >= 0) StopRoutine(ramp);
  rampTarget = -1;
  if (number == currentLongShootNumber) return;
  if (number < currentLongShootNumber) {
    for (int i = number; i < currentLongShootNumber; ++i) StopSound(LONGSHOOT_CHANNELS[static_cast<size_t>(i)]);
    currentLongShootNumber = number;
    return;
  }
  if (!GetNode().IsActiveInHierarchy()) return;
  rampTarget = number;
  ramp = StartRoutine(RampLongShoot(number));
}

engine::Routine SoundManager::RampLongShoot(int number) {
  for (int i = currentLongShootNumber; i < number; ++i) {
    PlaySound(LONG_SHOOT_SOUND[static_cast<size_t>(i % 2)], LONGSHOOT_CHANNELS[static_cast<size_t>(i)], true,
              kLongShootVolume);
    currentLongShootNumber = i + 1;
    if (i + 1 < number) co_await engine::WaitSeconds{kLongShootRampStep};
  }
  rampTarget = -1;
}

void SoundManager::MuteBGSound(bool mute) {
  if (mute) {
    SetSoundOff(BG_CHANNEL);
  } else {
    SetSoundOn(BG_CHANNEL);
  }
}

void SoundManager::MuteEffectSound(bool mute) {
  // Shots and explosions sit on the short-effect pool above the volleys;
  // "sound off" has to silence them too.
  for (auto& [number, source] : soundChannels) {
    if (number != BG_CHANNEL) source->SetMute(mute);
  }
}

void SoundManager::ApplySoundSetting(bool isSoundActive) {
  MuteBGSound(!isSoundActive);
  MuteEffectSound(!isSoundActive);
}

bool SoundManager::IsSoundActive() {
  GSystem* system = GSystem::Instance(GetWorld());
  return system == nullptr || !system->userData || system->userData->IsSoundActive;
}

void SoundManager::UnmuteAllIfSoundActive() {
  if (IsSoundActive()) SetSoundOnAllChanels();
}

void SoundManager::OnShowIs() { SetSoundOffAllChanels(); }

void SoundManager::OnShowRv() { SetSoundOffAllChanels(); }

void SoundManager::OnBannerClick() { SetSoundOffAllChanels(); }

void SoundManager::OnCloseIS() { UnmuteAllIfSoundActive(); }

void SoundManager::OnCloseRV() { UnmuteAllIfSoundActive(); }

void SoundManager::OnBannerLeft() { UnmuteAllIfSoundActive(); }

}  // namespace game
