#include "game/units/QB_GunAudio.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"

#include <utility>

namespace game {

void QB_GunAudio::Awake() {
  if (audioSource != nullptr) return;
  audioSource = GetComponent<engine::AudioSource>();
  if (audioSource == nullptr) audioSource = &GetNode().AddComponent<engine::AudioSource>();
}

void QB_GunAudio::OnDisable() {
  // The clearing routine stops with the node; a gun that comes back must not stay silent.
  StopRoutine(clearing);
  hadActive = false;
}

void QB_GunAudio::PlaySound(std::shared_ptr<engine::AudioClip> clip) {
  if (hadActive) return;
  if (!clip || audioSource == nullptr || !IsActiveAndEnabled()) return;
  hadActive = true;
  // The wait is the clip's length in game seconds from now, whatever the
  // source's pitch: it paces triggers, not the sound itself.
  const float length = clip->GetLength();
  audioSource->SetClip(std::move(clip));
  audioSource->Play();
  clearing = StartRoutine(ClearAfter(length));
}

engine::Routine QB_GunAudio::ClearAfter(float seconds) {
  co_await engine::WaitSeconds{seconds};
  hadActive = false;
}

}  // namespace game
