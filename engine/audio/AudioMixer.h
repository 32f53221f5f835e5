#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// What an exposed mixer parameter drives.
enum class AudioMixerControl {
  // The group's volume in decibels: 0 leaves sources as they are, -80 or less is silence, up to +20.
  Volume,
  // The group's pitch shift as a ratio (1 = none). It changes pitch without
  // changing tempo, so a source played at speed s through a group shifted by
  // 1 / s keeps its pitch and only plays faster.
  Pitch,
  // A plain named value that game code reads back; no sound changes.
  Custom,
};

// A mixer group that sources send their output through, with named exposed
// parameters (SetFloat / GetFloat by name, as the game's sound code expects).
//
// Shared as std::shared_ptr: a group is an asset used by every source routed
// to it and by whoever tweaks its parameters, none of which owns the others.
class AudioMixer {
 public:
  explicit AudioMixer(std::string name = "Master");

  // A "Master" group exposing "Master.Volume" and "Master.Pitch".
  static std::shared_ptr<AudioMixer> CreateMaster();

  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  const std::string& GetName() const { return name; }

  // Makes a control reachable under `parameterName`. False (and nothing
  // changes) if the name is empty or already exposed.
  bool ExposeParameter(std::string parameterName, AudioMixerControl control);
  // A custom parameter with its own default and range.
  bool ExposeParameter(std::string parameterName, float defaultValue, float minimum, float maximum);

  // Sets an exposed parameter, clamped to its range. False for a name that is
  // not exposed or a value that is not a number.
  bool SetFloat(std::string_view parameterName, float value);
  // False, leaving `value` alone, for a name that is not exposed.
  bool GetFloat(std::string_view parameterName, float& value) const;
  // Back to the parameter's default. False for a name that is not exposed.
  bool ClearFloat(std::string_view parameterName);
  bool HasParameter(std::string_view parameterName) const;

  float GetVolumeDecibels() const { return volumeDecibels; }
  // Linear gain of the volume control (0 at -80 dB and below).
  float GetGain() const;
  float GetPitch() const { return pitch; }
  // Changes whenever a control that shapes the sound changes, so devices can
  // tell when to re-apply it.
  std::uint32_t GetRevision() const { return revision; }

  static constexpr float kMinVolumeDecibels = -80.0f;
  static constexpr float kMaxVolumeDecibels = 20.0f;
  static constexpr float kMinPitch = 0.01f;
  static constexpr float kMaxPitch = 10.0f;

 private:
  struct Parameter {
    AudioMixerControl control = AudioMixerControl::Custom;
    float value = 0.0f;  // custom parameters only
    float defaultValue = 0.0f;
    float minimum = 0.0f;
    float maximum = 0.0f;
  };
  void Write(Parameter& parameter, float value);

  std::string name;
  std::map<std::string, Parameter, std::less<>> parameters;
  float volumeDecibels = 0.0f;
  float pitch = 1.0f;
  std::uint32_t revision = 0;
};

}  // namespace engine
