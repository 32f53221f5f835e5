#pragma once

#include "engine/core/Component.h"
#include "game/units/skills/SkillSignal.h"

namespace engine {
class Collider;
class SphereCollider;
}  // namespace engine

namespace game {

// The receiver on anything a skill can hurt; what it does with the damage is
// wired by the template (the soldier connects its own TakeDamage).
class QB_HitBoxInteractor : public engine::Component {
 public:
  SkillSignal<float> sig_onHitbox;

  void OnHitBoxEntered(float i_damage) { sig_onHitbox.Invoke(i_damage); }
};

// The damaging sphere of a skill object: hurts every interactor that enters
// it, and switches its own node off when its time runs out.
class QB_HitBox : public engine::Component {
 public:
  engine::SphereCollider* m_collider = nullptr;  // a trigger
  float m_damage = 100.0f;
  float m_duration = 0.5f;  // seconds left

  // Back to the captured duration.
  void ResetDuration() { m_duration = m_originalDuration; }
  // Radius = captured radius x the smallest component of the world scale.
  void UpdateHitBoxSize();

  float OriginalRadius() const { return m_originalRadius; }

  void OnTriggerEnter(engine::Collider& other) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  float m_originalRadius = 0.0f;
  float m_originalDuration = 0.0f;
};

}  // namespace game
