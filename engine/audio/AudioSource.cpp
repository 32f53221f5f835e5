/*
 * Turns game calls into settings and transport state for the attached device to read, instead of
 * sending it playback commands. Settings and position changes move separate revision counters,
 * while pausing and starting a one-shot move neither. Enabling attaches the source before it
 * plays, and disabling stops it before it detaches.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

// The device holds a plain pointer to this source, so the link has to go while the members still
// exist.
AudioSource::~AudioSource() { DetachFromDevice(); }

void AudioSource::SetClip(std::shared_ptr<AudioClip> value) {
  if (value == clip) return;
  clip = std::move(value);
  clipPlaying = false;
  time = 0.0f;
  // One-shots that were paused stay held under the new clip; without them the pause has nothing
  // left to hold.
  if (oneShots.empty()) paused = false;
  ++transportRevision;
}

void AudioSource::SetLoop(bool value) {
  if (loop == value) return;
  loop = value;
  ++settingsRevision;
}

void AudioSource::SetVolume(float value) {
  if (std::isnan(value)) {
    GetWorld().GetLog().Warning("AudioSource on '{}': volume is not a number; kept {}", GetNode().GetName(), volume);
    return;
  }
  value = std::clamp(value, 0.0f, 1.0f);
  if (volume == value) return;
  volume = value;
  ++settingsRevision;
}

void AudioSource::SetPitch(float value) {
  if (std::isnan(value)) {
    GetWorld().GetLog().Warning("AudioSource on '{}': pitch is not a number; kept {}", GetNode().GetName(), pitch);
    return;
  }
  value = std::clamp(value, 0.0f, kMaxPitch);
  if (pitch == value) return;
  pitch = value;
  ++settingsRevision;
}

void AudioSource::SetMute(bool value) {
  if (mute == value) return;
  mute = value;
  ++settingsRevision;
}

void AudioSource::SetOutputMixer(std::shared_ptr<AudioMixer> mixer) {
  if (outputMixer == mixer) return;
  outputMixer = std::move(mixer);
  ++settingsRevision;
}

float AudioSource::GetTime() const { return device != nullptr ? device->GetPlaybackTime(*this) : time; }

void AudioSource::SetTime(float seconds) {
  if (!clip) return;
  if (std::isnan(seconds)) {
    GetWorld().GetLog().Warning("AudioSource on '{}': seek position is not a number; ignored", GetNode().GetName());
    return;
  }
  const float length = clip->GetLength();
  // Only a seek past the end warns; a negative position goes to 0 silently.
  if (seconds > length) {
    GetWorld().GetLog().Warning("AudioSource on '{}': seek to {} s is past the end of '{}' ({} s); clamped",
                                GetNode().GetName(), seconds, clip->GetName(), length);
  }
  time = std::clamp(seconds, 0.0f, length);
  ++transportRevision;
}

bool AudioSource::CheckCanPlay(const char* what) {
  if (IsActiveAndEnabled()) return true;
  GetWorld().GetLog().Warning("AudioSource on '{}' is disabled; {} ignored", GetNode().GetName(), what);
  return false;
}

void AudioSource::Play() {
  if (!CheckCanPlay("Play")) return;
  if (!clip) {
    GetWorld().GetLog().Warning("AudioSource on '{}': Play without a clip", GetNode().GetName());
    return;
  }
  // Only a held clip counts as resuming. If the pause held just one-shots, Play releases them and
  // starts the clip as well.
  const bool resuming = paused && clipPlaying;
  paused = false;
  if (resuming) return;  // the device carries on from the held position
  // A clip that is not playing keeps an earlier seek: with a 10 s clip, SetTime(3) and Play start
  // at 3 s, and a second Play starts at 0.
  if (clipPlaying) time = 0.0f;
  clipPlaying = true;
  ++transportRevision;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShotClip, float volumeScale) {
  if (!CheckCanPlay("PlayOneShot")) return;
  if (!oneShotClip) {
    GetWorld().GetLog().Warning("AudioSource on '{}': PlayOneShot without a clip", GetNode().GetName());
    return;
  }
  if (std::isnan(volumeScale)) {
    GetWorld().GetLog().Warning("AudioSource on '{}': one-shot volume is not a number; ignored", GetNode().GetName());
    return;
  }
  // New shots join at the back, so the front one is the oldest: a 17th pushes out the first.
  if (oneShots.size() >= kMaxOneShots) oneShots.erase(oneShots.begin());
  oneShots.push_back(AudioOneShot{nextOneShotId++, std::move(oneShotClip), std::clamp(volumeScale, 0.0f, 1.0f), 0.0f});
}

void AudioSource::Stop() {
  // A stopped source that was seeked still has a position to rewind, so it does not count as idle.
  if (!clipPlaying && oneShots.empty() && time == 0.0f && !paused) return;
  clipPlaying = false;
  paused = false;
  time = 0.0f;
  oneShots.clear();
  ++transportRevision;
}

void AudioSource::Pause() {
  // With nothing to hold, the flag stays clear, so a later PlayOneShot is not held back.
  if (clipPlaying || !oneShots.empty()) paused = true;
}

void AudioSource::UnPause() { paused = false; }

bool AudioSource::IsPlaying() const { return !paused && (clipPlaying || !oneShots.empty()); }

void AudioSource::OnEnable() {
  AttachToWorldDevice();
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  // Stopping first means the device's OnDetaching finds no clip or one-shot still running.
  Stop();
  DetachFromDevice();
}

void AudioSource::Update() {
  // This also covers a source that was enabled while the World had no device.
  if (device == nullptr) AttachToWorldDevice();
}

void AudioSource::AttachToWorldDevice() {
  if (AudioDevice* worldDevice = GetWorld().GetAudio()) worldDevice->Attach(*this);
}

void AudioSource::DetachFromDevice() {
  if (device != nullptr) device->Detach(*this);
}

}  // namespace engine
