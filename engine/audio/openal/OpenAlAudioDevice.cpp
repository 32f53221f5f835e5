/*
 * Plays AudioSources through OpenAL and its EFX extension. Open builds an Impl that owns the
 * device and context, and OnAttached gives a source a Channel with its own AL source. Update
 * compares revision counters with what each Channel last applied, pushes settings, transport,
 * one-shots and pause in that order, then reads time and endings back into the source. Channels
 * share one cache of uploaded clips and one pool of one-shot voices. When the device disconnects
 * or no AL source can be had, AdvanceTracked moves the time instead. AL calls act on the current
 * context, so entry points call MakeCurrent before them.
 */
#include "engine/audio/openal/OpenAlAudioDevice.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFilters.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Node.h"
#include "engine/log/Logger.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace engine {

namespace {

// Effects a source can send to, one auxiliary slot each. The pitch shifter
// comes first when sends are short: it carries the dry sound.
enum SendKind { kPitchSend, kReverbSend, kEchoSend, kChorusSend, kDistortionSend, kSendKinds };
// Indexed by SendKind, so the order must match the enum. The names go into warning texts and into
// the keys that keep a warning from repeating.
constexpr std::array<const char*, kSendKinds> kSendNames = {"pitch shift", "reverb", "echo", "chorus", "distortion"};

// The reference frequencies of EFX's shelf filters.
constexpr float kLowPassReference = 5000.0f;
constexpr float kHighPassReference = 250.0f;
// EFX rejects a parameter outside its range with an error instead of clamping it, so delays and
// rates are cut to these limits before they are written.
constexpr float kMaxEchoDelay = 0.207f;
constexpr float kMaxEchoLrDelay = 0.404f;
constexpr float kMaxChorusDelay = 0.016f;
constexpr float kMaxChorusRate = 10.0f;

// EFX entry points. Looked up per device: the extension allows them to
// differ between drivers.
struct Efx {
  // These stay null until Load has run with a context current; nothing may call through them
  // before that.
  LPALGENFILTERS GenFilters = nullptr;
  LPALDELETEFILTERS DeleteFilters = nullptr;
  LPALFILTERI Filteri = nullptr;
  LPALFILTERF Filterf = nullptr;
  LPALGENEFFECTS GenEffects = nullptr;
  LPALDELETEEFFECTS DeleteEffects = nullptr;
  LPALEFFECTI Effecti = nullptr;
  LPALEFFECTF Effectf = nullptr;
  LPALEFFECTFV Effectfv = nullptr;
  LPALGENAUXILIARYEFFECTSLOTS GenSlots = nullptr;
  LPALDELETEAUXILIARYEFFECTSLOTS DeleteSlots = nullptr;
  LPALAUXILIARYEFFECTSLOTI Sloti = nullptr;
  LPALAUXILIARYEFFECTSLOTF Slotf = nullptr;

  template <class F>
  static bool Find(F& out, const char* name) {
    out = reinterpret_cast<F>(alGetProcAddress(name));
    return out != nullptr;
  }
  // Uses &= so that a failed lookup does not stop the later ones. One missing function makes the
  // result false, and Open then gives up on the device, so the rest of the code can call these
  // pointers without testing them.
  bool Load() {
    bool ok = true;
    ok &= Find(GenFilters, "alGenFilters");
    ok &= Find(DeleteFilters, "alDeleteFilters");
    ok &= Find(Filteri, "alFilteri");
    ok &= Find(Filterf, "alFilterf");
    ok &= Find(GenEffects, "alGenEffects");
    ok &= Find(DeleteEffects, "alDeleteEffects");
    ok &= Find(Effecti, "alEffecti");
    ok &= Find(Effectf, "alEffectf");
    ok &= Find(Effectfv, "alEffectfv");
    ok &= Find(GenSlots, "alGenAuxiliaryEffectSlots");
    ok &= Find(DeleteSlots, "alDeleteAuxiliaryEffectSlots");
    ok &= Find(Sloti, "alAuxiliaryEffectSloti");
    ok &= Find(Slotf, "alAuxiliaryEffectSlotf");
    return ok;
  }
};

// Converts hundredths of a decibel to linear gain: 0 gives 1, -1000 (-10 dB) gives 10^-0.5, about
// 0.316, and 2000 (+20 dB) gives 10.
float FromMillibels(float millibels) { return std::pow(10.0f, millibels / 2000.0f); }

// A one-pole filter's gain at the EFX reference frequency stands in for a cut-off.
float LowPassGainHF(float cutoff) { return 1.0f / std::sqrt(1.0f + std::pow(kLowPassReference / cutoff, 2.0f)); }
// The mirror of the low-pass case: a cut-off of 250 Hz gives 1 / sqrt(2), about 0.707, and 1000 Hz
// gives 1 / sqrt(17), about 0.243. Raising the cut-off removes more of the low end.
float HighPassGainLF(float cutoff) { return 1.0f / std::sqrt(1.0f + std::pow(cutoff / kHighPassReference, 2.0f)); }

// A preset without a case of its own gets the generic room. ApplySettings sends Off and User
// elsewhere, so neither reaches this switch from there.
EFXEAXREVERBPROPERTIES PresetProperties(AudioReverbPreset preset) {
  switch (preset) {
    case AudioReverbPreset::PaddedCell: return EFX_REVERB_PRESET_PADDEDCELL;
    case AudioReverbPreset::Room: return EFX_REVERB_PRESET_ROOM;
    case AudioReverbPreset::Bathroom: return EFX_REVERB_PRESET_BATHROOM;
    case AudioReverbPreset::Livingroom: return EFX_REVERB_PRESET_LIVINGROOM;
    case AudioReverbPreset::Stoneroom: return EFX_REVERB_PRESET_STONEROOM;
    case AudioReverbPreset::Auditorium: return EFX_REVERB_PRESET_AUDITORIUM;
    case AudioReverbPreset::Concerthall: return EFX_REVERB_PRESET_CONCERTHALL;
    case AudioReverbPreset::Cave: return EFX_REVERB_PRESET_CAVE;
    case AudioReverbPreset::Arena: return EFX_REVERB_PRESET_ARENA;
    case AudioReverbPreset::Hangar: return EFX_REVERB_PRESET_HANGAR;
    case AudioReverbPreset::CarpetedHallway: return EFX_REVERB_PRESET_CARPETEDHALLWAY;
    case AudioReverbPreset::Hallway: return EFX_REVERB_PRESET_HALLWAY;
    case AudioReverbPreset::StoneCorridor: return EFX_REVERB_PRESET_STONECORRIDOR;
    case AudioReverbPreset::Alley: return EFX_REVERB_PRESET_ALLEY;
    case AudioReverbPreset::Forest: return EFX_REVERB_PRESET_FOREST;
    case AudioReverbPreset::City: return EFX_REVERB_PRESET_CITY;
    case AudioReverbPreset::Mountains: return EFX_REVERB_PRESET_MOUNTAINS;
    case AudioReverbPreset::Quarry: return EFX_REVERB_PRESET_QUARRY;
    case AudioReverbPreset::Plain: return EFX_REVERB_PRESET_PLAIN;
    case AudioReverbPreset::ParkingLot: return EFX_REVERB_PRESET_PARKINGLOT;
    case AudioReverbPreset::SewerPipe: return EFX_REVERB_PRESET_SEWERPIPE;
    case AudioReverbPreset::Underwater: return EFX_REVERB_PRESET_UNDERWATER;
    case AudioReverbPreset::Drugged: return EFX_REVERB_PRESET_DRUGGED;
    case AudioReverbPreset::Dizzy: return EFX_REVERB_PRESET_DIZZY;
    case AudioReverbPreset::Psychotic: return EFX_REVERB_PRESET_PSYCHOTIC;
    default: return EFX_REVERB_PRESET_GENERIC;
  }
}

// The filter's own settings, from millibels and percent into EFX's units.
EFXEAXREVERBPROPERTIES UserProperties(const AudioReverbFilter& reverb) {
  // Starting from the generic preset fills the fields this filter has no setting for, such as
  // panning, echo, modulation and air absorption.
  EFXEAXREVERBPROPERTIES p = EFX_REVERB_PRESET_GENERIC;
  p.flDensity = reverb.GetDensity() / 100.0f;
  p.flDiffusion = reverb.GetDiffusion() / 100.0f;
  // Room levels above 0 mB would give a gain over 1, which EFX refuses, hence the clamp. A level
  // of -1000 gives about 0.316.
  p.flGain = std::clamp(FromMillibels(reverb.GetRoom()), 0.0f, 1.0f);
  p.flGainHF = std::clamp(FromMillibels(reverb.GetRoomHF()), 0.0f, 1.0f);
  p.flGainLF = std::clamp(FromMillibels(reverb.GetRoomLF()), 0.0f, 1.0f);
  p.flDecayTime = reverb.GetDecayTime();
  p.flDecayHFRatio = reverb.GetDecayHFRatio();
  p.flDecayLFRatio = 1.0f;
  // Early reflections may be louder than the input, up to 3.16 (about +10 dB), and the late reverb
  // below up to 10 (+20 dB).
  p.flReflectionsGain = std::clamp(FromMillibels(reverb.GetReflectionsLevel()), 0.0f, 3.16f);
  p.flReflectionsDelay = reverb.GetReflectionsDelay();
  p.flLateReverbGain = std::clamp(FromMillibels(reverb.GetReverbLevel()), 0.0f, 10.0f);
  p.flLateReverbDelay = reverb.GetReverbDelay();
  p.flHFReference = reverb.GetHfReference();
  p.flLFReference = reverb.GetLfReference();
  return p;
}

// An EFX effect object and the auxiliary slot that runs it. Both ids are 0 until EnsureEffect
// creates them; failed stops further attempts for this channel.
struct EffectSlot {
  ALuint effect = 0;
  ALuint slot = 0;
  bool failed = false;
};

// One AL source and what is bound to it.
struct Voice {
  ALuint source = 0;
  std::shared_ptr<AudioClip> clip;  // keeps the clip, and so its buffer, alive while bound
  // Matches the voice to an AudioOneShot in the source's list. It stays 0 for a main voice, which
  // also ignores volumeScale.
  std::uint32_t oneShotId = 0;
  float volumeScale = 1.0f;
};

// An attached AudioSource: its clip voice, its one-shot voices, and the
// filters and effect slots they all share.
struct Channel {
  AudioSource* source = nullptr;
  bool tracked = false;  // no AL source could be had: plays silently
  Voice main;
  std::vector<Voice> oneShots;
  // The highest one-shot id handled so far. Shots with a greater id count as new, so this relies
  // on ids rising as shots are added.
  std::uint32_t lastStartedOneShot = 0;

  // The applied fields record what OpenAL was last told. The two flags start false, so the first
  // update applies settings and transport whatever the revision numbers are.
  bool transportApplied = false;
  std::uint32_t appliedTransport = 0;
  bool settingsApplied = false;
  std::uint32_t appliedSettings = 0;
  // Compared by address to notice a swapped mixer; the mixer's revision is kept beside it to
  // notice changes inside the same one.
  const AudioMixer* appliedMixer = nullptr;
  std::uint32_t appliedMixerRevision = 0;
  bool appliedPaused = false;

  // Results of the last ApplySettings, kept so that a one-shot started later gets the same sound
  // without working through the filters again.
  float gain = 1.0f;
  float pitch = 1.0f;
  ALuint directFilter = 0;
  ALuint sendFilter = 0;
  bool useDirectFilter = false;
  bool useSendFilter = false;
  std::array<EffectSlot, kSendKinds> effects{};
  std::vector<ALuint> sendSlots;  // per send index: a slot or AL_EFFECTSLOT_NULL
};

// The state starts as AL_STOPPED, so a source that cannot be queried counts as ended. A source
// that has not been played yet reports AL_INITIAL, which is not the same as stopped.
ALint SourceState(ALuint source) {
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

// Pins the source to the listener's own position and turns off distance attenuation, so volume
// depends on gain alone. One call is enough for the life of an AL source, as ReleaseVoice leaves
// these properties alone.
void ConfigureAs2D(ALuint source) {
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
}

}  // namespace

// Holds the OpenAL state and does the work behind the public class. It owns the device, the
// context and the AL objects made in it; the Logger is only borrowed and must outlive it.
struct OpenAlAudioDevice::Impl {
  Impl(Logger& log, OpenAlOptions options) : log(log), options(std::move(options)) {}
  ~Impl();

  Logger& log;
  OpenAlOptions options;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::string deviceName;
  Efx efx;
  // Auxiliary sends per source that the driver granted, from 0 to kSendKinds. Each Channel's
  // sendSlots has exactly this length once settings are applied.
  int sends = 0;
  bool eaxReverb = false;
  bool pitchShifter = false;
  bool canCheckConnected = false;
  // Goes false when Update sees the device lost and is not set back; from then on time comes from
  // AdvanceTracked.
  bool connected = true;

  std::unordered_map<const AudioSource*, std::unique_ptr<Channel>> channels;
  // The weak pointer lets a clip die while its buffer is cached, and shows whether the address
  // used as key still belongs to the same clip.
  struct CachedBuffer {
    std::weak_ptr<AudioClip> clip;
    ALuint buffer = 0;
  };
  std::unordered_map<const AudioClip*, CachedBuffer> buffers;
  // Idle AL sources, already stopped and unbound by ReleaseVoice, waiting for the next one-shot of
  // any channel.
  std::vector<ALuint> freeVoices;
  // Counts the one-shot sources generated so far, busy or idle. It does not fall when a voice is
  // released, because the source goes back to freeVoices and is not deleted.
  int oneShotVoices = 0;
  std::unordered_set<std::string> warned;

  // The current context is process-wide state that another device may have changed, so it is
  // checked before AL calls. The comparison avoids a needless switch.
  void MakeCurrent() const {
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }
  // insert reports whether the key was new, so a problem that comes back every frame is logged
  // once for the life of the device.
  void WarnOnce(const std::string& key, const std::string& message) {
    if (warned.insert(key).second) log.Warning("Audio: {}", message);
  }
  // alGetError also clears the error it returns. The key joins the place and the code, so a
  // different error at the same place still gets its own warning.
  void CheckErrors(const char* where) {
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return;
    const char* text = alGetString(error);
    WarnOnce(std::string("al-error-") + where + std::to_string(error),
             fmt::format("OpenAL reported '{}' while {}", text != nullptr ? text : "an error", where));
  }
  // Finds out by trying: a driver without the effect raises an error when the type is set. Errors
  // are cleared first so that an old one is not blamed on this effect, and again afterwards so
  // that the test leaves none behind.
  bool EffectSupported(ALenum type) {
    ALuint effect = 0;
    alGetError();
    efx.GenEffects(1, &effect);
    efx.Effecti(effect, AL_EFFECT_TYPE, type);
    const bool ok = alGetError() == AL_NO_ERROR;
    efx.DeleteEffects(1, &effect);
    alGetError();
    return ok;
  }

  // --- clips ---
  ALuint BufferFor(const std::shared_ptr<AudioClip>& clip);
  // Deletes the buffers of clips that have died. A voice holds a shared pointer to its clip while
  // the buffer is bound, so an expired clip means no voice uses its buffer.
  void SweepBuffers();

  // --- voices ---
  ALuint AcquireVoice();
  void ReleaseVoice(Voice& voice);
  void ApplyVoiceSettings(const Channel& channel, const Voice& voice, bool isMain);
  void ReleaseChannel(Channel& channel);

  // --- per frame ---
  void UpdateChannel(Channel& channel);
  void ApplySettings(Channel& channel);
  void ApplyTransport(Channel& channel);
  void UpdateOneShots(Channel& channel);
  void ApplyPause(Channel& channel);
  void ReadBack(Channel& channel);

  // --- filters and effects ---
  bool EnsureEffect(Channel& channel, SendKind kind);
  void EnsureFilter(ALuint& filter);
  void WriteFilter(ALuint filter, bool lowPass, bool highPass, float gain, float gainHF, float gainLF);
  void WriteReverb(ALuint effect, const EFXEAXREVERBPROPERTIES& p);
  void CommitEffect(const Channel& channel, SendKind kind, float wetGain);
};

// Open returns early on several failures and relies on this destructor to clean up, so it copes
// with a missing device or context.
OpenAlAudioDevice::Impl::~Impl() {
  if (context == nullptr) {
    if (device != nullptr) alcCloseDevice(device);
    return;
  }
  MakeCurrent();
  // OpenAL refuses to delete a buffer that a source still uses, so sources go before buffers.
  // Releasing the channels first also puts their one-shot voices into freeVoices, which the
  // deletion below then covers.
  for (auto& [source, channel] : channels) ReleaseChannel(*channel);
  channels.clear();
  if (!freeVoices.empty()) alDeleteSources(static_cast<ALsizei>(freeVoices.size()), freeVoices.data());
  for (auto& [clip, cached] : buffers) alDeleteBuffers(1, &cached.buffer);
  // A context should not be current when it is destroyed, and the device can be closed only after
  // its contexts are gone.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
}

// ---- clips ----

ALuint OpenAlAudioDevice::Impl::BufferFor(const std::shared_ptr<AudioClip>& clip) {
  auto it = buffers.find(clip.get());
  if (it != buffers.end()) {
    // Comparing the locked pointer guards against a new clip that was allocated at a dead clip's
    // address, which would otherwise play the old sound.
    if (it->second.clip.lock() == clip) return it->second.buffer;
    // An earlier clip at the same address has gone; nothing binds its buffer.
    alDeleteBuffers(1, &it->second.buffer);
    buffers.erase(it);
  }
  const std::vector<std::int16_t>& data = clip->GetData();
  const int channelCount = clip->GetChannels();
  ALenum format = channelCount == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  std::vector<std::int16_t> mixed;
  const std::int16_t* pcm = data.data();
  std::size_t count = data.size();
  if (channelCount > 2) {
    // Plain OpenAL plays mono and stereo; fold anything wider to mono.
    const auto frames = static_cast<std::size_t>(clip->GetSamples());
    mixed.resize(frames);
    // Averages the channels of each frame: samples 300, 0 and -60 give 240 / 3 = 80. The sum is an
    // int, as adding 16-bit samples could overflow 16 bits, and the average fits again.
    for (std::size_t f = 0; f < frames; ++f) {
      int sum = 0;
      for (int c = 0; c < channelCount; ++c) sum += data[f * static_cast<std::size_t>(channelCount) + c];
      mixed[f] = static_cast<std::int16_t>(sum / channelCount);
    }
    pcm = mixed.data();
    count = mixed.size();
  }
  // alBufferData takes its size as a signed 32-bit byte count. At two bytes a sample the limit is
  // 1,073,741,823 samples, about 3.4 hours of stereo at 44.1 kHz.
  if (count * sizeof(std::int16_t) > static_cast<std::size_t>(INT_MAX)) {
    WarnOnce("too-long:" + clip->GetName(), "clip '" + clip->GetName() + "' is too long to play");
    return 0;
  }
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  // OpenAL copies the samples during this call, so the local mixed vector may go away afterwards.
  alBufferData(buffer, format, pcm, static_cast<ALsizei>(count * sizeof(std::int16_t)), clip->GetFrequency());
  if (alGetError() != AL_NO_ERROR) {
    if (buffer != 0) alDeleteBuffers(1, &buffer);
    alGetError();
    WarnOnce("upload:" + clip->GetName(), "clip '" + clip->GetName() + "' could not be handed to OpenAL");
    return 0;
  }
  buffers[clip.get()] = CachedBuffer{clip, buffer};
  return buffer;
}

void OpenAlAudioDevice::Impl::SweepBuffers() {
  for (auto it = buffers.begin(); it != buffers.end();) {
    if (it->second.clip.expired()) {
      alDeleteBuffers(1, &it->second.buffer);
      it = buffers.erase(it);
    } else {
      ++it;
    }
  }
}

// ---- voices ----

ALuint OpenAlAudioDevice::Impl::AcquireVoice() {
  if (!freeVoices.empty()) {
    const ALuint voice = freeVoices.back();
    freeVoices.pop_back();
    return voice;
  }
  if (oneShotVoices >= options.maxOneShotVoices) return 0;
  alGetError();
  ALuint voice = 0;
  alGenSources(1, &voice);
  if (alGetError() != AL_NO_ERROR) return 0;
  ++oneShotVoices;
  ConfigureAs2D(voice);
  return voice;
}

// Puts the source back to a neutral state before it enters the pool. Its filter and slots belong
// to one channel and could not be deleted while still attached, and the next user must not inherit
// them.
void OpenAlAudioDevice::Impl::ReleaseVoice(Voice& voice) {
  alSourceStop(voice.source);
  // The buffer is detached before the clip pointer is dropped below; the other way round, the
  // buffer could count as unused while still bound.
  alSourcei(voice.source, AL_BUFFER, 0);
  alSourcei(voice.source, AL_DIRECT_FILTER, AL_FILTER_NULL);
  for (int i = 0; i < sends; ++i) alSource3i(voice.source, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, i, AL_FILTER_NULL);
  freeVoices.push_back(voice.source);
  voice.source = 0;
  voice.clip.reset();
}

// Copies the channel's computed sound onto one AL source. ApplySettings must have run first,
// because sendSlots is empty until then and the loop reads one entry per send.
void OpenAlAudioDevice::Impl::ApplyVoiceSettings(const Channel& channel, const Voice& voice, bool isMain) {
  alSourcef(voice.source, AL_GAIN, channel.gain * (isMain ? 1.0f : voice.volumeScale));
  alSourcef(voice.source, AL_PITCH, channel.pitch);
  // Loop applies to the clip only; a looping one-shot would not reach AL_STOPPED and so would hold
  // its voice.
  alSourcei(voice.source, AL_LOOPING, isMain && channel.source->GetLoop() ? AL_TRUE : AL_FALSE);
  alSourcei(voice.source, AL_DIRECT_FILTER,
            channel.useDirectFilter ? static_cast<ALint>(channel.directFilter) : AL_FILTER_NULL);
  const ALint sendFilter = channel.useSendFilter ? static_cast<ALint>(channel.sendFilter) : AL_FILTER_NULL;
  for (int i = 0; i < sends; ++i) {
    alSource3i(voice.source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(channel.sendSlots[static_cast<size_t>(i)]),
               i, sendFilter);
  }
}

// Frees what the channel owns in OpenAL. One-shot sources return to the shared pool, while the
// main source belongs to this channel and is deleted.
void OpenAlAudioDevice::Impl::ReleaseChannel(Channel& channel) {
  // Voices let go of slots and filters before those are deleted.
  for (Voice& voice : channel.oneShots) ReleaseVoice(voice);
  channel.oneShots.clear();
  if (channel.main.source != 0) {
    alSourceStop(channel.main.source);
    alSourcei(channel.main.source, AL_BUFFER, 0);
    alDeleteSources(1, &channel.main.source);
    channel.main.source = 0;
  }
  channel.main.clip.reset();
  // A slot goes before the effect loaded into it. Resetting the entry also clears failed.
  for (EffectSlot& effect : channel.effects) {
    if (effect.slot != 0) efx.DeleteSlots(1, &effect.slot);
    if (effect.effect != 0) efx.DeleteEffects(1, &effect.effect);
    effect = {};
  }
  if (channel.directFilter != 0) efx.DeleteFilters(1, &channel.directFilter);
  if (channel.sendFilter != 0) efx.DeleteFilters(1, &channel.sendFilter);
  channel.directFilter = channel.sendFilter = 0;
}

// ---- per frame ----

void OpenAlAudioDevice::Impl::UpdateChannel(Channel& channel) {
  AudioSource& source = *channel.source;
  const AudioMixer* mixer = source.GetOutputMixer().get();
  const bool settingsChanged = !channel.settingsApplied || channel.appliedSettings != source.GetSettingsRevision() ||
                               channel.appliedMixer != mixer ||
                               (mixer != nullptr && channel.appliedMixerRevision != mixer->GetRevision());
  if (settingsChanged) ApplySettings(channel);
  if (!channel.transportApplied || channel.appliedTransport != source.GetTransportRevision()) ApplyTransport(channel);
  UpdateOneShots(channel);
  if (channel.appliedPaused != source.IsPaused()) ApplyPause(channel);
  ReadBack(channel);
}

// Works out gain, pitch, filters and effect sends from the source, its mixer and the filters on
// its node, then writes them to the main voice and to one-shots already playing.
void OpenAlAudioDevice::Impl::ApplySettings(Channel& channel) {
  AudioSource& source = *channel.source;
  const AudioMixer* mixer = source.GetOutputMixer().get();
  channel.settingsApplied = true;
  channel.appliedSettings = source.GetSettingsRevision();
  channel.appliedMixer = mixer;
  channel.appliedMixerRevision = mixer != nullptr ? mixer->GetRevision() : 0;
  // Mute only sets the gain to 0; the voice keeps running, so time moves on and unmuting continues
  // at the right place.
  channel.gain = source.GetMute() ? 0.0f : source.GetVolume() * (mixer != nullptr ? mixer->GetGain() : 1.0f);
  channel.pitch = source.GetPitch();

  // Effects run beside the dry sound, so each one's dry share scales the direct path.
  const AudioFilterSet filters = CollectAudioFilters(source.GetNode());
  std::array<bool, kSendKinds> wanted{};
  // Share of the unprocessed sound, multiplied down by each effect. Distortion at 0.5 and an echo
  // with a dry mix of 0.8 leave 0.5 × 0.8 = 0.4.
  float dry = 1.0f;
  if (filters.distortion != nullptr && EnsureEffect(channel, kDistortionSend)) {
    const float level = filters.distortion->GetDistortionLevel();
    const ALuint effect = channel.effects[kDistortionSend].effect;
    efx.Effectf(effect, AL_DISTORTION_EDGE, level);
    efx.Effectf(effect, AL_DISTORTION_GAIN, 0.5f);
    CommitEffect(channel, kDistortionSend, level);
    wanted[kDistortionSend] = true;
    dry *= 1.0f - level;
  }
  if (filters.echo != nullptr && EnsureEffect(channel, kEchoSend)) {
    const AudioEchoFilter& echo = *filters.echo;
    const float delay = echo.GetDelay() / 1000.0f;
    const ALuint effect = channel.effects[kEchoSend].effect;
    // EFX splits an echo into a first delay and a further left-right delay. A 500 ms echo becomes
    // 0.207 s here and 0.293 s in the next line; one of 207 ms or less leaves the second at 0.
    efx.Effectf(effect, AL_ECHO_DELAY, std::min(delay, kMaxEchoDelay));
    efx.Effectf(effect, AL_ECHO_LRDELAY, std::clamp(delay - kMaxEchoDelay, 0.0f, kMaxEchoLrDelay));
    efx.Effectf(effect, AL_ECHO_DAMPING, 0.0f);
    efx.Effectf(effect, AL_ECHO_FEEDBACK, echo.GetDecayRatio());
    CommitEffect(channel, kEchoSend, echo.GetWetMix());
    wanted[kEchoSend] = true;
    dry *= echo.GetDryMix();
  }
  if (filters.chorus != nullptr && EnsureEffect(channel, kChorusSend)) {
    const AudioChorusFilter& chorus = *filters.chorus;
    const ALuint effect = channel.effects[kChorusSend].effect;
    efx.Effectf(effect, AL_CHORUS_DELAY, std::min(chorus.GetDelay() / 1000.0f, kMaxChorusDelay));
    efx.Effectf(effect, AL_CHORUS_RATE, std::min(chorus.GetRate(), kMaxChorusRate));
    efx.Effectf(effect, AL_CHORUS_DEPTH, chorus.GetDepth());
    efx.Effectf(effect, AL_CHORUS_FEEDBACK, 0.0f);
    // An EFX chorus has one output level, so the three wet mixes are averaged: 0.9, 0.6 and 0 give
    // 0.5.
    CommitEffect(channel, kChorusSend, (chorus.GetWetMix1() + chorus.GetWetMix2() + chorus.GetWetMix3()) / 3.0f);
    wanted[kChorusSend] = true;
    dry *= chorus.GetDryMix();
  }
  if (filters.reverb != nullptr && filters.reverb->GetReverbPreset() != AudioReverbPreset::Off &&
      EnsureEffect(channel, kReverbSend)) {
    const AudioReverbFilter& reverb = *filters.reverb;
    const bool user = reverb.GetReverbPreset() == AudioReverbPreset::User;
    WriteReverb(channel.effects[kReverbSend].effect,
                user ? UserProperties(reverb) : PresetProperties(reverb.GetReverbPreset()));
    CommitEffect(channel, kReverbSend, 1.0f);
    wanted[kReverbSend] = true;
    // Presets carry no dry level, so only user settings scale the dry path.
    if (user) dry *= std::clamp(FromMillibels(reverb.GetDryLevel()), 0.0f, 1.0f);
  }
  // This is the mixer's pitch. The source's own pitch goes to AL_PITCH, which changes speed as
  // well, while the shifter leaves the playing time alone.
  const float shift = mixer != nullptr ? mixer->GetPitch() : 1.0f;
  if (std::abs(shift - 1.0f) > 0.001f && sends > 0 && pitchShifter && EnsureEffect(channel, kPitchSend)) {
    // The dry sound goes through the shifter instead of straight out.
    const float semitones = 12.0f * std::log2(shift);
    // The shift is split into whole semitones and cents. A pitch of 1.1 is about 1.65 semitones,
    // so coarse is 2 and fine is -35. Coarse stops at one octave either way.
    const float coarse = std::clamp(std::round(semitones), -12.0f, 12.0f);
    const float fine = std::clamp(std::round((semitones - coarse) * 100.0f), -50.0f, 50.0f);
    const ALuint effect = channel.effects[kPitchSend].effect;
    efx.Effecti(effect, AL_PITCH_SHIFTER_COARSE_TUNE, static_cast<ALint>(coarse));
    efx.Effecti(effect, AL_PITCH_SHIFTER_FINE_TUNE, static_cast<ALint>(fine));
    // The dry share becomes the shifter's output level. dry is then set to 0, which mutes the
    // direct path; otherwise the unshifted sound would be heard alongside. This block must follow
    // the other effects, as it needs their finished dry product.
    CommitEffect(channel, kPitchSend, dry);
    wanted[kPitchSend] = true;
    dry = 0.0f;
  }

  const bool lowPass = filters.lowPass != nullptr;
  const bool highPass = filters.highPass != nullptr;
  const float gainHF = lowPass ? LowPassGainHF(filters.lowPass->GetCutoffFrequency()) : 1.0f;
  const float gainLF = highPass ? HighPassGainLF(filters.highPass->GetCutoffFrequency()) : 1.0f;
  // A reduced dry share needs the direct filter even without low or high pass, because the
  // filter's gain is what turns the direct path down.
  channel.useDirectFilter = lowPass || highPass || dry < 1.0f;
  channel.useSendFilter = lowPass || highPass;
  if (channel.useDirectFilter) {
    EnsureFilter(channel.directFilter);
    WriteFilter(channel.directFilter, lowPass, highPass, dry, gainHF, gainLF);
  }
  // The sends get the same tone shaping but full gain, since each effect's level is already set on
  // its slot.
  if (channel.useSendFilter) {
    EnsureFilter(channel.sendFilter);
    WriteFilter(channel.sendFilter, lowPass, highPass, 1.0f, gainHF, gainLF);
  }

  // Starting from empty sends detaches effects that are no longer wanted.
  channel.sendSlots.assign(static_cast<size_t>(sends), AL_EFFECTSLOT_NULL);
  int next = 0;
  // Sends are given out in SendKind order. With two sends and pitch shift, reverb and echo wanted,
  // the first two get slots 0 and 1 and the echo is skipped with a warning.
  for (int kind = 0; kind < kSendKinds; ++kind) {
    if (!wanted[static_cast<size_t>(kind)]) continue;
    if (next >= sends) {
      WarnOnce(std::string("sends-") + kSendNames[static_cast<size_t>(kind)],
               std::string("no effect send left for ") + kSendNames[static_cast<size_t>(kind)] + "; skipped");
      continue;
    }
    channel.sendSlots[static_cast<size_t>(next++)] = channel.effects[static_cast<size_t>(kind)].slot;
  }

  // EFX copies a filter's values when it is attached to a source, so the voices must be written
  // again after the filters change.
  if (channel.main.source != 0) ApplyVoiceSettings(channel, channel.main, true);
  for (const Voice& voice : channel.oneShots) ApplyVoiceSettings(channel, voice, false);
}

// Restarts the main voice from the source's clip, position and play state. It runs when the
// transport revision differs from the applied one and stops the voice even if the clip is
// unchanged.
void OpenAlAudioDevice::Impl::ApplyTransport(Channel& channel) {
  AudioSource& source = *channel.source;
  const ALuint voice = channel.main.source;
  channel.transportApplied = true;
  channel.appliedTransport = source.GetTransportRevision();
  alSourceStop(voice);
  const std::shared_ptr<AudioClip>& clip = source.GetClip();
  // The buffer can be changed only on a stopped source, hence the stop above. If the upload fails,
  // main.clip stays empty and the next transport change tries again.
  if (channel.main.clip != clip) {
    alSourcei(voice, AL_BUFFER, 0);
    channel.main.clip.reset();
    if (clip) {
      if (const ALuint buffer = BufferFor(clip); buffer != 0) {
        alSourcei(voice, AL_BUFFER, static_cast<ALint>(buffer));
        channel.main.clip = clip;
      }
    }
  }
  if (!source.IsClipPlaying()) return;
  if (!channel.main.clip) {
    OpenAlAudioDevice::FinishClip(source);  // could not be uploaded (warned)
    return;
  }
  // OpenAL refuses an offset at or past the last sample.
  const float lastSample = clip->GetLength() - 1.0f / static_cast<float>(clip->GetFrequency());
  float offset = source.GetTrackedTime();
  if (offset > lastSample) {
    if (!source.GetLoop()) {
      OpenAlAudioDevice::FinishClip(source);
      return;
    }
    offset = 0.0f;
  }
  alSourcef(voice, AL_SEC_OFFSET, offset);  // taken when it starts
  alSourcePlay(voice);
  // The voice is played before it is paused because OpenAL pauses only a playing source, and
  // ReadBack and GetPlaybackTime tell the states apart.
  if (source.IsPaused()) alSourcePause(voice);
}

// Matches the one-shot voices to the source's list in three steps: release ended voices, start new
// shots, report endings. Releasing first lets a new shot reuse a voice that has just ended.
void OpenAlAudioDevice::Impl::UpdateOneShots(Channel& channel) {
  AudioSource& source = *channel.source;
  // Endings are collected and reported after both walks, so the source's list is not altered while
  // it is being read.
  std::vector<std::uint32_t> ended;
  for (auto it = channel.oneShots.begin(); it != channel.oneShots.end();) {
    const auto& shots = source.GetOneShots();
    // A shot missing from the source's list was dropped on that side, so its voice is released
    // without reporting an end.
    const bool stillWanted = std::any_of(shots.begin(), shots.end(),
                                         [id = it->oneShotId](const AudioOneShot& shot) { return shot.id == id; });
    const bool finished = stillWanted && SourceState(it->source) == AL_STOPPED;
    if (stillWanted && !finished) {
      ++it;
      continue;
    }
    if (finished) ended.push_back(it->oneShotId);
    ReleaseVoice(*it);
    it = channel.oneShots.erase(it);
  }

  std::vector<AudioOneShot> fresh;
  for (const AudioOneShot& shot : source.GetOneShots()) {
    if (shot.id > channel.lastStartedOneShot) fresh.push_back(shot);
  }
  for (const AudioOneShot& shot : fresh) {
    // Marked as handled before a voice is sought, so a shot that finds none is dropped and not
    // started late in a later update.
    channel.lastStartedOneShot = shot.id;
    Voice voice{AcquireVoice(), shot.clip, shot.id, shot.volumeScale};
    if (voice.source == 0) {
      WarnOnce("one-shot-voices", fmt::format("all {} one-shot voices are busy; extra one-shots are dropped",
                                              options.maxOneShotVoices));
      ended.push_back(shot.id);
      continue;
    }
    const ALuint buffer = BufferFor(shot.clip);
    if (buffer == 0) {
      ReleaseVoice(voice);
      ended.push_back(shot.id);
      continue;
    }
    alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(buffer));
    ApplyVoiceSettings(channel, voice, false);
    // A shot may already have run for a while, for instance when another device tracked it before.
    // An offset outside the clip is skipped, and the shot plays from its start.
    if (shot.time > 0.0f && shot.time < shot.clip->GetLength()) alSourcef(voice.source, AL_SEC_OFFSET, shot.time);
    alSourcePlay(voice.source);
    if (source.IsPaused()) alSourcePause(voice.source);
    channel.oneShots.push_back(std::move(voice));
  }
  for (std::uint32_t id : ended) OpenAlAudioDevice::FinishOneShot(source, id);
}

// Pauses or resumes the voices that were running when the source's pause flag changed.
void OpenAlAudioDevice::Impl::ApplyPause(Channel& channel) {
  const bool paused = channel.source->IsPaused();
  channel.appliedPaused = paused;
  auto apply = [paused](ALuint voice) {
    // The state is checked because alSourcePlay on a stopped voice would start it again from the
    // beginning; only a paused one resumes where it was.
    const ALint state = SourceState(voice);
    if (paused && state == AL_PLAYING) alSourcePause(voice);
    if (!paused && state == AL_PAUSED) alSourcePlay(voice);
  };
  if (channel.main.source != 0) apply(channel.main.source);
  for (const Voice& voice : channel.oneShots) apply(voice.source);
}

// Carries OpenAL's progress back to the source. The current transport must already be applied, or
// the old clip's time or ending would be taken for the new one's. Sources that are paused, not
// playing or without a bound clip are left alone.
void OpenAlAudioDevice::Impl::ReadBack(Channel& channel) {
  AudioSource& source = *channel.source;
  if (!source.IsClipPlaying() || source.IsPaused() || !channel.main.clip) return;
  const ALint state = SourceState(channel.main.source);
  if (state == AL_STOPPED) {
    OpenAlAudioDevice::FinishClip(source);  // a clip without loop ran out
  } else if (state == AL_PLAYING) {
    ALfloat seconds = 0.0f;
    alGetSourcef(channel.main.source, AL_SEC_OFFSET, &seconds);
    OpenAlAudioDevice::SyncTime(source, seconds);
  }
}

// ---- filters and effects ----

bool OpenAlAudioDevice::Impl::EnsureEffect(Channel& channel, SendKind kind) {
  EffectSlot& effect = channel.effects[kind];
  if (effect.slot != 0) return true;
  // A remembered failure avoids asking the driver again each time a setting changes.
  if (effect.failed) return false;
  ALenum type = AL_EFFECT_NULL;
  switch (kind) {
    case kPitchSend: type = AL_EFFECT_PITCH_SHIFTER; break;
    // The EAX reverb takes more parameters, so it is preferred where the driver has it.
    // WriteReverb tests the same flag, because each type has its own parameter names.
    case kReverbSend: type = eaxReverb ? AL_EFFECT_EAXREVERB : AL_EFFECT_REVERB; break;
    case kEchoSend: type = AL_EFFECT_ECHO; break;
    case kChorusSend: type = AL_EFFECT_CHORUS; break;
    case kDistortionSend: type = AL_EFFECT_DISTORTION; break;
    case kSendKinds: break;
  }
  alGetError();
  efx.GenEffects(1, &effect.effect);
  if (alGetError() == AL_NO_ERROR) efx.Effecti(effect.effect, AL_EFFECT_TYPE, type);
  if (alGetError() == AL_NO_ERROR) efx.GenSlots(1, &effect.slot);
  if (alGetError() != AL_NO_ERROR) {
    if (effect.slot != 0) efx.DeleteSlots(1, &effect.slot);
    if (effect.effect != 0) efx.DeleteEffects(1, &effect.effect);
    alGetError();
    effect = {};
    effect.failed = true;
    WarnOnce(std::string("effect-") + kSendNames[kind],
             std::string("the ") + kSendNames[kind] + " effect is not available; it is skipped");
    return false;
  }
  return true;
}

// Must be called after the effect's parameters are written; without attaching it again, the slot
// would go on playing the old values.
void OpenAlAudioDevice::Impl::CommitEffect(const Channel& channel, SendKind kind, float wetGain) {
  // A slot copies its effect's settings when the effect is attached.
  const EffectSlot& effect = channel.effects[kind];
  efx.Sloti(effect.slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect.effect));
  efx.Slotf(effect.slot, AL_EFFECTSLOT_GAIN, std::clamp(wetGain, 0.0f, 1.0f));
}

void OpenAlAudioDevice::Impl::EnsureFilter(ALuint& filter) {
  if (filter == 0) efx.GenFilters(1, &filter);
}

// Sets the type before the values, because each type accepts only its own parameters. gainHF and
// gainLF are gains at the shelves' reference frequencies, not cut-offs.
void OpenAlAudioDevice::Impl::WriteFilter(ALuint filter, bool lowPass, bool highPass, float gain, float gainHF,
                                          float gainLF) {
  gain = std::clamp(gain, 0.0f, 1.0f);
  if (lowPass && highPass) {
    efx.Filteri(filter, AL_FILTER_TYPE, AL_FILTER_BANDPASS);
    efx.Filterf(filter, AL_BANDPASS_GAIN, gain);
    efx.Filterf(filter, AL_BANDPASS_GAINHF, gainHF);
    efx.Filterf(filter, AL_BANDPASS_GAINLF, gainLF);
  } else if (highPass) {
    efx.Filteri(filter, AL_FILTER_TYPE, AL_FILTER_HIGHPASS);
    efx.Filterf(filter, AL_HIGHPASS_GAIN, gain);
    efx.Filterf(filter, AL_HIGHPASS_GAINLF, gainLF);
  } else {
    // Also used when neither filter is on: gainHF is then 1, so the low-pass acts as a plain
    // volume control for the dry path.
    efx.Filteri(filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    efx.Filterf(filter, AL_LOWPASS_GAIN, gain);
    efx.Filterf(filter, AL_LOWPASS_GAINHF, gainHF);
  }
}

void OpenAlAudioDevice::Impl::WriteReverb(ALuint effect, const EFXEAXREVERBPROPERTIES& p) {
  if (eaxReverb) {
    efx.Effectf(effect, AL_EAXREVERB_DENSITY, p.flDensity);
    efx.Effectf(effect, AL_EAXREVERB_DIFFUSION, p.flDiffusion);
    efx.Effectf(effect, AL_EAXREVERB_GAIN, p.flGain);
    efx.Effectf(effect, AL_EAXREVERB_GAINHF, p.flGainHF);
    efx.Effectf(effect, AL_EAXREVERB_GAINLF, p.flGainLF);
    efx.Effectf(effect, AL_EAXREVERB_DECAY_TIME, p.flDecayTime);
    efx.Effectf(effect, AL_EAXREVERB_DECAY_HFRATIO, p.flDecayHFRatio);
    efx.Effectf(effect, AL_EAXREVERB_DECAY_LFRATIO, p.flDecayLFRatio);
    efx.Effectf(effect, AL_EAXREVERB_REFLECTIONS_GAIN, p.flReflectionsGain);
    efx.Effectf(effect, AL_EAXREVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
    efx.Effectfv(effect, AL_EAXREVERB_REFLECTIONS_PAN, p.flReflectionsPan);
    efx.Effectf(effect, AL_EAXREVERB_LATE_REVERB_GAIN, p.flLateReverbGain);
    efx.Effectf(effect, AL_EAXREVERB_LATE_REVERB_DELAY, p.flLateReverbDelay);
    efx.Effectfv(effect, AL_EAXREVERB_LATE_REVERB_PAN, p.flLateReverbPan);
    efx.Effectf(effect, AL_EAXREVERB_ECHO_TIME, p.flEchoTime);
    efx.Effectf(effect, AL_EAXREVERB_ECHO_DEPTH, p.flEchoDepth);
    efx.Effectf(effect, AL_EAXREVERB_MODULATION_TIME, p.flModulationTime);
    efx.Effectf(effect, AL_EAXREVERB_MODULATION_DEPTH, p.flModulationDepth);
    efx.Effectf(effect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF);
    efx.Effectf(effect, AL_EAXREVERB_HFREFERENCE, p.flHFReference);
    efx.Effectf(effect, AL_EAXREVERB_LFREFERENCE, p.flLFReference);
    efx.Effectf(effect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
    efx.Effecti(effect, AL_EAXREVERB_DECAY_HFLIMIT, p.iDecayHFLimit);
    return;
  }
  // The standard reverb has no low-frequency, panning, echo, modulation or reference-frequency
  // parameters, so those fields of p have no effect on this path.
  efx.Effectf(effect, AL_REVERB_DENSITY, p.flDensity);
  efx.Effectf(effect, AL_REVERB_DIFFUSION, p.flDiffusion);
  efx.Effectf(effect, AL_REVERB_GAIN, p.flGain);
  efx.Effectf(effect, AL_REVERB_GAINHF, p.flGainHF);
  efx.Effectf(effect, AL_REVERB_DECAY_TIME, p.flDecayTime);
  efx.Effectf(effect, AL_REVERB_DECAY_HFRATIO, p.flDecayHFRatio);
  efx.Effectf(effect, AL_REVERB_REFLECTIONS_GAIN, p.flReflectionsGain);
  efx.Effectf(effect, AL_REVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
  efx.Effectf(effect, AL_REVERB_LATE_REVERB_GAIN, p.flLateReverbGain);
  efx.Effectf(effect, AL_REVERB_LATE_REVERB_DELAY, p.flLateReverbDelay);
  efx.Effectf(effect, AL_REVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF);
  efx.Effectf(effect, AL_REVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
  efx.Effecti(effect, AL_REVERB_DECAY_HFLIMIT, p.iDecayHFLimit);
}

// ---- the device ----

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::Open(Logger& log, const OpenAlOptions& options) {
  const char* requested = options.deviceName.empty() ? nullptr : options.deviceName.c_str();
  const std::string which = requested != nullptr ? " '" + options.deviceName + "'" : "";
  auto impl = std::make_unique<Impl>(log, options);
  impl->device = alcOpenDevice(requested);
  if (impl->device == nullptr) {
    log.Warning("Audio: no sound device{} could be opened; sound is silent (playback state and time are still tracked)",
                which);
    return nullptr;
  }
  if (alcIsExtensionPresent(impl->device, "ALC_EXT_EFX") != ALC_TRUE) {
    log.Warning("Audio: the sound device{} has no EFX for filters and effects; sound is silent", which);
    return nullptr;
  }
  // Asks for one send per effect kind; the list ends with 0. This is only a request, so the number
  // granted is read back below.
  const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, kSendKinds, 0};
  impl->context = alcCreateContext(impl->device, attributes);
  if (impl->context == nullptr) {
    log.Warning("Audio: the sound device{} gave no playback context; sound is silent", which);
    return nullptr;
  }
  // Looking up functions, testing effects and setting the listener all need a current context, so
  // this precedes them.
  impl->MakeCurrent();
  if (!impl->efx.Load()) {
    log.Warning("Audio: the sound device{} does not provide the EFX functions; sound is silent", which);
    return nullptr;
  }
  ALCint sends = 0;
  alcGetIntegerv(impl->device, ALC_MAX_AUXILIARY_SENDS, 1, &sends);
  impl->sends = std::clamp<int>(sends, 0, kSendKinds);
  // These tests call through efx, so they must follow Load.
  impl->eaxReverb = impl->EffectSupported(AL_EFFECT_EAXREVERB);
  impl->pitchShifter = impl->EffectSupported(AL_EFFECT_PITCH_SHIFTER);
  impl->canCheckConnected = alcIsExtensionPresent(impl->device, "ALC_EXT_disconnect") == ALC_TRUE;
  const ALCchar* name = alcGetString(impl->device, ALC_DEVICE_SPECIFIER);
  impl->deviceName = name != nullptr ? name : "";
  alListenerf(AL_GAIN, 1.0f);
  // Clears errors left by the setup, so that they are not reported later as playing errors.
  alGetError();
  log.Info("Audio: OpenAL device '{}' opened with {} effect sends", impl->deviceName, impl->sends);
  return std::unique_ptr<OpenAlAudioDevice>(new OpenAlAudioDevice(std::move(impl)));
}

OpenAlAudioDevice::OpenAlAudioDevice(std::unique_ptr<Impl> value) : impl(std::move(value)) {}

OpenAlAudioDevice::~OpenAlAudioDevice() {
  // The next device picks up from the tracked state, so bring it up to what
  // OpenAL has played; a change the device has not applied yet wins.
  if (!impl->connected) return;
  impl->MakeCurrent();
  for (AudioSource* source : GetSources()) {
    // Relies on OnAttached having made a channel for each source in GetSources(); at() throws if
    // one is missing.
    Channel& channel = *impl->channels.at(source);
    if (!channel.tracked && channel.transportApplied && channel.appliedTransport == source->GetTransportRevision()) {
      impl->ReadBack(channel);
    }
  }
}

// Drives one frame: checks the connection, updates or tracks each source, then frees unused
// buffers and reports errors. OpenAL keeps its own time, so unscaledDeltaTime is used only for
// sources that play silently.
void OpenAlAudioDevice::Update(float unscaledDeltaTime) {
  impl->MakeCurrent();
  // Drivers without the disconnect extension cannot be asked, so connected stays true for them.
  if (impl->connected && impl->canCheckConnected) {
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(impl->device, ALC_CONNECTED, 1, &connected);
    if (connected != ALC_TRUE) {
      impl->connected = false;
      impl->log.Warning("Audio: the sound device was disconnected; sound goes on silently");
    }
  }
  for (AudioSource* source : GetSources()) {
    Channel& channel = *impl->channels.at(source);
    // Tested per source, so a source without a voice is tracked while the others still play.
    if (!impl->connected || channel.tracked) {
      AdvanceTracked(*source, unscaledDeltaTime);
      continue;
    }
    impl->UpdateChannel(channel);
  }
  // Runs after the channels have let go of old clips, so a buffer can be freed in the same frame
  // as its last use.
  impl->SweepBuffers();
  impl->CheckErrors("playing");
}

// Asks OpenAL for the exact position, which may be ahead of the time stored at the last update. It
// returns the tracked time when OpenAL has nothing valid to say, such as after a seek that Update
// has not applied yet.
float OpenAlAudioDevice::GetPlaybackTime(const AudioSource& source) const {
  const auto it = impl->channels.find(&source);
  if (it == impl->channels.end()) return source.GetTrackedTime();
  const Channel& channel = *it->second;
  if (!impl->connected || channel.tracked || !channel.transportApplied ||
      channel.appliedTransport != source.GetTransportRevision() || !source.IsClipPlaying() || !channel.main.clip) {
    return source.GetTrackedTime();
  }
  impl->MakeCurrent();
  const ALint state = SourceState(channel.main.source);
  // A voice that has run out reports offset 0, which would look like a jump back to the start
  // before Update notices the end.
  if (state != AL_PLAYING && state != AL_PAUSED) return source.GetTrackedTime();
  ALfloat seconds = 0.0f;
  alGetSourcef(channel.main.source, AL_SEC_OFFSET, &seconds);
  return seconds;
}

const std::string& OpenAlAudioDevice::GetDeviceName() const { return impl->deviceName; }

int OpenAlAudioDevice::GetEffectSendCount() const { return impl->sends; }

// Counts paused voices too, as they still hold their place, and includes both clips and one-shots.
int OpenAlAudioDevice::GetActiveVoiceCount() const {
  impl->MakeCurrent();
  int count = 0;
  auto sounding = [](ALuint voice) {
    const ALint state = SourceState(voice);
    return state == AL_PLAYING || state == AL_PAUSED;
  };
  for (const auto& [source, channel] : impl->channels) {
    if (channel->main.source != 0 && sounding(channel->main.source)) ++count;
    for (const Voice& voice : channel->oneShots) count += sounding(voice.source) ? 1 : 0;
  }
  return count;
}

// Gives the source its channel and main voice. Playback does not start here: the fresh channel has
// nothing applied, so the next Update does it.
void OpenAlAudioDevice::OnAttached(AudioSource& source) {
  impl->MakeCurrent();
  auto channel = std::make_unique<Channel>();
  channel->source = &source;
  alGetError();
  alGenSources(1, &channel->main.source);
  // Without a voice the channel is still stored, marked as tracked, so Update and GetPlaybackTime
  // go on working for the source.
  if (alGetError() != AL_NO_ERROR) {
    channel->main.source = 0;
    channel->tracked = true;
    impl->WarnOnce("voices", "OpenAL has no more voices; further sources play silently");
  } else {
    ConfigureAs2D(channel->main.source);
  }
  impl->channels[&source] = std::move(channel);
}

// Must run while the source is still alive, because the channel points to it. The AL objects are
// released before the channel is erased, as Channel itself frees nothing in OpenAL.
void OpenAlAudioDevice::OnDetaching(AudioSource& source) {
  const auto it = impl->channels.find(&source);
  if (it == impl->channels.end()) return;
  impl->MakeCurrent();
  impl->ReleaseChannel(*it->second);
  impl->channels.erase(it);
}

// Listener gain scales every source in the context, so no channel has to be applied again.
void OpenAlAudioDevice::OnListenerVolumeChanged() {
  impl->MakeCurrent();
  alListenerf(AL_GAIN, GetListenerVolume());
}

// Returns a usable device even when Open fails; Open has already logged why, so the fallback adds
// no message.
std::unique_ptr<AudioDevice> CreateOpenAlAudioDevice(Logger& log, const OpenAlOptions& options) {
  if (auto device = OpenAlAudioDevice::Open(log, options)) return device;
  return CreateSilentAudioDevice();
}

}  // namespace engine
