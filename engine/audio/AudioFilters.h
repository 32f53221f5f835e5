#pragma once

#include "engine/core/Component.h"

namespace engine {

class Node;

// Filters and effects shape the AudioSource on their own node while they are
// enabled on an active node; one of each kind per node counts (the first).
// Every setting is clamped to its range; a value that is not a number leaves
// the setting as it was. The silent device keeps them as state only.
class AudioFilter : public Component {
 protected:
  void OnEnable() override { Changed(); }
  void OnDisable() override { Changed(); }
  // Tells the node's source to apply its filters again.
  void Changed();
  // Clamps `value` into [minimum, maximum] and stores it; NaN is ignored.
  void Store(float& setting, float value, float minimum, float maximum);
};

// Cuts frequencies above the cut-off.
class AudioLowPassFilter final : public AudioFilter {
 public:
  float GetCutoffFrequency() const { return cutoffFrequency; }
  void SetCutoffFrequency(float hertz) { Store(cutoffFrequency, hertz, 10.0f, 22000.0f); }
  // Kept for game code; the OpenAL device has no resonant filter to give it to.
  float GetLowpassResonanceQ() const { return lowpassResonanceQ; }
  void SetLowpassResonanceQ(float q) { Store(lowpassResonanceQ, q, 1.0f, 10.0f); }

 private:
  float cutoffFrequency = 5000.0f;
  float lowpassResonanceQ = 1.0f;
};

// Cuts frequencies below the cut-off.
class AudioHighPassFilter final : public AudioFilter {
 public:
  float GetCutoffFrequency() const { return cutoffFrequency; }
  void SetCutoffFrequency(float hertz) { Store(cutoffFrequency, hertz, 10.0f, 22000.0f); }
  float GetHighpassResonanceQ() const { return highpassResonanceQ; }
  void SetHighpassResonanceQ(float q) { Store(highpassResonanceQ, q, 1.0f, 10.0f); }

 private:
  float cutoffFrequency = 5000.0f;
  float highpassResonanceQ = 1.0f;
};

class AudioDistortionFilter final : public AudioFilter {
 public:
  // 0 (clean) … 1.
  float GetDistortionLevel() const { return distortionLevel; }
  void SetDistortionLevel(float level) { Store(distortionLevel, level, 0.0f, 1.0f); }

 private:
  float distortionLevel = 0.5f;
};

class AudioEchoFilter final : public AudioFilter {
 public:
  // Milliseconds between repeats, 10 … 5000.
  float GetDelay() const { return delay; }
  void SetDelay(float milliseconds) { Store(delay, milliseconds, 10.0f, 5000.0f); }
  // How much each repeat keeps of the one before, 0 … 1.
  float GetDecayRatio() const { return decayRatio; }
  void SetDecayRatio(float ratio) { Store(decayRatio, ratio, 0.0f, 1.0f); }
  float GetDryMix() const { return dryMix; }
  void SetDryMix(float mix) { Store(dryMix, mix, 0.0f, 1.0f); }
  float GetWetMix() const { return wetMix; }
  void SetWetMix(float mix) { Store(wetMix, mix, 0.0f, 1.0f); }

 private:
  float delay = 500.0f;
  float decayRatio = 0.5f;
  float dryMix = 1.0f;
  float wetMix = 1.0f;
};

class AudioChorusFilter final : public AudioFilter {
 public:
  float GetDryMix() const { return dryMix; }
  void SetDryMix(float mix) { Store(dryMix, mix, 0.0f, 1.0f); }
  float GetWetMix1() const { return wetMix1; }
  void SetWetMix1(float mix) { Store(wetMix1, mix, 0.0f, 1.0f); }
  float GetWetMix2() const { return wetMix2; }
  void SetWetMix2(float mix) { Store(wetMix2, mix, 0.0f, 1.0f); }
  float GetWetMix3() const { return wetMix3; }
  void SetWetMix3(float mix) { Store(wetMix3, mix, 0.0f, 1.0f); }
  // Milliseconds, 0.1 … 100.
  float GetDelay() const { return delay; }
  void SetDelay(float milliseconds) { Store(delay, milliseconds, 0.1f, 100.0f); }
  // Modulation rate in hertz, 0 … 20.
  float GetRate() const { return rate; }
  void SetRate(float hertz) { Store(rate, hertz, 0.0f, 20.0f); }
  // Modulation depth, 0 … 1.
  float GetDepth() const { return depth; }
  void SetDepth(float value) { Store(depth, value, 0.0f, 1.0f); }

 private:
  float dryMix = 0.5f;
  float wetMix1 = 0.5f;
  float wetMix2 = 0.5f;
  float wetMix3 = 0.5f;
  float delay = 40.0f;
  float rate = 0.8f;
  float depth = 0.03f;
};

// Rooms a reverb can sound like. User takes the filter's own settings; Off
// turns the reverb off; the others are fixed rooms.
enum class AudioReverbPreset {
  Off,
  Generic,
  PaddedCell,
  Room,
  Bathroom,
  Livingroom,
  Stoneroom,
  Auditorium,
  Concerthall,
  Cave,
  Arena,
  Hangar,
  CarpetedHallway,
  Hallway,
  StoneCorridor,
  Alley,
  Forest,
  City,
  Mountains,
  Quarry,
  Plain,
  ParkingLot,
  SewerPipe,
  Underwater,
  Drugged,
  Dizzy,
  Psychotic,
  User,
};

// Levels are in millibels (-10000 = silent, 0 = unchanged), times in seconds,
// reference frequencies in hertz, diffusion and density in percent. The
// settings take effect under the User preset; another preset brings its own.
class AudioReverbFilter final : public AudioFilter {
 public:
  AudioReverbPreset GetReverbPreset() const { return reverbPreset; }
  void SetReverbPreset(AudioReverbPreset preset);

  float GetDryLevel() const { return dryLevel; }
  void SetDryLevel(float millibels) { Store(dryLevel, millibels, -10000.0f, 0.0f); }
  float GetRoom() const { return room; }
  void SetRoom(float millibels) { Store(room, millibels, -10000.0f, 0.0f); }
  float GetRoomHF() const { return roomHF; }
  void SetRoomHF(float millibels) { Store(roomHF, millibels, -10000.0f, 0.0f); }
  float GetRoomLF() const { return roomLF; }
  void SetRoomLF(float millibels) { Store(roomLF, millibels, -10000.0f, 0.0f); }
  float GetDecayTime() const { return decayTime; }
  void SetDecayTime(float seconds) { Store(decayTime, seconds, 0.1f, 20.0f); }
  float GetDecayHFRatio() const { return decayHFRatio; }
  void SetDecayHFRatio(float ratio) { Store(decayHFRatio, ratio, 0.1f, 2.0f); }
  float GetReflectionsLevel() const { return reflectionsLevel; }
  void SetReflectionsLevel(float millibels) { Store(reflectionsLevel, millibels, -10000.0f, 1000.0f); }
  float GetReflectionsDelay() const { return reflectionsDelay; }
  void SetReflectionsDelay(float seconds) { Store(reflectionsDelay, seconds, 0.0f, 0.3f); }
  float GetReverbLevel() const { return reverbLevel; }
  void SetReverbLevel(float millibels) { Store(reverbLevel, millibels, -10000.0f, 2000.0f); }
  float GetReverbDelay() const { return reverbDelay; }
  void SetReverbDelay(float seconds) { Store(reverbDelay, seconds, 0.0f, 0.1f); }
  float GetHfReference() const { return hfReference; }
  void SetHfReference(float hertz) { Store(hfReference, hertz, 1000.0f, 20000.0f); }
  float GetLfReference() const { return lfReference; }
  void SetLfReference(float hertz) { Store(lfReference, hertz, 20.0f, 1000.0f); }
  float GetDiffusion() const { return diffusion; }
  void SetDiffusion(float percent) { Store(diffusion, percent, 0.0f, 100.0f); }
  float GetDensity() const { return density; }
  void SetDensity(float percent) { Store(density, percent, 0.0f, 100.0f); }

 private:
  AudioReverbPreset reverbPreset = AudioReverbPreset::User;
  float dryLevel = 0.0f;
  float room = 0.0f;
  float roomHF = 0.0f;
  float roomLF = 0.0f;
  float decayTime = 1.0f;
  float decayHFRatio = 0.5f;
  float reflectionsLevel = -10000.0f;
  float reflectionsDelay = 0.0f;
  float reverbLevel = 0.0f;
  float reverbDelay = 0.04f;
  float hfReference = 5000.0f;
  float lfReference = 250.0f;
  float diffusion = 100.0f;
  float density = 100.0f;
};

// The filters that shape a node's sound right now: enabled ones on an active
// node, the first of each kind; nullptr where there is none.
struct AudioFilterSet {
  const AudioLowPassFilter* lowPass = nullptr;
  const AudioHighPassFilter* highPass = nullptr;
  const AudioDistortionFilter* distortion = nullptr;
  const AudioEchoFilter* echo = nullptr;
  const AudioChorusFilter* chorus = nullptr;
  const AudioReverbFilter* reverb = nullptr;
};
AudioFilterSet CollectAudioFilters(const Node& node);

}  // namespace engine
