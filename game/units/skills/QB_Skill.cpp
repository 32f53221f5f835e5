/*
 * Prepares a pooled skill object for each emission and then moves it frame by frame. Awake records
 * the authored local transform that Initialize returns to, which undoes the movement LateUpdate
 * added during the previous use.
 */
#include "game/units/skills/QB_Skill.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "game/units/skills/QB_HitBox.h"

namespace game {

void QB_Skill::Awake() {
  if (m_skillObject == nullptr) return;
  m_originalPosition = m_skillObject->GetLocalPosition();
  m_originalRotation = m_skillObject->GetLocalRotation();
  m_originalScale = m_skillObject->GetLocalScale();
}

void QB_Skill::Initialize(engine::Vector3 positionOffset, engine::Quaternion rotationOffset, engine::Vector3 scale) {
  if (m_skillObject != nullptr) {
    m_skillObject->SetLocalPosition(m_originalPosition);
    m_skillObject->SetLocalRotation(m_originalRotation);
    m_skillObject->SetLocalScale(m_originalScale);
  }
  if (m_rotationOffset != nullptr) m_rotationOffset->SetLocalRotation(rotationOffset);
  if (m_positionOffset != nullptr) m_positionOffset->SetLocalPosition(positionOffset);
  // Replaces the authored scale instead of multiplying it.
  if (m_skillObject != nullptr) m_skillObject->SetLocalScale(scale);
  if (m_hitbox != nullptr) {
    // An expired hit box has switched its node off. The resize comes after the new scale is set
    // because it reads the world scale.
    m_hitbox->GetNode().SetActive(true);
    m_hitbox->ResetDuration();
    m_hitbox->UpdateHitBoxSize();
  }
}

void QB_Skill::LateUpdate() {
  if (m_skillObject == nullptr) return;
  const float deltaTime = GetWorld().GetTime().deltaTime;
  m_skillObject->SetLocalPosition(m_skillObject->GetLocalPosition() + m_moveSpeed * deltaTime);
}

}  // namespace game
