#pragma once

#include "engine/audio/AudioFilters.h"
#include "engine/core/SceneSingleton.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {
class AudioClip;
class AudioMixer;
class AudioSource;
class WebRequestService;
}  // namespace engine

namespace DUroreduvi::Sound {

enum class FilterEnum { LOWPASS = 0, HIGHPASS = 1, DISTORTION = 2, ECHO = 3, CHORUS = 4, REVERB = 5 };

// "LOWPASS", "ECHO", ... as the debug buttons and logs name the kinds.
std::string_view FilterName(FilterEnum kind);

struct EchoParam {
  float delay = 0.0f;
  float decayRatio = 0.0f;
  float dryMix = 0.0f;
  float wetMix = 0.0f;
};

struct ChorusParam {
  float dryMix = 0.0f;
  float wetMix1 = 0.0f;
  float wetMix2 = 0.0f;
  float wetMix3 = 0.0f;
  float delay = 0.0f;
  float rate = 0.0f;
  float depth = 0.0f;
};

struct ReverbParam {
  float hfReference = 0.0f;
  float density = 0.0f;
  float diffusion = 0.0f;
  float reverbDelay = 0.0f;
  float reverbLevel = 0.0f;
  float reflectionsDelay = 0.0f;
  float reflectionsLevel = 0.0f;
  float decayHFRatio = 0.0f;
  float decayTime = 0.0f;
  float roomHF = 0.0f;
  float room = 0.0f;
  float dryLevel = 0.0f;
  engine::AudioReverbPreset reverbPreset = engine::AudioReverbPreset::Off;
  float roomLF = 0.0f;
  float lfReference = 0.0f;
};

// A cut-off in hertz or a distortion level (float), or a parameter record.
using FilterValue = std::variant<float, EchoParam, ChorusParam, ReverbParam>;

// A small channel-based player: numbered channels (audio sources on child
// nodes), clips registered by name, and play / stop / pause / seek / speed /
// mute / filter operations per channel. One per World, as a scene singleton;
// the game's catalogue derives from it.
//
// Channels exist from Start on; until then every request finds no channel.
class SoundManagerBase : public engine::SceneSingleton<SoundManagerBase> {
 public:
  SoundManagerBase();
  ~SoundManagerBase() override;

  // --- Scene settings (read at Start) ---
  int numberOfChannels = 2;
  // The highest-numbered channels that PlayShortEffect takes turns on.
  int numberOfShortEffectChannels = 0;
  // Route every channel through audioMixer, whose "Master.Pitch" then follows speed changes.
  bool isUseMixer = false;
  // Buttons on screen that set and remove each filter kind on channel 0.
  bool enableDebugButton = false;
  std::shared_ptr<engine::AudioMixer> audioMixer;

  // --- State ---
  // Channel sources by number; they live on this node's children.
  std::map<int, engine::AudioSource*> soundChannels;
  std::unordered_map<std::string, std::shared_ptr<engine::AudioClip>> soundClips;
  int lastShortEffectChannelPlayed = 0;

  // --- Set-up and clips ---
  // Makes the channels and an empty clip table (Start calls it).
  void InitSound();
  // Registers (or replaces) a clip under the name.
  void LoadSound(const std::string& clipName, std::shared_ptr<engine::AudioClip> clip);
  // Reads a local file and registers it once it has arrived (a frame or more later).
  void LoadSound_Local(const std::string& clipName, const std::string& path);
  // A clip shipped under the content folder; `url` is relative to it. The
  // callback gets the clip, or nullptr when it could not be read.
  void LoadSoundStreamingAsset(const std::string& url,
                               const std::function<void(std::shared_ptr<engine::AudioClip>)>& callback);
  // Kept for callers; loads nothing.
  void LoadSoundFromURL(const std::string& clipName, const std::string& url);
  void UnloadSound(const std::string& clipName);
  void UnloadAllSound(int soundID);
  // Stops the channel and drops its clip, from the channel and from the clip table.
  void RemoveCachedSound(int channel);
  // Stops the channel and takes its clip off it; the clip stays registered.
  void UnloadAudioClip(int channel);
  // Stops channel 0 and drops the clip of an audio source on this node itself.
  void RemoveCachedSound();

  // --- Playing ---
  virtual void SetSoundTime(int channelID, float timePos);
  virtual void SetSoundSpeed(int channelID, float speed);
  virtual void SetSoundOnAllChanels();
  virtual void SetSoundOffAllChanels();
  virtual void SetSoundOn(int chanel);
  virtual void SetSoundOff(int chanel);
  virtual void ResetSoundSpeed(int chanelID);
  virtual void PlaySoundAt(const std::string& clipName, int chanelID, float timePos, bool isLoop);
  virtual void PlaySound(const std::string& clipName, int chanelID, bool isLoop = false, float vol = 1.0f,
                         bool playOneShot = false);
  virtual void PlayShortEffect(const std::string& clipName);
  virtual void StopSound(int chanelID);
  virtual void StopAllSound();
  virtual void PauseSound(int chanelID);
  virtual void ResumeSound(int chanelID);
  virtual void ResumeSoundAt(int chanelID, float timePos);

  // --- Queries ---
  bool IsPlaying(int chanelID) const;
  float GetAudioLength(int channelID) const;
  float GetAudioLength(const std::string& clipName) const;
  engine::AudioSource* GetAudioSource(int chanelID) const;

  // --- Effects ---
  // Slides the channel's pitch to 0.5 over `duration` game seconds, then puts it back.
  void DistordSound(int channelID, float duration);
  // Adds the kind's filter to the channel if it has none, then sets it from
  // `value` (a float for low-pass, high-pass and distortion; the matching
  // record for echo, chorus and reverb).
  void ApplyFilter(int channelId, FilterEnum kind, const FilterValue& value);
  void ApplyLowpass(int channelId, float cutoffFrequency);
  void ApplyHighpass(int channelId, float cutoffFrequency);
  // Level clamped to 0 … 1.
  void ApplyDistortion(int channelId, float level);
  void ApplyEcho(int channelId, const EchoParam& param);
  void ApplyChorus(int channelId, const ChorusParam& param);
  // Takes the record's own settings (the User preset).
  void ApplyReverb(int channelId, ReverbParam param);
  void ApplyReverb(int channelId, engine::AudioReverbPreset preset);
  void RemoveFilter(int channelId, FilterEnum kind);
  void RemoveAllFilters(int channelId);

  // The debug buttons' labels in screen order ("Set LOWPASS", "Remove LOWPASS", ...).
  static std::vector<std::string> DebugButtonLabels();
  // What a debug button does; false for a label that is none of them.
  bool PressDebugButton(std::string_view label);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  // The live filter of that kind on the channel's node, or nullptr.
  engine::AudioFilter* FindFilter(engine::AudioSource& source, FilterEnum kind) const;
  engine::AudioFilter& FindOrAddFilter(engine::AudioSource& source, FilterEnum kind);
  void BuildDebugButtons();

  std::unique_ptr<engine::WebRequestService> requests;
  // Local loads complete through the World's dispatcher, possibly after this
  // manager is gone: they hold this token weakly and check it first. Shared
  // because weak_ptr needs a shared owner; nothing else holds it.
  std::shared_ptr<SoundManagerBase*> lifeToken;
};

}  // namespace DUroreduvi::Sound
