/*
 * Passes filter changes on to the AudioSource of the same node and gathers the filters that apply
 * to it. A setter that changes a value, or a filter being enabled or disabled, bumps the source's
 * settings revision through Changed. CollectAudioFilters then builds the current set afresh from
 * the node's components, as plain pointers that own nothing.
 */
#include "engine/audio/AudioFilters.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

namespace engine {

void AudioFilter::Changed() {
  if (AudioSource* source = GetComponent<AudioSource>()) source->MarkSettingsChanged();
}

void AudioFilter::Store(float& setting, float value, float minimum, float maximum) {
  if (std::isnan(value)) return;
  const float clamped = std::clamp(value, minimum, maximum);
  if (setting == clamped) return;
  setting = clamped;
  Changed();
}

void AudioReverbFilter::SetReverbPreset(AudioReverbPreset preset) {
  if (preset < AudioReverbPreset::Off || preset > AudioReverbPreset::User || reverbPreset == preset) return;
  reverbPreset = preset;
  Changed();
}

namespace {
template <class T>
void TakeFirst(const T*& slot, const Component& component) {
  // The cast gives nullptr for another kind, so the slot stays open until its own kind turns up;
  // after that, component order decides and later ones are ignored.
  if (slot == nullptr) slot = dynamic_cast<const T*>(&component);
}
}  // namespace

AudioFilterSet CollectAudioFilters(const Node& node) {
  AudioFilterSet set;
  for (size_t i = 0; i < node.GetComponentCount(); ++i) {
    const Component* component = node.GetComponentAt(i);
    if (component == nullptr || !component->IsActiveAndEnabled()) continue;
    if (dynamic_cast<const AudioFilter*>(component) == nullptr) continue;
    TakeFirst(set.lowPass, *component);
    TakeFirst(set.highPass, *component);
    TakeFirst(set.distortion, *component);
    TakeFirst(set.echo, *component);
    TakeFirst(set.chorus, *component);
    TakeFirst(set.reverb, *component);
  }
  return set;
}

}  // namespace engine
