#pragma once

#include "engine/core/Component.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class AudioClip;
class AudioDevice;
class AudioMixer;

// A clip fired with PlayOneShot: it overlaps whatever the source plays and
// takes the source's volume, pitch, mute, mixer and filters.
struct AudioOneShot {
  std::uint32_t id = 0;
  std::shared_ptr<AudioClip> clip;
  float volumeScale = 1.0f;
  float time = 0.0f;  // seconds into the clip, as tracked
};

// Plays clips on its node. Its state is the truth: the World's audio device
// (silent or OpenAL) reads it, plays it and writes back what it heard, so
// reading a source tells the same story under any device. Sound runs in real
// time; the game's time scale does not touch it.
//
// A source plays only while enabled on an active node. Disabling it (or its
// node) stops it; enabling it again plays the clip if playOnAwake is set.
// Filters (AudioLowPassFilter, AudioEchoFilter, ...) on the same node shape
// what it plays.
class AudioSource : public Component {
 public:
  static constexpr float kMaxPitch = 3.0f;
  // One-shots sounding at once on one source; a new one past this cuts off the oldest.
  static constexpr std::size_t kMaxOneShots = 16;

  AudioSource() = default;
  ~AudioSource() override;

  // --- Settings (kept until changed; Stop keeps them all) ---
  const std::shared_ptr<AudioClip>& GetClip() const { return clip; }
  // Another clip stops the current one and rewinds; one-shots keep sounding.
  void SetClip(std::shared_ptr<AudioClip> value);
  bool GetLoop() const { return loop; }
  void SetLoop(bool value);
  // 0 … 1.
  float GetVolume() const { return volume; }
  void SetVolume(float value);
  // Playback rate, 0 … 3: 2 plays twice as fast and an octave higher; 0 holds still.
  float GetPitch() const { return pitch; }
  void SetPitch(float value);
  // A muted source keeps playing (and its time keeps moving), silently.
  bool GetMute() const { return mute; }
  void SetMute(bool value);
  // Plays the clip each time the source becomes enabled on an active node.
  bool GetPlayOnAwake() const { return playOnAwake; }
  void SetPlayOnAwake(bool value) { playOnAwake = value; }
  // The mixer group this source plays through (none: straight out).
  const std::shared_ptr<AudioMixer>& GetOutputMixer() const { return outputMixer; }
  void SetOutputMixer(std::shared_ptr<AudioMixer> mixer);

  // --- Position ---
  // Seconds into the clip, as the device plays it.
  float GetTime() const;
  // Seeks, playing or not. Clamped to 0 … the clip's length (with a warning
  // past the end); a clip without loop seeked to its very end finishes at
  // the next device update, a looping one starts over. Without a clip
  // nothing happens.
  void SetTime(float seconds);

  // --- Transport ---
  // Plays the clip from the current position (0 unless seeked). A source
  // already playing starts over from the beginning; a paused one carries on
  // where it was paused. Ignored with a warning without a clip or while disabled.
  void Play();
  // An overlapping play of `oneShotClip` at volume × volumeScale (0 … 1); it
  // neither interrupts nor replaces the source's clip. On a paused source it
  // waits, like everything else the source plays, until UnPause.
  void PlayOneShot(std::shared_ptr<AudioClip> oneShotClip, float volumeScale = 1.0f);
  // Stops the clip and every one-shot and rewinds to 0.
  void Stop();
  // Holds the clip and the one-shots where they are.
  void Pause();
  void UnPause();
  // The clip or a one-shot is sounding (a paused source is not playing).
  bool IsPlaying() const;
  bool IsPaused() const { return paused; }
  std::size_t GetOneShotCount() const { return oneShots.size(); }

  // --- What devices read ---
  // The clip was started and has neither been stopped nor reached its end;
  // it may be paused.
  bool IsClipPlaying() const { return clipPlaying; }
  // The position as last tracked or heard, without asking the device.
  float GetTrackedTime() const { return time; }
  const std::vector<AudioOneShot>& GetOneShots() const { return oneShots; }
  // Bumped by everything that moves the clip's position other than playing
  // it: play, restart, seek, stop, a new clip.
  std::uint32_t GetTransportRevision() const { return transportRevision; }
  // Bumped by volume, pitch, loop, mute, mixer and filter changes.
  std::uint32_t GetSettingsRevision() const { return settingsRevision; }
  // Filters on the node call this when they change, appear or go.
  void MarkSettingsChanged() { ++settingsRevision; }
  AudioDevice* GetDevice() const { return device; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  // Picks up the World's device again after it was replaced by none and then by one.
  void Update() override;

 private:
  friend class AudioDevice;

  void AttachToWorldDevice();
  void DetachFromDevice();
  bool CheckCanPlay(const char* what);

  std::shared_ptr<AudioClip> clip;
  std::shared_ptr<AudioMixer> outputMixer;
  bool loop = false;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool mute = false;
  bool playOnAwake = false;

  bool clipPlaying = false;
  bool paused = false;
  float time = 0.0f;
  std::vector<AudioOneShot> oneShots;
  std::uint32_t nextOneShotId = 1;
  std::uint32_t transportRevision = 0;
  std::uint32_t settingsRevision = 0;

  AudioDevice* device = nullptr;
  std::size_t deviceIndex = 0;
};

}  // namespace engine
