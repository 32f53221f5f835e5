#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The game's sound clips, made from noise, envelopes and simple tones. Every
// clip comes from fixed seeds and fixed numbers only, so running the tool
// again gives the same bytes as the files shipped under content/sounds.
namespace soundsynth {

constexpr int kSampleRate = 22050;

struct Clip {
  std::string id;  // the catalogue's clip id; the file is <id>.wav
  int sampleRate = kSampleRate;
  std::vector<std::int16_t> samples;  // mono
};

// All fifteen clips, in catalogue order.
std::vector<Clip> SynthesiseAll();

// A 16-bit PCM mono WAV file.
std::string EncodeWav(const Clip& clip);

// Writes <id>.wav for every clip into `folder` (created if needed). False with
// `error` filled when a file cannot be written.
bool WriteAll(const std::filesystem::path& folder, std::string& error);

struct Loudness {
  int sampleRate = 0;
  int channels = 0;
  std::int64_t frames = 0;
  double peakDbfs = -200.0;  // highest sample magnitude, 0 dBFS = full scale
  double rmsDbfs = -200.0;   // over every sample of every channel
  std::int64_t clippedSamples = 0;  // samples at or past full scale
};

// Loudness of samples already read (interleaved floats, full scale = 1).
Loudness Measure(const std::vector<float>& samples, int channels, int sampleRate);
// Reads a sound file (any format libsndfile knows) as floats; nullopt with
// `error` filled when it cannot.
std::optional<std::vector<float>> ReadSamples(const std::filesystem::path& file, int& channels, int& sampleRate,
                                              std::string& error);
std::optional<Loudness> MeasureFile(const std::filesystem::path& file, std::string& error);

}  // namespace soundsynth
