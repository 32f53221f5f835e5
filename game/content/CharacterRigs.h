#pragma once

#include "engine/animation/AnimationMap.h"
#include "engine/core/SceneSingleton.h"
#include "engine/math/MathTypes.h"
#include "game/effects/AnimationInstancingController.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class AnimatorController;
class Material;
class Node;
class Renderer;
class World;
}  // namespace engine

namespace game {

class QB_AnimationHandler;
class QB_MeshAnimationHandler;

// A rig baked for drawing from an animation map: the merged model, one map
// holding every state, and one material per state, all reading that map, so a
// crowd of the kind draws in one call whatever each character is playing.
struct BakedCharacter {
  engine::AnimationAtlas atlas;
  std::vector<std::unique_ptr<engine::Material>> materials;
  std::vector<AnimationItem> items;  // one per state, in the rig's order
  std::string defaultAnim;            // the rig's default state
};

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

  // `rig` baked on the model `buildModel` puts below a root, once per World
  // and `name` (in a scratch World of its own, so the game's scene never
  // sees the model). Null when the rig is missing.
  const BakedCharacter* Baked(std::string_view name, std::string_view rig,
                              const std::function<void(engine::Node& root)>& buildModel);
  // The rigs baked so far, in the order they were first asked for.
  std::vector<std::pair<std::string, const BakedCharacter*>> BakedSoFar() const;

 private:
  std::vector<std::pair<std::string, std::shared_ptr<const engine::AnimatorController>>> rigs;
  std::vector<std::pair<std::string, std::unique_ptr<BakedCharacter>>> baked;
};

// Puts an animation player for `rig` on `root` and the handler that character
// logic talks to, tinting `parts`.
QB_AnimationHandler& AttachCharacterAnimation(engine::Node& root, std::string_view rig,
                                              std::vector<engine::Renderer*> parts);

// Puts the baked model of `kind` on a "Body" node below `model` (one
// renderer), the map player that drives it and the handler that character
// logic talks to, playing the rig's default state.
QB_MeshAnimationHandler& AttachBakedCharacter(engine::Node& root, engine::Node& model, const BakedCharacter& kind);
// Adds a "Helmet" part of `kind` (baked on the same rig) below `model` in its
// own colour, played along with the handler's body.
void AttachBakedHelmet(QB_MeshAnimationHandler& handler, engine::Node& model, const BakedCharacter& kind,
                       engine::Vector4 color);

}  // namespace game
