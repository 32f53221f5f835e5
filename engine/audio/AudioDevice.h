#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class AudioSource;

// The World's sound slot. The silent device (headless, tests, no sound card)
// and the OpenAL device implement it; the World advances it once a frame with
// the frame's unscaled time, just before drawing, because sound plays in real
// time whatever the game's time scale.
//
// Every playback setting and the transport state live in the AudioSource
// component, so game code and tests read them the same way whatever device
// plays them. A device attaches the sources that are enabled on active nodes,
// gives them voices, applies their state each Update (sources bump revision
// counters when something changes) and writes back what it heard: the
// playback position, a clip that reached its end, a one-shot that finished.
class AudioDevice {
 public:
  AudioDevice() = default;
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;
  // Hands every attached source over to the World's current device (or to
  // none), so replacing the device keeps sounds playing from where they were.
  virtual ~AudioDevice();

  // Advances playback by real seconds and applies what the sources changed.
  virtual void Update(float unscaledDeltaTime) = 0;
  // Seconds into the source's clip as the device plays it; by default (and
  // whenever the device knows no better) the position tracked in the source.
  virtual float GetPlaybackTime(const AudioSource& source) const;
  // "silent", "OpenAL Soft", ... for logs and tests.
  virtual std::string_view GetName() const = 0;

  // Overall volume of everything this device plays (0 … 1), the listener's volume.
  void SetListenerVolume(float volume);
  float GetListenerVolume() const { return listenerVolume; }

  // Sources attach themselves while enabled on an active node; game code
  // does not call these.
  void Attach(AudioSource& source);
  void Detach(AudioSource& source);
  const std::vector<AudioSource*>& GetSources() const { return sources; }

 protected:
  // The device makes and drops the source's voices here.
  virtual void OnAttached(AudioSource& /*source*/) {}
  virtual void OnDetaching(AudioSource& /*source*/) {}
  virtual void OnListenerVolumeChanged() {}

  // What devices write back into a source; game code cannot.
  // Plays `seconds` of the source without a sound card: the clip's time moves
  // by seconds × pitch, loops wrap, a clip without loop stops at its end,
  // one-shots move on and expire. Paused sources do not move.
  static void AdvanceTracked(AudioSource& source, float seconds);
  // The position the device hears, without counting as a seek.
  static void SyncTime(AudioSource& source, float seconds);
  // The clip (not looping) reached its end: stopped and rewound.
  static void FinishClip(AudioSource& source);
  // A one-shot ended or could not be given a voice.
  static void FinishOneShot(AudioSource& source, std::uint32_t id);

 private:
  std::vector<AudioSource*> sources;
  float listenerVolume = 1.0f;
};

// The device every World starts with: plays nothing, tracks everything.
std::unique_ptr<AudioDevice> CreateSilentAudioDevice();

}  // namespace engine
