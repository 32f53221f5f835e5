#pragma once

#include "engine/core/SceneSingleton.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class AnimatorController;
class Node;
class Renderer;
class World;
}  // namespace engine

namespace game {

class QB_AnimationHandler;

// The animation rigs of the game's characters, read once per World from
// content/animations/<rig>.anim and shared by every character of the rig.
class CharacterRigs : public engine::SceneSingleton<CharacterRigs> {
 public:
  static CharacterRigs& Of(engine::World& world);

  // Null when the file is missing or faulty (said once in the log); the
  // characters of that rig then stand still.
  std::shared_ptr<const engine::AnimatorController> Get(std::string_view rig);
  // Uses `controller` for `rig` from now on, instead of reading its file.
  void Put(std::string_view rig, std::shared_ptr<const engine::AnimatorController> controller);

 private:
  std::vector<std::pair<std::string, std::shared_ptr<const engine::AnimatorController>>> rigs;
};

// Puts an animation player for `rig` on `root` and the handler that character
// logic talks to, tinting `parts`.
QB_AnimationHandler& AttachCharacterAnimation(engine::Node& root, std::string_view rig,
                                              std::vector<engine::Renderer*> parts);

}  // namespace game
