/*
 * Plays named baked animations on a character's body, gun and helmet, and tints the body through a
 * property block. Init must run before ChangeColor, which does nothing until then. ChangeAnim
 * remembers the last name asked for, and ChangeBodySkin uses it to play the same animation again
 * when the skin id changes.
 */
#include "game/effects/QB_MeshAnimatorManager.h"

#include "engine/core/Node.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/tables/SkinConfig.h"

namespace game {

namespace {

void PlayByName(engine::MeshAnimationPlayer& player, std::string_view name) {
  const int index = player.FindAnimation(name);
  if (index < 0) return;
  player.SetDefaultAnimation(index);
  player.Play(index);
}

engine::MeshRenderer* RendererOf(engine::MeshAnimationPlayer& player) {
  return player.meshRenderer != nullptr ? player.meshRenderer : player.GetNode().GetComponent<engine::MeshRenderer>();
}

}  // namespace

void QB_MeshAnimatorManager::Init() {
  skinBodyBlock.emplace();
  colorID = engine::ShaderProperty::AnimColor;
  faceMainTexture = engine::ShaderProperty::MainTexture;
  initialised = true;
}

void QB_MeshAnimatorManager::ChangeAnim(std::string_view name) {
  // Stored even when no player has the animation, so this is the last name requested rather than
  // proof that it is playing.
  currentAnimName = std::string(name);
  if (skinBody != nullptr) PlayByName(*skinBody, name);
  if (skinGun != nullptr && name.find("Run") != std::string_view::npos) PlayByName(*skinGun, name);
  if (skinHelmet != nullptr) PlayByName(*skinHelmet, name);
}

void QB_MeshAnimatorManager::ChangeColor(engine::Vector4 color, bool isMainColor) {
  if (!initialised || skinBody == nullptr) return;
  if (!skinBodyBlock) skinBodyBlock.emplace();
  engine::MeshRenderer* renderer = RendererOf(*skinBody);
  if (renderer == nullptr || renderer->GetSharedMaterial() == nullptr) return;
  // One material per renderer here; its name says which part of the model it paints.
  const std::string& material = renderer->GetSharedMaterial()->name;
  const bool skin = material.find("Skin") != std::string::npos;
  if (!skin && material.find("Face") == std::string::npos) return;
  // Reading the renderer's current overrides first keeps its other properties when the block is
  // written back with the new colour.
  renderer->GetPropertyBlock(*skinBodyBlock);
  skinBodyBlock->SetColor(colorID, color);
  renderer->SetPropertyBlock(*skinBodyBlock);
  if (skin && isMainColor) mainColor = color;
}

void QB_MeshAnimatorManager::ChangeBodySkin(std::int32_t id) {
  if (id == currentBodySkin) return;
  currentBodySkin = id;
  // The copy is needed because ChangeAnim overwrites currentAnimName and then still reads the view
  // it was given.
  if (!currentAnimName.empty()) ChangeAnim(std::string(currentAnimName));
}

void QB_MeshAnimatorManager::CopyDataToMeshAnimator(engine::MeshAnimationPlayer& player, const SkinConfig& skin) {
  player.FPS = static_cast<float>(skin.FPS);
  player.baseMesh = bakedBaseMesh;
  std::vector<engine::BakedMeshAnimation> list;
  // The first baked animation with a matching name is taken; a name without a match is dropped, so
  // the list can be shorter than the skin's.
  for (const std::string& name : skin.animations) {
    for (const engine::BakedMeshAnimation& baked : bakedAnimations) {
      if (baked.name == name) {
        list.push_back(baked);
        break;
      }
    }
  }
  player.SetAnimations(std::move(list));
  player.SetEnabled(false);
  player.SetEnabled(true);
}

void QB_MeshAnimatorManager::ResetAnim() {
  if (skinBody != nullptr) skinBody->Restart();
}

// Going back to skin 0 from another skin replays the current animation before the gun and helmet
// are hidden.
void QB_MeshAnimatorManager::Clear() {
  ChangeBodySkin(0);
  if (skinGun != nullptr) skinGun->GetNode().SetActive(false);
  if (skinHelmet != nullptr) skinHelmet->GetNode().SetActive(false);
}

}  // namespace game
