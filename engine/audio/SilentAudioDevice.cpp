/*
 * Advances each source from GetSources() through AdvanceTracked, using unscaled time and making no
 * calls to an audio library.
 */
#include "engine/audio/SilentAudioDevice.h"

#include "engine/audio/AudioSource.h"

namespace engine {

void SilentAudioDevice::Update(float unscaledDeltaTime) {
  for (AudioSource* source : GetSources()) AdvanceTracked(*source, unscaledDeltaTime);
}

std::unique_ptr<AudioDevice> CreateSilentAudioDevice() { return std::make_unique<SilentAudioDevice>(); }

}  // namespace engine
