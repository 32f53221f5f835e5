/*
 * Turns encoded sound into clips of interleaved 16-bit samples through libsndfile. LoadFile opens
 * a path, while LoadContent fetches bytes through Assets and hands them to LoadBytes, which opens
 * them through the memory callbacks. Both routes end in Decode, which reads the sound in chunks,
 * converts it and closes the handle. FromSamples is the one place that constructs a clip, so its
 * checks hold for decoded and code-made sounds alike. Failure gives nullptr.
 */
#include "engine/audio/AudioClip.h"

#include "engine/assets/Assets.h"
#include "engine/log/Logger.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace engine {

namespace {

// Frames decoded per read. A header's frame count is never trusted for the
// allocation: a damaged or hostile file may claim billions.
constexpr sf_count_t kChunkFrames = 4096;
// Limits only the up-front reservation, to 2,880,000 frames or one minute at 48 kHz. A longer
// sound still decodes whole; the vector just grows as it goes.
constexpr sf_count_t kMaxReservedFrames = 48000 * 60;

// libsndfile's callbacks over a block of memory.
struct MemoryReader {
  // A view, not a copy: the bytes must stay alive until the libsndfile handle is closed. Seeking
  // and reading both keep position between 0 and the size.
  std::span<const std::uint8_t> bytes;
  sf_count_t position = 0;
};

sf_count_t MemoryLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryReader*>(user)->bytes.size()); }

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  auto& reader = *static_cast<MemoryReader*>(user);
  const auto size = static_cast<sf_count_t>(reader.bytes.size());
  sf_count_t base = 0;
  if (whence == SEEK_CUR) base = reader.position;
  if (whence == SEEK_END) base = size;
  // Clamped, so a seek past either end stops at that end. With 100 bytes, -10 from SEEK_END gives
  // 90 and +20 gives 100. SEEK_SET leaves base at 0.
  reader.position = std::clamp<sf_count_t>(base + offset, 0, size);
  return reader.position;
}

sf_count_t MemoryRead(void* out, sf_count_t count, void* user) {
  auto& reader = *static_cast<MemoryReader*>(user);
  const auto size = static_cast<sf_count_t>(reader.bytes.size());
  // Gives no more than what is left: at position 96 of 100, a request for 10 bytes yields 4, and
  // the next one 0. The upper bound cannot be negative because position never exceeds the size.
  const sf_count_t n = std::clamp<sf_count_t>(count, 0, size - reader.position);
  if (n > 0) std::memcpy(out, reader.bytes.data() + reader.position, static_cast<size_t>(n));
  reader.position += n;
  return n;
}

// The files are opened for reading only; this fills the slot in the callback table and reports
// nothing written.
sf_count_t MemoryWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t MemoryTell(void* user) { return static_cast<MemoryReader*>(user)->position; }

std::int16_t ToPcm16(float value) {
  // 32768 maps 16-bit sources back onto themselves exactly; +1.0 clips by one step.
  const float scaled = std::round(value * 32768.0f);
  // The clamp must come before the cast, since converting an out-of-range float to an integer is
  // undefined. 0.5 gives 16384, -1.0 gives -32768, and 1.0 scales to 32768 and is cut to 32767.
  return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

// Reads every frame of an open file and closes it.
std::shared_ptr<AudioClip> Decode(SNDFILE* file, const SF_INFO& info, std::string name, const std::string& origin,
                                  Logger& log) {
  // Checked before the channel count sizes any buffer. Decode owns the handle from here on, so
  // each early return has to close it.
  if (info.channels < 1 || info.samplerate < 1) {
    sf_close(file);
    log.Warning("Audio clip {}: {} channels at {} Hz is not a sound", origin, info.channels, info.samplerate);
    return nullptr;
  }
  const auto channels = static_cast<size_t>(info.channels);
  std::vector<std::int16_t> data;
  data.reserve(static_cast<size_t>(std::clamp<sf_count_t>(info.frames, 0, kMaxReservedFrames)) * channels);
  // Floats rather than shorts: libsndfile then scales every sample format the
  // same way, and we do the one conversion to 16 bits ourselves.
  std::vector<float> chunk(static_cast<size_t>(kChunkFrames) * channels);
  for (;;) {
    // Counts frames, not samples, hence the multiplication by channels below. A sound of 10,000
    // frames comes as 4096, 4096 and 1808, then 0 ends the loop; only the values filled in this
    // round are converted.
    const sf_count_t frames = sf_readf_float(file, chunk.data(), kChunkFrames);
    if (frames <= 0) break;
    const auto count = static_cast<size_t>(frames) * channels;
    for (size_t i = 0; i < count; ++i) data.push_back(ToPcm16(chunk[i]));
  }
  // The loop ends the same way at the end of the sound and on an error, so the handle is asked
  // which it was. The message is copied before sf_close, after which the handle is gone.
  const int error = sf_error(file);
  const std::string errorText = error != SF_ERR_NO_ERROR ? sf_strerror(file) : "";
  sf_close(file);
  if (error != SF_ERR_NO_ERROR) {
    log.Warning("Audio clip {}: decoding failed: {}", origin, errorText);
    return nullptr;
  }
  auto clip = AudioClip::FromSamples(std::move(name), info.samplerate, info.channels, std::move(data));
  if (!clip) log.Warning("Audio clip {}: holds no samples", origin);
  return clip;
}

}  // namespace

AudioClip::AudioClip(std::string name, int frequency, int channels, std::vector<std::int16_t> data)
    : name(std::move(name)), frequency(frequency), channels(channels), data(std::move(data)) {}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int frequency, int channels,
                                                  std::vector<std::int16_t> samples) {
  // The channel test must precede the remainder, which would otherwise divide by zero. Five
  // samples for two channels are refused, as the last frame would be incomplete.
  if (frequency < 1 || channels < 1 || samples.empty() || samples.size() % static_cast<size_t>(channels) != 0) {
    return nullptr;
  }
  // The constructor is private, so std::make_shared could not call it; hence the plain new.
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), frequency, channels, std::move(samples)));
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& path, Logger& log) {
  // Zeroed because libsndfile expects a format of 0 when opening for reading, except for raw data.
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    // With no handle to ask, a null argument makes sf_strerror describe the failed open.
    log.Warning("Audio clip {} could not be opened: {}", path.string(), sf_strerror(nullptr));
    return nullptr;
  }
  // The clip is named after the file without folder or extension: "sounds/shot.ogg" becomes
  // "shot". Log messages use the full path.
  return Decode(file, info, path.stem().string(), path.string(), log);
}

std::shared_ptr<AudioClip> AudioClip::LoadContent(const Assets& assets, std::string_view relativePath, Logger& log) {
  // ReadText reads bytes as they are and keeps paths inside the content root;
  // no sound format starts with the text byte-order mark it strips.
  const auto bytes = assets.ReadText(relativePath);
  if (!bytes) return nullptr;
  return LoadBytes(std::filesystem::path(relativePath).stem().string(), *bytes, log);
}

std::shared_ptr<AudioClip> AudioClip::LoadBytes(std::string name, std::string_view bytes, Logger& log) {
  return LoadBytes(std::move(name),
                   std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                   log);
}

std::shared_ptr<AudioClip> AudioClip::LoadBytes(std::string name, std::span<const std::uint8_t> bytes, Logger& log) {
  // Built before name is moved into Decode, so messages can still quote it.
  const std::string origin = "'" + name + "'";
  if (bytes.empty()) {
    log.Warning("Audio clip {}: no bytes to decode", origin);
    return nullptr;
  }
  // libsndfile calls back into this local for as long as the handle is open. That works because
  // Decode closes the handle before it returns.
  MemoryReader reader{bytes, 0};
  SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
  SF_INFO info{};
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &reader);
  if (file == nullptr) {
    log.Warning("Audio clip {} could not be decoded: {}", origin, sf_strerror(nullptr));
    return nullptr;
  }
  return Decode(file, info, std::move(name), origin, log);
}

}  // namespace engine
