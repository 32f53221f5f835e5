#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Assets;
class Logger;

// A sound decoded to 16-bit PCM, interleaved by channel. Clips are immutable
// once made.
//
// Clips are handed around as std::shared_ptr: a clip is shared by the table
// that registered it and by every source and one-shot playing it, and
// unregistering a name must not cut off (or free under) a sound that is still
// playing. Devices keep only weak references.
class AudioClip {
 public:
  // Decodes WAV, OGG Vorbis, FLAC or anything else libsndfile reads. Returns
  // nullptr with a warning when the data is missing, unreadable or empty.
  static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& path, Logger& log);
  // A file under the content root (WAV/OGG shipped with the game).
  static std::shared_ptr<AudioClip> LoadContent(const Assets& assets, std::string_view relativePath, Logger& log);
  // Encoded file bytes in memory, as a download delivers them.
  static std::shared_ptr<AudioClip> LoadBytes(std::string name, std::span<const std::uint8_t> bytes, Logger& log);
  static std::shared_ptr<AudioClip> LoadBytes(std::string name, std::string_view bytes, Logger& log);
  // Samples made in code (tones, tests). nullptr when the numbers do not
  // describe a clip: no samples, frequency or channels below 1, or a sample
  // count that is not a whole number of frames.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, int frequency, int channels,
                                                std::vector<std::int16_t> samples);

  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& GetName() const { return name; }
  // Sample frames per second.
  int GetFrequency() const { return frequency; }
  int GetChannels() const { return channels; }
  // Sample frames (one value per channel each), as the clip is long.
  int GetSamples() const { return static_cast<int>(data.size() / static_cast<std::size_t>(channels)); }
  // Seconds.
  float GetLength() const { return static_cast<float>(GetSamples()) / static_cast<float>(frequency); }
  // Interleaved samples: GetSamples() * GetChannels() values.
  const std::vector<std::int16_t>& GetData() const { return data; }

 private:
  AudioClip(std::string name, int frequency, int channels, std::vector<std::int16_t> data);

  std::string name;
  int frequency;
  int channels;
  std::vector<std::int16_t> data;
};

}  // namespace engine
