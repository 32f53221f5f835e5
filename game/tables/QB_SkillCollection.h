#pragma once

#include "engine/math/MathTypes.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace game {

enum class AimMode {
  Aim_Follow = 0,
  Aim_LockOn = 1,
  Aim_Static = 2,
  HitScan_Follow = 3,
  HitScan_LockOn = 4,
  HitScan_Static = 5,
  HitScan_Random = 6,
};

enum class SkillHolder { World = 0, ScreenCenter = 1, Emitter = 2 };

// What one emission of a skill spawns.
struct SkillEmissionConfig {
  std::string SkillPoolName;
  engine::Vector3 StartPositionOffset = engine::kZero;
  engine::Vector3 DirectionAngleOffset = engine::kZero;  // Euler angles, degrees
  engine::Vector3 Scale = engine::kOne;
  float SkillEmissionDelay = 0.0f;  // seconds from the start of the cycle
  SkillHolder ObjectHolder = SkillHolder::World;
  std::string Animation;  // played on the emitter; empty for none
};

// One attack pattern of the boss.
struct QB_SkillConfig {
  float m_skillLifeTime = 0.0f;      // length of one cycle, seconds
  float m_aimUpdateInterval = 0.0f;  // re-aim period of the follow modes, seconds
  AimMode m_aimMode = AimMode::Aim_Static;
  int m_emitCount = 1;  // targets per emission
  std::vector<SkillEmissionConfig> m_skillEmissions;

  float SkillLifeTime() const { return m_skillLifeTime; }
  float AimUpdateInterval() const { return m_aimUpdateInterval; }
  AimMode SkillAimMode() const { return m_aimMode; }
  int EmitCount() const { return m_emitCount; }
  const std::vector<SkillEmissionConfig>& SkillEmissions() const { return m_skillEmissions; }
};

class QB_SkillCollection {
 public:
  std::map<std::string, QB_SkillConfig, std::less<>> m_skillMap;

  // The skill under that id, or none.
  const QB_SkillConfig* GetSkill(std::string_view id) const {
    const auto found = m_skillMap.find(id);
    return found == m_skillMap.end() ? nullptr : &found->second;
  }
};

}  // namespace game
