/*
 * Keeps the two-way link between a device and its sources: the device lists the source, and the
 * source holds its device and its slot in that list. Attach and Detach maintain both ends and call
 * the hooks while the link exists. The static helpers write progress straight into a source's
 * transport state, without touching its revision counters.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioDevice::~AudioDevice() {
  // Derived devices have dropped their voices by now. World::SetAudio stores
  // the new device before it frees this one, so the World already names the
  // sources' next home.
  std::vector<AudioSource*> orphans;
  orphans.swap(sources);
  // Every link is cut before the first Attach, because Attach would otherwise call Detach on this
  // device, whose list is already empty.
  for (AudioSource* source : orphans) source->device = nullptr;
  for (AudioSource* source : orphans) {
    AudioDevice* next = source->GetWorld().GetAudio();
    if (next != nullptr && next != this && source->IsActiveAndEnabled()) next->Attach(*source);
  }
}

float AudioDevice::GetPlaybackTime(const AudioSource& source) const { return source.GetTrackedTime(); }

void AudioDevice::SetListenerVolume(float volume) {
  if (std::isnan(volume)) return;
  listenerVolume = std::clamp(volume, 0.0f, 1.0f);
  OnListenerVolumeChanged();
}

void AudioDevice::Attach(AudioSource& source) {
  if (source.device == this) return;
  if (source.device != nullptr) source.device->Detach(source);
  source.device = this;
  source.deviceIndex = sources.size();
  sources.push_back(&source);
  OnAttached(source);
}

void AudioDevice::Detach(AudioSource& source) {
  if (source.device != this) return;
  OnDetaching(source);
  const size_t index = source.deviceIndex;
  // The last source fills the freed slot, so removal is quick but the order changes: detaching A
  // from A, B, C leaves C, B, with C at index 0.
  sources[index] = sources.back();
  sources[index]->deviceIndex = index;
  sources.pop_back();
  source.device = nullptr;
}

void AudioDevice::AdvanceTracked(AudioSource& source, float seconds) {
  // The negated comparison refuses a NaN step along with zero and negative ones.
  if (source.paused || !(seconds > 0.0f)) return;
  const float step = seconds * source.pitch;
  if (source.clipPlaying) {
    const float length = source.clip ? source.clip->GetLength() : 0.0f;
    source.time += step;
    if (source.time >= length) {
      if (source.loop && length > 0.0f) {
        // The remainder keeps the overshoot: at 1.9 s of a 2 s clip, a step of 0.5 s lands at 0.4
        // s.
        source.time = std::fmod(source.time, length);
      } else {
        source.clipPlaying = false;
        source.time = 0.0f;
      }
    }
  }
  std::erase_if(source.oneShots, [step](AudioOneShot& shot) {
    shot.time += step;
    return shot.time >= shot.clip->GetLength();
  });
}

void AudioDevice::SyncTime(AudioSource& source, float seconds) {
  const float length = source.clip ? source.clip->GetLength() : 0.0f;
  source.time = std::clamp(seconds, 0.0f, length);
}

void AudioDevice::FinishClip(AudioSource& source) {
  source.clipPlaying = false;
  source.time = 0.0f;
  // The pause stays only while one-shots are held by it; left set on an idle source, it would also
  // hold back the next PlayOneShot.
  if (source.oneShots.empty()) source.paused = false;
}

void AudioDevice::FinishOneShot(AudioSource& source, std::uint32_t id) {
  std::erase_if(source.oneShots, [id](const AudioOneShot& shot) { return shot.id == id; });
  if (source.oneShots.empty() && !source.clipPlaying) source.paused = false;
}

}  // namespace engine
