/*
 * Supplies the audio tests with sounds whose content is known exactly and with sources to play
 * them. Tone computes a sine in memory, and WavBytes lays out a WAV file byte by byte, with Wav16
 * and WavFloat choosing the sample format for it. AudioFixture builds on the world fixture, so a
 * source made through it lives on a node of that test's world and attaches to that world's audio
 * device.
 */
#pragma once

#include "support/WorldFixture.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Node.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace audiotest {

// A mono sine of `seconds`. At the default 1000 samples per second lengths
// come out exact, which keeps the time arithmetic in tests readable.
inline std::shared_ptr<engine::AudioClip> Tone(std::string name, float seconds, int frequency = 1000,
                                               float amplitude = 0.5f) {
  // Here `frequency` is the sample rate, while the tone itself is fixed at 440 Hz. Rounding
  // instead of truncating keeps a length such as 0.05 s at 44100, which is 2205 frames, from
  // losing one to float error.
  const int frames = static_cast<int>(std::lround(seconds * static_cast<float>(frequency)));
  std::vector<std::int16_t> samples(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const double phase = 2.0 * std::numbers::pi * 440.0 * i / frequency;
    // The default amplitude of 0.5 peaks near 16384. Amplitudes above 1 would not fit in 16 bits.
    samples[static_cast<size_t>(i)] = static_cast<std::int16_t>(std::lround(amplitude * 32767.0 * std::sin(phase)));
  }
  return engine::AudioClip::FromSamples(std::move(name), frequency, 1, std::move(samples));
}

// A WAV file written by hand, so decoding is checked against bytes we know.
// formatTag 1 = integer PCM, 3 = IEEE float.
inline std::string WavBytes(int frequency, int channels, int bitsPerSample, int formatTag, const void* data,
                            std::uint32_t dataBytes) {
  std::string out;
  // Shifting the bytes out lowest first gives the little-endian order of WAV, whatever the host's
  // own order is.
  auto u32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&out](std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
  };
  // Bytes in one frame across the channels: 16-bit stereo gives 2 * 16 / 8 = 4.
  const auto blockAlign = static_cast<std::uint16_t>(channels * bitsPerSample / 8);
  out += "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk and
  // 8 for the data header make 36.
  u32(36 + dataBytes);
  out += "WAVEfmt ";
  u32(16);
  u16(static_cast<std::uint16_t>(formatTag));
  u16(static_cast<std::uint16_t>(channels));
  u32(static_cast<std::uint32_t>(frequency));
  u32(static_cast<std::uint32_t>(frequency) * blockAlign);
  u16(blockAlign);
  u16(static_cast<std::uint16_t>(bitsPerSample));
  out += "data";
  u32(dataBytes);
  // Samples are copied as they lie in memory, so callers must pass data already in the file's byte
  // order.
  out.append(static_cast<const char*>(data), dataBytes);
  return out;
}

inline std::string Wav16(int frequency, int channels, const std::vector<std::int16_t>& samples) {
  return WavBytes(frequency, channels, 16, 1, samples.data(),
                  static_cast<std::uint32_t>(samples.size() * sizeof(std::int16_t)));
}

inline std::string WavFloat(int frequency, int channels, const std::vector<float>& samples) {
  return WavBytes(frequency, channels, 32, 3, samples.data(), static_cast<std::uint32_t>(samples.size() * sizeof(float)));
}

// A World with sources on fresh nodes.
class AudioFixture : public testsupport::WorldFixture {
 protected:
  // The node owns the source, so the reference is good until that node or the component is
  // destroyed. Without a clip the source can still play one-shots.
  engine::AudioSource& MakeSource(const std::string& name, std::shared_ptr<engine::AudioClip> clip = nullptr) {
    engine::Node& node = world->CreateNode(name);
    auto& source = node.AddComponent<engine::AudioSource>();
    source.SetClip(std::move(clip));
    return source;
  }
};

}  // namespace audiotest
