#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Node.h"
#include "game/audio/SoundManagerBase.h"
#include "support/WorldFixture.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace soundtest {

// A quiet mono clip of `seconds` at 1000 samples per second, so lengths are exact.
inline std::shared_ptr<engine::AudioClip> Clip(std::string name, float seconds) {
  const auto frames = static_cast<std::size_t>(std::lround(seconds * 1000.0f));
  std::vector<std::int16_t> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) samples[i] = static_cast<std::int16_t>((i % 20) * 100);
  return engine::AudioClip::FromSamples(std::move(name), 1000, 1, std::move(samples));
}

inline std::string ClipName(const engine::AudioSource* source) {
  return source != nullptr && source->GetClip() ? source->GetClip()->GetName() : "";
}

// A World holding one sound manager of type T, started (channels made) by the first frame.
template <class T>
class SoundFixture : public testsupport::WorldFixture {
 protected:
  T& Make(int channels, int shortEffectChannels, bool useMixer = false) {
    T& manager = world->CreateNode("SoundManager").template AddComponent<T>();
    manager.numberOfChannels = channels;
    manager.numberOfShortEffectChannels = shortEffectChannels;
    manager.isUseMixer = useMixer;
    return manager;
  }
  engine::AudioSource& Channel(const DUroreduvi::Sound::SoundManagerBase& manager, int number) {
    engine::AudioSource* source = manager.GetAudioSource(number);
    EXPECT_NE(source, nullptr) << "channel " << number;
    return *source;
  }
};

}  // namespace soundtest
