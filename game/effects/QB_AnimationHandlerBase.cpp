/*
 * Tints a character by writing one colour into the overrides of each renderer in m_renderer,
 * skipping null entries.
 */
#include "game/effects/QB_AnimationHandlerBase.h"

#include "engine/render/Renderer.h"
#include "engine/render/ShaderProperty.h"

namespace game {

void QB_AnimationHandlerBase::ChangeColor(engine::Vector4 i_newColor) {
  if (!m_skinMaterialPropertyBlock) m_skinMaterialPropertyBlock.emplace();
  engine::MaterialPropertyBlock& block = *m_skinMaterialPropertyBlock;
  for (engine::Renderer* renderer : m_renderer) {
    if (renderer == nullptr) continue;
    // Read first, so that values this renderer already overrides are written back together with
    // the tint.
    renderer->GetPropertyBlock(block);
    block.SetColor(engine::ShaderProperty::AnimColor, i_newColor);
    block.SetColor(engine::ShaderProperty::BaseColor, i_newColor);
    renderer->SetPropertyBlock(block);
  }
}

}  // namespace game
