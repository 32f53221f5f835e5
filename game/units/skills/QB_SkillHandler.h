#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "game/tables/QB_SkillCollection.h"
#include "game/units/skills/SkillSignal.h"

#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace game {

class QB_GroupMovingController;

// Runs one skill's attack cycle on its carrier (the boss): every cycle it aims
// at the crowd in the configured way and, at each emission's delay, emits one
// skill object per target through the scene's QB_SkillObjectSpawner. Cycles
// repeat for as long as it is configured and active.
class QB_SkillHandler : public engine::Component {
 public:
  // The crowd's runner the aim is taken against; Initialize finds the game's
  // when none is set.
  QB_GroupMovingController* groupMoving = nullptr;
  // Raised with an emission's animation name (non-empty) as it emits.
  SkillSignal<std::string> sig_StartAnimation;

  // No config: logs "Skill config is null" and stays idle.
  void Initialize(const QB_SkillConfig* i_config);
  // Idle again without a word (its carrier died).
  void Stop();
  const QB_SkillConfig* Config() const { return m_config; }

  float LifeTime() const { return m_lifeTime; }
  bool LockedOn() const { return m_lockedOn; }
  const std::vector<engine::Vector3>& LockonLocations() const { return m_lockonLocation; }
  const std::vector<engine::Vector3>& LockonDirections() const { return m_lockonDirection; }

 protected:
  void Update() override;
  void LateUpdate() override;

 private:
  void _Reset();
  void UpdateAim(float deltaTime);
  void UpdateEmission();
  void Aim(size_t i);
  void HitScan(size_t i);
  void Random(size_t i);
  void Emit(const SkillEmissionConfig& emission, size_t i);
  engine::Node* Runner() const;
  engine::Node* Anchor() const;

  const QB_SkillConfig* m_config = nullptr;
  float m_aimIntervalCounter = 0.0f;
  float m_lifeTime = 0.0f;
  bool m_lockedOn = false;
  bool m_lifeCycleEnded = false;
  std::vector<bool> m_emissionCheck;
  std::vector<engine::Vector3> m_lockonLocation;
  std::vector<engine::Vector3> m_lockonDirection;  // Euler angles, degrees
  engine::Quaternion m_groupLockonDirection{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace game
