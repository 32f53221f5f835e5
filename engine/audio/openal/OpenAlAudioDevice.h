#pragma once

#include "engine/audio/AudioDevice.h"

#include <memory>
#include <string>

namespace engine {

class Logger;

struct OpenAlOptions {
  // An OpenAL device name; empty opens the default one. OpenAL Soft picks its
  // backend from ALSOFT_DRIVERS ("null" plays into nothing, "wave" writes the
  // [wave] file named in the config file that ALSOFT_CONF points to).
  std::string deviceName;
  // AL sources kept for one-shots, on top of one per attached AudioSource. A
  // one-shot that finds none free is dropped (with one warning).
  int maxOneShotVoices = 64;
};

// Sound through OpenAL Soft with EFX. Each attached AudioSource gets an AL
// source for its clip and borrows pooled ones for its one-shots; every source
// plays as 2D sound (relative to the listener, at its position). Filters on
// the source's node map onto EFX: low-pass and high-pass (together a band
// pass) on the direct path and on the sends; distortion, echo, chorus and
// reverb (the EFX presets, or the filter's own settings under User) on
// auxiliary effect slots; a mixer group's pitch shift on a pitch-shifter slot
// that carries the dry sound. Clips are uploaded once and freed when the last
// holder lets go.
//
// The playback position is read from OpenAL while a clip plays. If the device
// is unplugged, or a voice cannot be had, the affected sources go on as the
// silent device would, so their state keeps moving.
//
// OpenAL's current context is process-wide; this device makes its own context
// current whenever it talks to OpenAL, so two devices in one process do not
// step on each other.
class OpenAlAudioDevice final : public AudioDevice {
 public:
  // nullptr (with a warning) when no device opens or it lacks EFX.
  static std::unique_ptr<OpenAlAudioDevice> Open(Logger& log, const OpenAlOptions& options = {});
  ~OpenAlAudioDevice() override;

  void Update(float unscaledDeltaTime) override;
  float GetPlaybackTime(const AudioSource& source) const override;
  std::string_view GetName() const override { return "OpenAL Soft"; }

  // The name OpenAL gives the opened device.
  const std::string& GetDeviceName() const;
  // Auxiliary sends per voice the context granted (effects beyond it are skipped).
  int GetEffectSendCount() const;
  // AL sources currently playing or paused, clips and one-shots together.
  int GetActiveVoiceCount() const;

  struct Impl;

 protected:
  void OnAttached(AudioSource& source) override;
  void OnDetaching(AudioSource& source) override;
  void OnListenerVolumeChanged() override;

 private:
  explicit OpenAlAudioDevice(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl;
};

// The device a windowed game wants: OpenAL when a device opens, otherwise
// (after Open's warning) the silent device.
std::unique_ptr<AudioDevice> CreateOpenAlAudioDevice(Logger& log, const OpenAlOptions& options = {});

}  // namespace engine
