#pragma once

#include "engine/animation/MeshAnimationPlayer.h"
#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/ShaderProperty.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Node;
}

namespace game {

struct SkinConfig;

// Drives the baked-mesh players of a character drawn from baked vertex
// animation: its body, and the gun and helmet that follow it.
class QB_MeshAnimatorManager : public engine::Component {
 public:
  // ---- authored ----
  engine::Node* rootSkinBody = nullptr;
  engine::Node* rootSkinGun = nullptr;
  engine::Node* bodyObject = nullptr;
  engine::Node* gunObject = nullptr;
  engine::MeshAnimationPlayer* skinBody = nullptr;
  engine::MeshAnimationPlayer* skinGun = nullptr;     // may be absent
  engine::MeshAnimationPlayer* skinHelmet = nullptr;  // may be absent
  // The baked animations and base mesh a skin's names are looked up in.
  std::vector<engine::BakedMeshAnimation> bakedAnimations;
  const engine::Mesh* bakedBaseMesh = nullptr;

  // ---- run time ----
  std::optional<engine::MaterialPropertyBlock> skinBodyBlock;
  engine::PropertyId colorID = 0;
  engine::PropertyId faceMainTexture = 0;
  std::string currentAnimName;
  std::int32_t currentBodySkin = 0;
  engine::Vector4 mainColor{1.0f, 1.0f, 1.0f, 1.0f};

  void Init();
  // The body plays the animation of exactly that name if it has one; the gun
  // follows only running animations (names containing "Run"); the helmet
  // follows every name it has. A player without the name is left as it was.
  void ChangeAnim(std::string_view name);
  // Tints the body's "Skin" and "Face" materials through its own overrides.
  void ChangeColor(engine::Vector4 color, bool isMainColor);
  void ChangeBodySkin(std::int32_t id);
  // Gives `player` the skin's frame rate, base mesh and animations (those of
  // its names found in bakedAnimations, in the skin's order) and restarts it.
  void CopyDataToMeshAnimator(engine::MeshAnimationPlayer& player, const SkinConfig& skin);
  void ResetAnim();
  void Clear();

 private:
  bool initialised = false;
};

}  // namespace game
