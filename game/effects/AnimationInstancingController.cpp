/*
 * Plays baked clips by advancing a time and handing it to the shader, through the renderer's own
 * overrides or through the shared material. Set charMesh and call Init before SetAnim, which picks
 * the item, its mesh and its material; OnUpdate then moves the time on until a clip that does not
 * loop ends. currentAnimPlaying points into animDatas, so that vector must not be changed while a
 * clip is current.
 */
#include "game/effects/AnimationInstancingController.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include <cmath>

namespace game {

void AnimationInstancingController::Init() {
  propertyBlock.Clear();
  currentAnimPlaying = nullptr;
  // Copied from charMesh at this moment; if that is still null, SetAnim skips the mesh swap.
  meshFilter = charMesh;
}

const AnimationItem* AnimationInstancingController::Find(std::string_view key) const {
  for (const AnimationItem& item : animDatas) {
    if (item.AnimName == key) return &item;
  }
  return nullptr;
}

void AnimationInstancingController::SetAnim(std::string_view key, bool loop, bool usePropertyBlock,
                                            float percentStart, std::function<void()> onComplete) {
  // A looped request for the current key returns before anything is touched, so the clip keeps its
  // phase. Without loop, the same key starts again.
  if (loop && currentAnimPlaying != nullptr && currentAnimPlaying->AnimName == key) return;
  const AnimationItem* found = Find(key);
  if (found == nullptr) {
    GetWorld().GetLog().Error("Anim: {} not exist!", key);
    return;
  }
  isLoop = loop;
  // Set before SetPropertyData, which chooses its path by this flag and fills the animLength used
  // below.
  isUsePropertyBlock = usePropertyBlock;
  currentAnimPlaying = found;
  if (meshFilter != nullptr && found->ModelMesh != nullptr) meshFilter->SetMesh(found->ModelMesh);
  SetPropertyData(found->AnimMaterial);
  onAnimDone = std::move(onComplete);
  isStop = false;
  // A length of 2 and a percentStart of 0.25 start the clip at 0.5.
  totalTimePlay = animLength * percentStart;
  proccessAnim = animLength > 0.0f ? std::fmod(totalTimePlay, animLength) : 0.0f;
  WriteTime();
}

void AnimationInstancingController::SetPropertyData(engine::Material* material) {
  if (charMesh == nullptr) return;
  charMesh->SetSharedMaterial(material);
  if (isUsePropertyBlock) {
    // The renderer's overrides carry the character's tint as well: only the
    // time starts again, and the length is the new clip's.
    charMesh->GetPropertyBlock(propertyBlock);
    animLength = material != nullptr ? material->GetFloat(animLenId) : 0.0f;
    // Only a placeholder when called from SetAnim, whose WriteTime then sets the real start time.
    propertyBlock.SetFloat(animTimeId, 0.0f);
    propertyBlock.SetFloat(animLenId, animLength);
    charMesh->SetPropertyBlock(propertyBlock);
  } else {
    const engine::Material* shared = charMesh->GetSharedMaterial();
    animLength = shared != nullptr ? shared->GetFloat(animLenId) : 0.0f;
  }
}

void AnimationInstancingController::OnUpdate(float deltaTime) {
  if (isStop || currentAnimPlaying == nullptr) return;
  totalTimePlay += playSpeed * deltaTime;
  proccessAnim = animLength > 0.0f ? std::fmod(totalTimePlay, animLength) : 0.0f;
  // Judged on the time played, not the wrapped time: a step that jumps past
  // the end must still stop a clip that does not loop.
  if (!isLoop && totalTimePlay >= kStopAt * animLength) {
    // Set before the callback, so that a SetAnim made from it can clear the flag again. A length
    // of 2 stops at 1.96, and a length of 0 on the first update.
    isStop = true;
    if (onAnimDone) {
      // A copy is called because SetAnim inside the callback replaces onAnimDone, which would
      // destroy the function while it runs.
      const std::function<void()> done = onAnimDone;
      done();
    }
    // The time is not written here: a step to 2.1 in a clip of length 2 would wrap to 0.1 and show
    // its start.
    return;
  }
  WriteTime();
}

void AnimationInstancingController::WriteTime() {
  if (charMesh == nullptr) return;
  if (isUsePropertyBlock) {
    charMesh->SetPropertyFloat(animTimeId, proccessAnim);
  } else if (charMesh->GetSharedMaterial() != nullptr) {
    // This changes the shared material, so other renderers using it without their own time
    // override show the same moment.
    charMesh->GetSharedMaterial()->SetFloat(animTimeId, proccessAnim);
  }
}

void AnimationInstancingController::SetColor(engine::Vector4 color) {
  // Fetched first so that the time and length overrides survive the new tint.
  if (charMesh != nullptr) charMesh->GetPropertyBlock(propertyBlock);
  propertyBlock.SetColor(customColorId, color);
  if (charMesh != nullptr) charMesh->SetPropertyBlock(propertyBlock);
}

void AnimationInstancingController::Enable(bool value) {
  if (charMesh != nullptr) charMesh->GetNode().SetActive(value);
}

void AnimationInstancingController::Clear() {
  propertyBlock.Clear();
  if (charMesh != nullptr) {
    // Writing the emptied block drops the tint along with the time and length.
    charMesh->SetPropertyBlock(propertyBlock);
    charMesh->SetSharedMaterial(nullptr);
  }
  currentAnimPlaying = nullptr;
}

}  // namespace game
