#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "engine/render/MaterialPropertyBlock.h"

#include <optional>
#include <string_view>
#include <vector>

namespace engine {
class Renderer;
}

namespace game {

// What character logic holds to animate and tint a character, whatever plays
// the model: it asks for an animation by name and for a tint, and the kind of
// handler turns that into what its model understands.
class QB_AnimationHandlerBase : public engine::Component {
 public:
  // The character's renderers. Our characters are put together from parts,
  // each its own renderer, so the tint goes over every part.
  std::vector<engine::Renderer*> m_renderer;

  // A name the model does not know changes nothing and raises no error.
  virtual void PlayAnimation(std::string_view i_triggerName) = 0;
  // Sets "_AnimColor" and "_BaseColor" in each renderer's own overrides; the
  // shared material is never touched, so every character keeps its own tint
  // and characters of one material still draw together.
  virtual void ChangeColor(engine::Vector4 i_newColor);
  // The animation the model shows now; empty when it plays none.
  virtual std::string_view PlayingAnimation() const = 0;

 protected:
  std::optional<engine::MaterialPropertyBlock> m_skinMaterialPropertyBlock;  // made on first use
};

}  // namespace game
