#pragma once

#include "game/audio/SoundManagerBase.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class AudioClip;
class World;
}  // namespace engine

namespace game {

// The game's sound catalogue: fifteen clips under fixed ids, fixed channels
// for music, interface, effects and the running loop, one operation per game
// sound, and up to three looping volleys instead of one shot per gun while
// the crowd is large.
//
// Channels: 0 music, 1 interface, 2 effects, 3 running, 4-7 volleys; gun
// shots and explosions take turns on the short-effect pool above them
// (channels 8-11 with the default counts).
class SoundManager : public DUroreduvi::Sound::SoundManagerBase {
 public:
  static constexpr int BG_CHANNEL = 0;
  static constexpr int UI_CHANNEL = 1;
  static constexpr int EFFECT_CHANNEL = 2;
  static constexpr int RUNNING_CHANNEL = 3;
  static constexpr std::array<int, 4> LONGSHOOT_CHANNELS = {4, 5, 6, 7};

  static constexpr const char* BG_SOUND_CLIP = "BG_SOUND";
  static constexpr const char* BUTTON_CLICK_CLIP = "BTN_CLICK";
  static constexpr const char* RUNNING_CLIP = "RUNNING_CLIP";
  static constexpr const char* BODYHIT_1 = "BODYHIT_1";
  static constexpr const char* BODYHIT_2 = "BODYHIT_2";
  static constexpr const char* BODYHIT_3 = "BODYHIT_3";
  static constexpr const char* APPCLAUSE = "APPCLAUSE";
  static constexpr const char* SOUND_RIFLE = "SOUND_RIFLE";
  static constexpr const char* SOUND_PISTOL = "SOUND_PISTOL";
  static constexpr const char* SOUND_CROSSBOW = "SOUND_CROSSBOW";
  static constexpr const char* SOUND_BOOM = "SOUND_BOOM";
  static constexpr const char* SOUND_CROWDUP = "SOUND_CROWDUP";
  static constexpr const char* SOUND_CROWDDOWN = "SOUND_CROWDDOWN";
  static constexpr std::array<const char*, 2> LONG_SHOOT_SOUND = {"LONG_SHOOT_SOUND", "LONG_SHOOT_SOUND2"};

  // Volume of the music and of each volley loop.
  static constexpr float kBackgroundVolume = 0.1f;
  static constexpr float kLongShootVolume = 0.7f;
  // Crowd size per volley loop, and the most loops.
  static constexpr int kCrowdPerLongShoot = 15;
  static constexpr int kMaxLongShoot = 3;
  // Between starting one volley loop and the next.
  static constexpr float kLongShootRampStep = 0.1f;

  // The catalogue seen through the World's sound manager; null when there is
  // none or it is a plain SoundManagerBase.
  static SoundManager* Instance(engine::World& world);

  // Every clip id, in catalogue order.
  static std::array<std::string, 15> ClipIds();
  // Where the shipped file of a clip id lives under the content folder.
  static std::string ShippedClipPath(const std::string& clipId);

  SoundManager();

  // --- Scene settings: the clips. Start fills the empty ones from the
  //     shipped files (sounds/<id>.wav) when loadShippedClips is set. ---
  std::shared_ptr<engine::AudioClip> backgroundClip;
  std::shared_ptr<engine::AudioClip> buttonClickClip;
  std::shared_ptr<engine::AudioClip> runningClip;
  std::shared_ptr<engine::AudioClip> bodyHit_1;
  std::shared_ptr<engine::AudioClip> bodyHit_2;
  std::shared_ptr<engine::AudioClip> bodyHit_3;
  std::shared_ptr<engine::AudioClip> applause;
  std::shared_ptr<engine::AudioClip> soundRifle;
  std::shared_ptr<engine::AudioClip> soundPistol;
  std::shared_ptr<engine::AudioClip> soundCrossbow;
  std::shared_ptr<engine::AudioClip> soundBoom;
  std::shared_ptr<engine::AudioClip> crowdUp;
  std::shared_ptr<engine::AudioClip> crowdDown;
  std::array<std::shared_ptr<engine::AudioClip>, 2> longShootSound;
  bool loadShippedClips = true;

  // Guns play their own shot sounds while set (the crowd is small).
  bool enableIndependenceShootingSFX = true;
  // Volley loops running.
  int currentLongShootNumber = 0;

  // --- One operation per game sound ---
  void PlayBGSound();
  void StopBGSound();
  void PlayRunningSound();
  void StopRunningSound();
  void PlaySoundCrowdUp();
  void PlaySoundCrowdDown();
  void PlayAppClauseSound();
  void PlayBtnClickSFX();
  void PlaySoundRifle();
  void PlaySoundPistol();
  void PlaySoundCrossbow();
  void PlaySoundBoom();
  // A gun's own shot by its catalogue name ("PlaySoundPistol", "PlaySoundRifle",
  // "PlaySoundCrossbow"), heard only while enableIndependenceShootingSFX is on.
  void PlayGunShot(std::string_view catalogueName);
  // Brings the running volley loops to `number` (0 … 3): more start one by
  // one, kLongShootRampStep apart; fewer stop at once. Called every frame of
  // play with the crowd's count, and with 0 when the level ends.
  void PlayLongShootSound(int number);
  // Per-gun shots and the volley count for a crowd of `crowdSize`: shots on
  // and no volleys below 15, then one volley per 15 soldiers, at most 3.
  void FollowCrowdSize(int crowdSize);
  static int LongShootNumberFor(int crowdSize);

  void MuteBGSound(bool mute);
  // Interface, effects, running, volleys and the short-effect pool: every
  // channel but the music.
  void MuteEffectSound(bool mute);
  // Music and effects muted when the player's sound setting is off, heard when on.
  void ApplySoundSetting(bool isSoundActive);

  // --- Full-screen ads: the ad helper's hooks call these ---
  void OnShowIs();
  void OnShowRv();
  void OnBannerClick();
  void OnCloseIS();
  void OnCloseRV();
  void OnBannerLeft();

 protected:
  void Start() override;
  void OnDisable() override;

 private:
  engine::Routine RampLongShoot(int number);
  // The player's IsSoundActive, true when no record is loaded (a new player's value).
  bool IsSoundActive();
  void UnmuteAllIfSoundActive();

  engine::RoutineHandle ramp;
  int rampTarget = -1;
};

}  // namespace game
