/*
 * Plays named clips on numbered channels, where a channel is an audio source on its own child
 * node. Start builds the channels through InitSound, which also empties the clip table, so clips
 * have to be registered after it and before they are played. The play, stop, mute and filter
 * methods find their source through GetAudioSource, which returns null for an unknown number.
 * Filters are components on the channel's node, so they belong to that channel alone. Callbacks
 * that may run late go through lifeToken and do nothing once the manager is gone.
 */
#include "game/audio/SoundManagerBase.h"

#include "engine/assets/Assets.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/net/WebRequestService.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <utility>

namespace DUroreduvi::Sound {

namespace {

// RemoveAllFilters and the debug buttons walk this list, so a new kind has to be added here as
// well as to the switches. The order is also the order of the buttons.
constexpr std::array<FilterEnum, 6> kFilterKinds = {FilterEnum::LOWPASS, FilterEnum::HIGHPASS,
                                                    FilterEnum::DISTORTION, FilterEnum::ECHO,
                                                    FilterEnum::CHORUS, FilterEnum::REVERB};

template <class T>
T* FirstLive(engine::Node& node) {
  // A filter that RemoveFilter has destroyed may still be listed until the frame ends. Skipping it
  // keeps a dying filter from being found again.
  for (T* filter : node.GetComponents<T>()) {
    if (!filter->IsDestroyed()) return filter;
  }
  return nullptr;
}

template <class T>
T& FirstLiveOrAdd(engine::Node& node) {
  // Removing a filter and applying it again in the same frame therefore adds a fresh component
  // instead of configuring the one about to go.
  if (T* found = FirstLive<T>(node)) return *found;
  return node.AddComponent<T>();
}

// The test values the debug "Set" buttons apply.
FilterValue DebugValue(FilterEnum kind) {
  switch (kind) {
    // Each kind must return the alternative that ApplyFilter expects for it. A value of another
    // type would be refused with a warning and the button would do nothing.
    case FilterEnum::LOWPASS: return 200.0f;
    case FilterEnum::HIGHPASS: return 10.0f;
    case FilterEnum::DISTORTION: return 0.0f;
    case FilterEnum::ECHO: return EchoParam{500.0f, 0.5f, 1.0f, 1.0f};
    case FilterEnum::CHORUS: return ChorusParam{0.5f, 0.5f, 0.5f, 0.5f, 40.0f, 0.8f, 0.03f};
    case FilterEnum::REVERB: break;
  }
  // REVERB arrives here. Only the preset differs from the defaults of ReverbParam.
  ReverbParam concertHall;
  concertHall.reverbPreset = engine::AudioReverbPreset::Concerthall;
  return concertHall;
}

}  // namespace

// These names become part of the debug labels, which PressDebugButton compares as text, so two
// kinds must not share a name.
std::string_view FilterName(FilterEnum kind) {
  switch (kind) {
    case FilterEnum::LOWPASS: return "LOWPASS";
    case FilterEnum::HIGHPASS: return "HIGHPASS";
    case FilterEnum::DISTORTION: return "DISTORTION";
    case FilterEnum::ECHO: return "ECHO";
    case FilterEnum::CHORUS: return "CHORUS";
    case FilterEnum::REVERB: return "REVERB";
  }
  return "UNKNOWN";
}

// The token holds a pointer back to this object. Callbacks keep a weak reference to it, which has
// expired once the manager is freed and leads to null once OnDestroy has run.
SoundManagerBase::SoundManagerBase() : lifeToken(std::make_shared<SoundManagerBase*>(this)) {}

SoundManagerBase::~SoundManagerBase() = default;

void SoundManagerBase::Start() {
  // The first channel of the short-effect pool: with 12 channels, 4 of them for short effects, it
  // is 8. The pool is the top end of the channel range.
  lastShortEffectChannelPlayed = numberOfChannels - numberOfShortEffectChannels;
  // A derived Start must call this one before it loads clips, because InitSound clears the clip
  // table.
  InitSound();
  if (enableDebugButton) BuildDebugButtons();
}

void SoundManagerBase::OnDestroy() {
  // Pitch slides write into channel sources that go with this node.
  for (auto& [number, source] : soundChannels) GetWorld().GetTweens().KillTarget(source);
  *lifeToken = nullptr;
  SceneSingleton::OnDestroy();
}

// Builds channels 0 to numberOfChannels - 1. Clips registered earlier are forgotten too and must
// be loaded again.
void SoundManagerBase::InitSound() {
  // Called again, it replaces the channels rather than leaving the old ones playing.
  for (auto& [number, source] : soundChannels) {
    // A running slide from DistordSound holds the raw source pointer, so it has to end before the
    // node is destroyed.
    GetWorld().GetTweens().KillTarget(source);
    source->Stop();
    GetWorld().Destroy(source->GetNode());
  }
  // The nodes own the sources and the map only points at them, so the old pointers must not stay
  // behind.
  soundChannels.clear();
  soundClips.clear();
  for (int k = 0; k < numberOfChannels; ++k) {
    // As children of this node the channels go when it goes. A node per channel also keeps one
    // channel's filters off the others.
    engine::Node& child = GetWorld().CreateNode(fmt::format("Normal channel {}", k), &GetNode());
    auto& source = child.AddComponent<engine::AudioSource>();
    if (isUseMixer) source.SetOutputMixer(audioMixer);
    source.SetPlayOnAwake(false);
    soundChannels[k] = &source;
  }
}

void SoundManagerBase::LoadSound(const std::string& clipName, std::shared_ptr<engine::AudioClip> clip) {
  // A name already in use is given the new clip. A null clip is stored as it is, so the name then
  // exists without any sound.
  soundClips[clipName] = std::move(clip);
}

void SoundManagerBase::LoadSound_Local(const std::string& clipName, const std::string& path) {
  // Local means local: only a path that already is a file:// address is kept as it is.
  const std::string url = path.starts_with("file://") ? path : "file://" + path;
  // The request service is created on first use and kept for later loads.
  if (!requests) requests = std::make_unique<engine::WebRequestService>(GetWorld().GetDispatcher(), GetWorld().GetLog());
  std::weak_ptr<SoundManagerBase*> token = lifeToken;
  // The clip can be played under its name only after this callback has run. The callback captures
  // the token rather than this, since the manager may be destroyed while the request is pending.
  requests->Get(url, [token, clipName](engine::WebRequest& request) {
    auto alive = token.lock();
    // Both tests are needed: the lock fails when the manager has been freed, and the inner pointer
    // is null when it was destroyed but still sits in memory.
    if (!alive || *alive == nullptr) return;
    SoundManagerBase& self = **alive;
    engine::Logger& log = self.GetWorld().GetLog();
    if (request.HasError()) {
      log.Warning("LoadSound_Local: {} could not be read: {}", request.Url(), request.Error());
      return;
    }
    auto clip = engine::AudioClip::LoadBytes(clipName, request.Data(), log);
    // If the bytes do not decode to a clip, whatever was registered under this name stays.
    if (clip) self.LoadSound(clipName, std::move(clip));
  });
}

void SoundManagerBase::LoadSoundStreamingAsset(
    const std::string& url, const std::function<void(std::shared_ptr<engine::AudioClip>)>& callback) {
  engine::Assets& assets = GetWorld().GetAssets();
  GetWorld().GetLog().Info("LoadSoundStreamingAsset:{}", (assets.ContentRoot() / url).string());
  // Assets keeps the read inside the content folder (no absolute paths, no "..").
  auto clip = engine::AudioClip::LoadContent(assets, url, GetWorld().GetLog());
  // The clip is handed over before this method returns and is not registered, so the callback has
  // to call LoadSound to make it playable by name. It should also test the clip for null.
  if (callback) callback(std::move(clip));
}

void SoundManagerBase::LoadSoundFromURL(const std::string& /*clipName*/, const std::string& /*url*/) {}

void SoundManagerBase::UnloadSound(const std::string& clipName) { soundClips.erase(clipName); }

void SoundManagerBase::UnloadAllSound(int /*soundID*/) { soundClips.clear(); }

void SoundManagerBase::RemoveCachedSound(int channel) {
  engine::AudioSource* source = GetAudioSource(channel);
  if (source == nullptr) return;
  source->Stop();
  // The clip is held in a local before the source lets go of it, so it can still be compared with
  // the table. If it was loaded as both "a" and "b", both names disappear.
  const std::shared_ptr<engine::AudioClip> clip = source->GetClip();
  source->SetClip(nullptr);
  // A destroyed clip is gone for every name it was registered under.
  if (clip) std::erase_if(soundClips, [&clip](const auto& entry) { return entry.second == clip; });
}

// Unlike RemoveCachedSound, this leaves the clip table alone, so the same name can be played again
// without loading.
void SoundManagerBase::UnloadAudioClip(int channel) {
  engine::AudioSource* source = GetAudioSource(channel);
  if (source == nullptr) return;
  source->Stop();
  source->SetClip(nullptr);
}

// Without a channel number, this stops channel 0 and forgets the clip held by an AudioSource on
// the manager's own node, not by a channel child.
void SoundManagerBase::RemoveCachedSound() {
  if (engine::AudioSource* first = GetAudioSource(0)) first->Stop();
  auto* own = GetNode().GetComponent<engine::AudioSource>();
  if (own == nullptr) return;
  const std::shared_ptr<engine::AudioClip> clip = own->GetClip();
  own->SetClip(nullptr);
  if (clip) std::erase_if(soundClips, [&clip](const auto& entry) { return entry.second == clip; });
}

// ---- playing ----

void SoundManagerBase::SetSoundTime(int channelID, float timePos) {
  engine::AudioSource* source = GetAudioSource(channelID);
  if (source == nullptr || !source->GetClip()) return;
  // The end itself is out of range: in a 3 second clip 2.9 is accepted, while 3.0 leaves the
  // position unchanged.
  if (timePos < source->GetClip()->GetLength()) source->SetTime(timePos);
}

void SoundManagerBase::SetSoundSpeed(int channelID, float speed) {
  engine::AudioSource* source = GetAudioSource(channelID);
  if (source == nullptr) return;
  source->SetPitch(speed);
  // The mixer's pitch shifter undoes the change of pitch, leaving only the
  // change of tempo. It follows the pitch the source took (clamped), so the
  // two always cancel; a source held still (pitch 0) has nothing to undo.
  const float applied = source->GetPitch();
  if (isUseMixer && source->GetOutputMixer() && applied > 0.0f) {
    // A speed of 1.25 sets the shifter to 0.8, and a speed of 2 sets it to 0.5, if the source
    // takes those pitches.
    source->GetOutputMixer()->SetFloat("Master.Pitch", 1.0f / applied);
  }
}

// StopSound calls this as well, so a changed speed does not carry over to the next clip on the
// channel.
void SoundManagerBase::ResetSoundSpeed(int chanelID) {
  engine::AudioSource* source = GetAudioSource(chanelID);
  if (source == nullptr) return;
  source->SetPitch(1.0f);
  if (isUseMixer && source->GetOutputMixer()) source->GetOutputMixer()->SetFloat("Master.Pitch", 1.0f);
}

void SoundManagerBase::SetSoundOnAllChanels() {
  // The play methods never call SetMute, so a muted channel has to be unmuted explicitly.
  for (auto& [number, source] : soundChannels) source->SetMute(false);
}

void SoundManagerBase::SetSoundOffAllChanels() {
  for (auto& [number, source] : soundChannels) source->SetMute(true);
}

void SoundManagerBase::SetSoundOn(int chanel) {
  engine::AudioSource* source = GetAudioSource(chanel);
  // A wrong channel number is logged here, while the speed and pause methods ignore it silently.
  if (source == nullptr) {
    GetWorld().GetLog().Error("Sound chanel is invalid");
    return;
  }
  source->SetMute(false);
}

void SoundManagerBase::SetSoundOff(int chanel) {
  engine::AudioSource* source = GetAudioSource(chanel);
  if (source == nullptr) {
    GetWorld().GetLog().Error("Sound chanel is invalid");
    return;
  }
  source->SetMute(true);
}

void SoundManagerBase::PlaySoundAt(const std::string& clipName, int chanelID, float timePos, bool isLoop) {
  engine::AudioSource* source = GetAudioSource(chanelID);
  auto clip = soundClips.find(clipName);
  // Both lookups are reported before the return, so a call with a wrong channel and a wrong name
  // logs two errors.
  if (source == nullptr) GetWorld().GetLog().Error("doesnt contain channel ID: {}", chanelID);
  if (clip == soundClips.end()) GetWorld().GetLog().Error("doesnt contain clip name :{}", clipName);
  if (source == nullptr || clip == soundClips.end()) return;
  source->Stop();
  source->SetClip(clip->second);
  source->SetTime(timePos);
  // Volume is not set, so the channel keeps what an earlier PlaySound gave it, for example 0.1
  // after quiet music.
  source->SetLoop(isLoop);
  source->Play();
}

void SoundManagerBase::PlaySound(const std::string& clipName, int chanelID, bool isLoop, float vol,
                                 bool playOneShot) {
  auto clip = soundClips.find(clipName);
  // A one-shot goes to channel 0 whatever chanelID and isLoop say, and it does not replace the
  // clip set there. With an unknown name the code falls through to the silent return below.
  if (playOneShot && !soundChannels.empty() && clip != soundClips.end()) {
    if (engine::AudioSource* first = GetAudioSource(0)) first->PlayOneShot(clip->second, vol);
    return;
  }
  engine::AudioSource* source = GetAudioSource(chanelID);
  if (source == nullptr || clip == soundClips.end()) return;
  // Stopping also rewinds a paused channel, so the clip always starts from the top.
  source->Stop();
  source->SetClip(clip->second);
  source->SetLoop(isLoop);
  source->SetVolume(vol);
  source->Play();
}

void SoundManagerBase::PlayShortEffect(const std::string& clipName) {
  // The counter is the next channel to use and may rest one past the end between calls. With
  // channels 8 to 11 as the pool, four effects take 8, 9, 10 and 11, the counter reaches 12, and
  // the fifth effect wraps to 8, cutting off the first if it still sounds.
  if (lastShortEffectChannelPlayed >= numberOfChannels) {
    lastShortEffectChannelPlayed = numberOfChannels - numberOfShortEffectChannels;
  }
  engine::AudioSource* source = GetAudioSource(lastShortEffectChannelPlayed);
  if (source == nullptr) {
    GetWorld().GetLog().Error("doesnt contain channel ID: {}", lastShortEffectChannelPlayed);
    return;
  }
  auto clip = soundClips.find(clipName);
  if (clip == soundClips.end()) {
    GetWorld().GetLog().Error("doesnt contain clip name :{}", clipName);
    return;
  }
  // Loop and volume are left as the channel has them, since only the clip changes.
  source->Stop();
  source->SetClip(clip->second);
  source->Play();
  // Only an effect that was started moves the counter, so an unknown clip name does not use up a
  // turn.
  ++lastShortEffectChannelPlayed;
}

void SoundManagerBase::StopSound(int chanelID) {
  engine::AudioSource* source = GetAudioSource(chanelID);
  if (source == nullptr) return;
  source->Stop();
  ResetSoundSpeed(chanelID);
}

void SoundManagerBase::StopAllSound() {
  // Going through StopSound also resets each channel's speed. It does not change the map, so the
  // loop stays valid.
  for (auto& [number, source] : soundChannels) StopSound(number);
}

void SoundManagerBase::PauseSound(int chanelID) {
  if (engine::AudioSource* source = GetAudioSource(chanelID)) source->Pause();
}

void SoundManagerBase::ResumeSound(int chanelID) {
  if (engine::AudioSource* source = GetAudioSource(chanelID)) source->UnPause();
}

void SoundManagerBase::ResumeSoundAt(int chanelID, float timePos) {
  engine::AudioSource* source = GetAudioSource(chanelID);
  if (source == nullptr) return;
  source->SetTime(timePos);
  // A paused channel continues from the new position, and a stopped one that still has a clip is
  // started. One that is already playing has only its position moved.
  if (source->IsPaused()) {
    source->UnPause();
  } else if (!source->IsClipPlaying() && source->GetClip()) {
    source->Play();
  }
}

// ---- queries ----

bool SoundManagerBase::IsPlaying(int chanelID) const {
  const engine::AudioSource* source = GetAudioSource(chanelID);
  return source != nullptr && source->IsPlaying();
}

float SoundManagerBase::GetAudioLength(int channelID) const {
  const engine::AudioSource* source = GetAudioSource(channelID);
  // Zero stands for both an unknown channel and a channel without a clip.
  return source != nullptr && source->GetClip() ? source->GetClip()->GetLength() : 0.0f;
}

float SoundManagerBase::GetAudioLength(const std::string& clipName) const {
  auto clip = soundClips.find(clipName);
  // The second test covers names that were registered with a null clip.
  return clip != soundClips.end() && clip->second ? clip->second->GetLength() : 0.0f;
}

engine::AudioSource* SoundManagerBase::GetAudioSource(int chanelID) const {
  // Uses find because operator[] would insert a null source for an unknown number, and the loops
  // over soundChannels use their pointers without a test. Callers must check the result and must
  // not keep it past InitSound, which replaces the sources.
  auto found = soundChannels.find(chanelID);
  return found != soundChannels.end() ? found->second : nullptr;
}

// ---- effects ----

void SoundManagerBase::DistordSound(int channelID, float duration) {
  engine::AudioSource* source = GetAudioSource(channelID);
  if (source == nullptr) return;
  const float remembered = source->GetPitch();
  // The pitch slides to 0.5 over duration and then jumps back: from 1.0 it falls to 0.5 and
  // returns to 1.0 at once. SetTarget ties the slide to the source so that KillTarget can find it.
  // Without that, the lambdas could write to a source that no longer exists.
  GetWorld()
      .GetTweens()
      .To([source] { return source->GetPitch(); }, [source](float pitch) { source->SetPitch(pitch); }, 0.5f,
          duration)
      .SetTarget(source)
      .OnComplete([source, remembered] { source->SetPitch(remembered); });
}

// Null means that the channel has no live filter of this kind, including one removed earlier in
// the same frame.
engine::AudioFilter* SoundManagerBase::FindFilter(engine::AudioSource& source, FilterEnum kind) const {
  engine::Node& node = source.GetNode();
  switch (kind) {
    case FilterEnum::LOWPASS: return FirstLive<engine::AudioLowPassFilter>(node);
    case FilterEnum::HIGHPASS: return FirstLive<engine::AudioHighPassFilter>(node);
    case FilterEnum::DISTORTION: return FirstLive<engine::AudioDistortionFilter>(node);
    case FilterEnum::ECHO: return FirstLive<engine::AudioEchoFilter>(node);
    case FilterEnum::CHORUS: return FirstLive<engine::AudioChorusFilter>(node);
    case FilterEnum::REVERB: return FirstLive<engine::AudioReverbFilter>(node);
  }
  return nullptr;
}

engine::AudioFilter& SoundManagerBase::FindOrAddFilter(engine::AudioSource& source, FilterEnum kind) {
  engine::Node& node = source.GetNode();
  switch (kind) {
    case FilterEnum::LOWPASS: return FirstLiveOrAdd<engine::AudioLowPassFilter>(node);
    case FilterEnum::HIGHPASS: return FirstLiveOrAdd<engine::AudioHighPassFilter>(node);
    case FilterEnum::DISTORTION: return FirstLiveOrAdd<engine::AudioDistortionFilter>(node);
    case FilterEnum::ECHO: return FirstLiveOrAdd<engine::AudioEchoFilter>(node);
    case FilterEnum::CHORUS: return FirstLiveOrAdd<engine::AudioChorusFilter>(node);
    case FilterEnum::REVERB: break;
  }
  // REVERB breaks out of the switch to this line, because a function that returns a reference
  // needs a return after the switch.
  return FirstLiveOrAdd<engine::AudioReverbFilter>(node);
}

// All the Apply methods end up here. The value must hold the type that belongs to kind: a float
// for the first three, otherwise the matching parameter struct.
void SoundManagerBase::ApplyFilter(int channelId, FilterEnum kind, const FilterValue& value) {
  engine::AudioSource* source = GetAudioSource(channelId);
  if (source == nullptr) return;
  const bool wantsFloat = kind == FilterEnum::LOWPASS || kind == FilterEnum::HIGHPASS || kind == FilterEnum::DISTORTION;
  const bool fits = wantsFloat ? std::holds_alternative<float>(value)
                    : kind == FilterEnum::ECHO   ? std::holds_alternative<EchoParam>(value)
                    : kind == FilterEnum::CHORUS ? std::holds_alternative<ChorusParam>(value)
                                                 : std::holds_alternative<ReverbParam>(value);
  // Checked before the filter is looked up, so a float sent to ECHO does not leave a new,
  // unconfigured filter behind. It also keeps std::get below from throwing.
  if (!fits) {
    GetWorld().GetLog().Warning("ApplyFilter: channel {} got settings of another kind for {}; ignored", channelId,
                                FilterName(kind));
    return;
  }
  engine::AudioFilter& filter = FindOrAddFilter(*source, kind);
  // The casts are valid because FindOrAddFilter returned the component type for this same kind.
  // Both switches have to change together.
  switch (kind) {
    case FilterEnum::LOWPASS:
      static_cast<engine::AudioLowPassFilter&>(filter).SetCutoffFrequency(std::get<float>(value));
      break;
    case FilterEnum::HIGHPASS:
      static_cast<engine::AudioHighPassFilter&>(filter).SetCutoffFrequency(std::get<float>(value));
      break;
    case FilterEnum::DISTORTION:
      // The level is limited to 0 to 1, so 1.5 is applied as 1. The cutoff frequencies above are
      // passed on as given.
      static_cast<engine::AudioDistortionFilter&>(filter).SetDistortionLevel(
          std::clamp(std::get<float>(value), 0.0f, 1.0f));
      break;
    case FilterEnum::ECHO: {
      auto& echo = static_cast<engine::AudioEchoFilter&>(filter);
      const auto& param = std::get<EchoParam>(value);
      echo.SetDelay(param.delay);
      echo.SetDecayRatio(param.decayRatio);
      echo.SetDryMix(param.dryMix);
      echo.SetWetMix(param.wetMix);
      break;
    }
    case FilterEnum::CHORUS: {
      auto& chorus = static_cast<engine::AudioChorusFilter&>(filter);
      const auto& param = std::get<ChorusParam>(value);
      chorus.SetDryMix(param.dryMix);
      chorus.SetWetMix1(param.wetMix1);
      chorus.SetWetMix2(param.wetMix2);
      chorus.SetWetMix3(param.wetMix3);
      chorus.SetDelay(param.delay);
      chorus.SetRate(param.rate);
      chorus.SetDepth(param.depth);
      break;
    }
    case FilterEnum::REVERB: {
      auto& reverb = static_cast<engine::AudioReverbFilter&>(filter);
      const auto& param = std::get<ReverbParam>(value);
      reverb.SetHfReference(param.hfReference);
      reverb.SetDensity(param.density);
      reverb.SetDiffusion(param.diffusion);
      reverb.SetReverbDelay(param.reverbDelay);
      reverb.SetReverbLevel(param.reverbLevel);
      reverb.SetReflectionsDelay(param.reflectionsDelay);
      reverb.SetReflectionsLevel(param.reflectionsLevel);
      reverb.SetDecayHFRatio(param.decayHFRatio);
      reverb.SetDecayTime(param.decayTime);
      reverb.SetRoomHF(param.roomHF);
      reverb.SetRoom(param.room);
      reverb.SetDryLevel(param.dryLevel);
      reverb.SetReverbPreset(param.reverbPreset);
      reverb.SetRoomLF(param.roomLF);
      reverb.SetLfReference(param.lfReference);
      break;
    }
  }
}

void SoundManagerBase::ApplyLowpass(int channelId, float cutoffFrequency) {
  ApplyFilter(channelId, FilterEnum::LOWPASS, cutoffFrequency);
}

void SoundManagerBase::ApplyHighpass(int channelId, float cutoffFrequency) {
  ApplyFilter(channelId, FilterEnum::HIGHPASS, cutoffFrequency);
}

void SoundManagerBase::ApplyDistortion(int channelId, float level) {
  ApplyFilter(channelId, FilterEnum::DISTORTION, level);
}

void SoundManagerBase::ApplyEcho(int channelId, const EchoParam& param) {
  ApplyFilter(channelId, FilterEnum::ECHO, param);
}

void SoundManagerBase::ApplyChorus(int channelId, const ChorusParam& param) {
  ApplyFilter(channelId, FilterEnum::CHORUS, param);
}

void SoundManagerBase::ApplyReverb(int channelId, ReverbParam param) {
  // Custom settings are sent as User, whatever preset the argument carries. The parameter is a
  // copy, so the caller's struct does not change.
  param.reverbPreset = engine::AudioReverbPreset::User;
  ApplyFilter(channelId, FilterEnum::REVERB, param);
}

void SoundManagerBase::ApplyReverb(int channelId, engine::AudioReverbPreset preset) {
  ReverbParam param;
  param.reverbPreset = preset;
  // Calls ApplyFilter directly, since the other overload would replace the preset with User. The
  // remaining fields keep their defaults.
  ApplyFilter(channelId, FilterEnum::REVERB, param);
}

void SoundManagerBase::RemoveFilter(int channelId, FilterEnum kind) {
  engine::AudioSource* source = GetAudioSource(channelId);
  if (source == nullptr) return;
  // Nothing happens if the filter is absent or already on its way out, so a second call in the
  // same frame is harmless.
  if (engine::AudioFilter* filter = FindFilter(*source, kind)) {
    // Disabled at once so the sound changes now; the component goes at the end of the frame.
    filter->SetEnabled(false);
    GetWorld().Destroy(*filter);
  }
}

void SoundManagerBase::RemoveAllFilters(int channelId) {
  for (FilterEnum kind : kFilterKinds) RemoveFilter(channelId, kind);
}

// ---- debug buttons ----

std::vector<std::string> SoundManagerBase::DebugButtonLabels() {
  std::vector<std::string> labels;
  // Two labels per kind, "Set LOWPASS", "Remove LOWPASS" and so on, make twelve in all.
  for (FilterEnum kind : kFilterKinds) {
    labels.push_back(fmt::format("Set {}", FilterName(kind)));
    labels.push_back(fmt::format("Remove {}", FilterName(kind)));
  }
  return labels;
}

bool SoundManagerBase::PressDebugButton(std::string_view label) {
  for (FilterEnum kind : kFilterKinds) {
    // The text must match DebugButtonLabels exactly. If the wording changes in one place only, the
    // button finds no match and the method returns false. The buttons act on channel 0.
    if (label == fmt::format("Set {}", FilterName(kind))) {
      ApplyFilter(0, kind, DebugValue(kind));
      return true;
    }
    if (label == fmt::format("Remove {}", FilterName(kind))) {
      RemoveFilter(0, kind);
      return true;
    }
  }
  return false;
}

void SoundManagerBase::BuildDebugButtons() {
  // A column of buttons down the left edge, above every screen.
  engine::Canvas& canvas = engine::CreateCanvas(GetWorld(), "Sound debug buttons", 1000, &GetNode());
  const std::vector<std::string> labels = DebugButtonLabels();
  for (size_t i = 0; i < labels.size(); ++i) {
    engine::Node& buttonNode = engine::CreateUiNode(GetWorld(), labels[i], &canvas.GetNode());
    auto& rect = *buttonNode.GetComponent<engine::RectTransform>();
    rect.anchorMin = rect.anchorMax = glm::vec2(0.0f, 1.0f);
    rect.pivot = glm::vec2(0.0f, 1.0f);
    rect.sizeDelta = glm::vec2(320.0f, 70.0f);
    // Buttons are 70 high and placed 80 apart, which leaves gaps of 10. The first is at -20 and
    // the twelfth, with i = 11, at -900.
    rect.anchoredPosition = glm::vec2(20.0f, -20.0f - 80.0f * static_cast<float>(i));
    buttonNode.AddComponent<engine::Image>().color = glm::vec4(0.1f, 0.1f, 0.1f, 0.7f);
    auto& button = buttonNode.AddComponent<engine::Button>();
    std::weak_ptr<SoundManagerBase*> token = lifeToken;
    // The label is copied into the listener because labels is local and gone by the time of a
    // click. The token covers a click that arrives after the manager was destroyed.
    button.onClick.AddListener([token, label = labels[i]] {
      auto alive = token.lock();
      if (alive && *alive != nullptr) (*alive)->PressDebugButton(label);
    });
    engine::Node& captionNode = engine::CreateUiNode(GetWorld(), "Label", &buttonNode);
    auto& caption = *captionNode.GetComponent<engine::RectTransform>();
    caption.anchorMin = glm::vec2(0.0f);
    caption.anchorMax = glm::vec2(1.0f);
    caption.sizeDelta = glm::vec2(0.0f);
    auto& text = captionNode.AddComponent<engine::Text>();
    // The caption shows the same string that the listener passes on, so the visible text is the
    // command.
    text.text = labels[i];
    text.fontSize = 32.0f;
    text.alignment = engine::TextAnchor::MiddleCenter;
  }
}

}  // namespace DUroreduvi::Sound
