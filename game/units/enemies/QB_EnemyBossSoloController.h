#pragma once

#include "game/units/QB_EnemyController.h"

namespace game {

class QB_SkillCollection;
class QB_SkillHandler;

// The boss of a boss level: walks down the road at the crowd without ever
// chasing it, attacks through its skill handler, shows its health and its
// attack countdown on the HUD, and wins the level when it dies.
class QB_EnemyBossSoloController : public QB_EnemyController {
 public:
  float health = 0.0f;     // hit points, mirrored each frame
  float maxhealth = 0.0f;  // hit points at SetData
  uint32_t layerMask = 0;  // the "Agent" layer
  bool hadContact = false;
  const QB_SkillCollection* m_skillMap = nullptr;
  QB_SkillHandler* m_skillHandler = nullptr;

  void Init() override;
  // The unit row's whole Skill text names the attack in the skill table.
  void SetData(const UnitData& masterData) override;
  void OnUpdate(float deltaTime) override;
  void CheckDead() override;

 private:
  void ShowHealth(float percent);
  void ShowCountDown(float percent);
};

}  // namespace game
