/*
 * Samples one named clip at a time, adding frame time on each Update until the clip's length is
 * reached.
 */
#include "game/ui/GUIAnimPlayer.h"

#include "engine/core/World.h"

namespace DUroreduvi::GUI {

const GUIAnimClip* GUIAnimPlayer::GetClip(const std::string& name) const {
  auto it = clips.find(name);
  return it == clips.end() ? nullptr : &it->second;
}

void GUIAnimPlayer::Play(const std::string& name) {
  playing = GetClip(name);
  current = playing != nullptr ? name : std::string();
  elapsed = 0.0f;
  if (playing != nullptr && playing->sample) playing->sample(0.0f);
}

void GUIAnimPlayer::Update() {
  if (playing == nullptr) return;
  elapsed += GetWorld().GetTime().deltaTime;
  // The sample callback may call Play, so the clip is remembered and playback stops only if
  // playing still points to it afterwards.
  const GUIAnimClip* clip = playing;
  const bool done = elapsed >= clip->length;
  if (clip->sample) clip->sample(done ? clip->length : elapsed);
  if (done && playing == clip) playing = nullptr;
}

}  // namespace DUroreduvi::GUI
