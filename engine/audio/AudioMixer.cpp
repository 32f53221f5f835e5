/*
 * Maps parameter names onto the group's volume and pitch or onto free-standing values. Exposing a
 * name fixes its range and default; SetFloat and ClearFloat then both go through Write, which
 * clamps and stores. Volume and pitch live in the mixer itself, so several names exposed for one
 * control read and change the same value.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace engine {

AudioMixer::AudioMixer(std::string name) : name(std::move(name)) {}

std::shared_ptr<AudioMixer> AudioMixer::CreateMaster() {
  auto mixer = std::make_shared<AudioMixer>("Master");
  mixer->ExposeParameter("Master.Volume", AudioMixerControl::Volume);
  mixer->ExposeParameter("Master.Pitch", AudioMixerControl::Pitch);
  return mixer;
}

bool AudioMixer::ExposeParameter(std::string parameterName, AudioMixerControl control) {
  if (parameterName.empty() || parameters.count(parameterName) != 0) return false;
  Parameter parameter;
  parameter.control = control;
  switch (control) {
    case AudioMixerControl::Volume:
      parameter.defaultValue = 0.0f;
      parameter.minimum = kMinVolumeDecibels;
      parameter.maximum = kMaxVolumeDecibels;
      break;
    case AudioMixerControl::Pitch:
      parameter.defaultValue = 1.0f;
      parameter.minimum = kMinPitch;
      parameter.maximum = kMaxPitch;
      break;
    case AudioMixerControl::Custom:
      // A custom value without a range of its own: any number, 0 by default.
      parameter.minimum = std::numeric_limits<float>::lowest();
      parameter.maximum = std::numeric_limits<float>::max();
      break;
  }
  parameters.emplace(std::move(parameterName), parameter);
  return true;
}

bool AudioMixer::ExposeParameter(std::string parameterName, float defaultValue, float minimum, float maximum) {
  if (parameterName.empty() || parameters.count(parameterName) != 0) return false;
  // The negated comparison also refuses a NaN bound, while infinite bounds pass. The default has
  // to be finite before it is clamped into the range.
  if (!(minimum <= maximum) || !std::isfinite(defaultValue)) return false;
  Parameter parameter;
  parameter.minimum = minimum;
  parameter.maximum = maximum;
  parameter.defaultValue = std::clamp(defaultValue, minimum, maximum);
  parameter.value = parameter.defaultValue;
  parameters.emplace(std::move(parameterName), parameter);
  return true;
}

void AudioMixer::Write(Parameter& parameter, float value) {
  const float clamped = std::clamp(value, parameter.minimum, parameter.maximum);
  switch (parameter.control) {
    case AudioMixerControl::Volume:
      // Compared after clamping, so only a real change moves the revision: setting the volume to
      // 30 and then to 25 stores 20 both times and counts once.
      if (volumeDecibels != clamped) ++revision;
      volumeDecibels = clamped;
      break;
    case AudioMixerControl::Pitch:
      if (pitch != clamped) ++revision;
      pitch = clamped;
      break;
    case AudioMixerControl::Custom:
      // Custom values do not shape the sound, so the revision stays as it is.
      parameter.value = clamped;
      break;
  }
}

bool AudioMixer::SetFloat(std::string_view parameterName, float value) {
  auto it = parameters.find(parameterName);
  // NaN has to stop here, since clamping would not turn it into a number within the range.
  if (it == parameters.end() || std::isnan(value)) return false;
  Write(it->second, value);
  return true;
}

bool AudioMixer::GetFloat(std::string_view parameterName, float& value) const {
  auto it = parameters.find(parameterName);
  if (it == parameters.end()) return false;
  switch (it->second.control) {
    case AudioMixerControl::Volume:
      value = volumeDecibels;
      break;
    case AudioMixerControl::Pitch:
      value = pitch;
      break;
    case AudioMixerControl::Custom:
      value = it->second.value;
      break;
  }
  return true;
}

bool AudioMixer::ClearFloat(std::string_view parameterName) {
  auto it = parameters.find(parameterName);
  if (it == parameters.end()) return false;
  Write(it->second, it->second.defaultValue);
  return true;
}

bool AudioMixer::HasParameter(std::string_view parameterName) const {
  return parameters.find(parameterName) != parameters.end();
}

float AudioMixer::GetGain() const {
  // The floor is true silence, where the formula would still give 0.0001 at -80 dB. Above it,
  // every 20 dB is a factor of ten: -20 dB gives 0.1, 0 dB gives 1 and 20 dB gives 10.
  if (volumeDecibels <= kMinVolumeDecibels) return 0.0f;
  return std::pow(10.0f, volumeDecibels / 20.0f);
}

}  // namespace engine
