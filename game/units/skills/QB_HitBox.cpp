/*
 * Times and sizes a skill's damaging sphere and hands its damage to interactors that enter. Awake
 * records the starting radius and duration, which later resizes and resets work from.
 */
#include "game/units/skills/QB_HitBox.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"

#include <algorithm>

namespace game {

void QB_HitBox::Awake() {
  if (m_collider == nullptr) m_collider = GetNode().GetComponent<engine::SphereCollider>();
  m_originalRadius = m_collider != nullptr ? m_collider->GetRadius() : 0.0f;
  m_originalDuration = m_duration;
}

void QB_HitBox::Update() {
  m_duration -= GetWorld().GetTime().deltaTime;
  if (m_duration <= 0.0f) GetNode().SetActive(false);
}

void QB_HitBox::UpdateHitBoxSize() {
  if (m_collider == nullptr) return;
  const engine::Vector3 scale = GetNode().GetLossyScale();
  // Scaling the captured radius keeps repeated calls from compounding: 2 at scale (1, 0.5, 3)
  // gives 1.
  m_collider->SetRadius(m_originalRadius * std::min({scale.x, scale.y, scale.z}));
}

void QB_HitBox::OnTriggerEnter(engine::Collider& other) {
  if (auto* interactor = other.GetNode().GetComponent<QB_HitBoxInteractor>()) interactor->OnHitBoxEntered(m_damage);
}

}  // namespace game
