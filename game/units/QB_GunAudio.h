#pragma once

#include "engine/core/Component.h"

#include <memory>

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace game {

// Plays a gun clip on its own audio source and refuses another until the
// clip's length has passed, so rapid triggers never stack copies of a shot.
// Scene events (an animation event passing a clip) call PlaySound.
class QB_GunAudio : public engine::Component {
 public:
  // Scene setting; when left empty, the node's own source (added if it has none).
  engine::AudioSource* audioSource = nullptr;

  bool HadActive() const { return hadActive; }

  void PlaySound(std::shared_ptr<engine::AudioClip> clip);

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  engine::Routine ClearAfter(float seconds);

  bool hadActive = false;
  engine::RoutineHandle clearing;
};

}  // namespace game
