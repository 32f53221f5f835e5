/*
 * Times a skill's cycle, works out where its targets are and emits its objects. Initialize stores
 * the config and resets the cycle; Update then counts down the life time, aims, and emits whatever
 * is due, in that order, so an emission uses the aim of the same frame. Aiming writes one location
 * and one direction per target, and Emit turns them into a position and rotation for the spawner.
 * LateUpdate starts the next cycle, and a null config keeps everything idle.
 */
#include "game/units/skills/QB_SkillHandler.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/math/Rotation.h"
#include "engine/random/RandomSource.h"
#include "game/core/QB_GameConstants.h"
#include "game/core/CrowdRoster.h"
#include "game/core/RunState.h"
#include "game/units/QB_GroupMovingController.h"
#include "game/units/skills/QB_SkillObjectSpawner.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace game {

namespace {
constexpr float kRandomSpread = 4.0f;

// Euler angles in degrees, each in 0 … 360.
engine::Vector3 Wrapped(engine::Vector3 degrees) {
  for (int axis = 0; axis < 3; ++axis) {
    float& a = degrees[axis];
    // fmod keeps the sign, so a negative remainder is lifted by a full turn: -450 becomes -90,
    // then 270.
    a = std::fmod(a, 360.0f);
    if (a < 0.0f) a += 360.0f;
  }
  return degrees;
}
}  // namespace

void QB_SkillHandler::Initialize(const QB_SkillConfig* i_config) {
  if (i_config == nullptr) {
    m_config = nullptr;
    GetWorld().GetLog().Error("Skill config is null");
    return;
  }
  // Kept as a pointer, not a copy, so the config must stay alive until Stop or the next
  // Initialize.
  m_config = i_config;
  if (groupMoving == nullptr) {
    if (CrowdRoster* roster = CrowdRoster::Find(GetWorld())) groupMoving = roster->GroupMovingController();
  }
  m_emissionCheck.assign(m_config->SkillEmissions().size(), false);
  _Reset();
}

void QB_SkillHandler::Stop() { m_config = nullptr; }

void QB_SkillHandler::_Reset() {
  if (m_config == nullptr) return;
  m_lockedOn = false;
  m_lifeCycleEnded = false;
  // Starts at a full interval, so the follow modes first aim one interval into the cycle.
  // Emissions due earlier use the zeros set below.
  m_aimIntervalCounter = m_config->AimUpdateInterval();
  m_lifeTime = m_config->SkillLifeTime();
  m_emissionCheck.assign(m_config->SkillEmissions().size(), false);
  const size_t targets = static_cast<size_t>(std::max(0, m_config->EmitCount()));
  // The lists only grow, so they can be longer than the current target count.
  if (m_lockonLocation.size() < targets) m_lockonLocation.resize(targets);
  if (m_lockonDirection.size() < targets) m_lockonDirection.resize(targets);
  for (size_t i = 0; i < targets; ++i) {
    m_lockonLocation[i] = engine::kZero;
    m_lockonDirection[i] = engine::kZero;
  }
}

engine::Node* QB_SkillHandler::Runner() const { return groupMoving != nullptr ? &groupMoving->GetNode() : nullptr; }

engine::Node* QB_SkillHandler::Anchor() const {
  return groupMoving != nullptr ? groupMoving->CenterOfFormation() : nullptr;
}

void QB_SkillHandler::Update() {
  if (m_config == nullptr) return;
  // A paused game holds its attacks too.
  if (RunState* run = RunState::Find(GetWorld()); run != nullptr && run->IsPauseGame()) {
    return;
  }
  const float deltaTime = GetWorld().GetTime().deltaTime;
  m_lifeTime -= deltaTime;
  // Only a flag here: the reset waits for LateUpdate, so an emission whose delay equals the life
  // time still goes out this frame.
  if (m_lifeTime <= 0.0f) m_lifeCycleEnded = true;
  UpdateAim(deltaTime);
  UpdateEmission();
}

void QB_SkillHandler::LateUpdate() {
  if (m_config != nullptr && m_lifeCycleEnded) _Reset();
}

void QB_SkillHandler::UpdateAim(float deltaTime) {
  const size_t targets = static_cast<size_t>(std::max(0, m_config->EmitCount()));
  auto lockOn = [&](void (QB_SkillHandler::*target)(size_t)) {
    if (m_lockedOn) return;
    for (size_t i = 0; i < targets; ++i) (this->*target)(i);
    // Set even when the aim found no runner or anchor; the zeros then stay until the next cycle.
    m_lockedOn = true;
  };
  auto follow = [&](void (QB_SkillHandler::*target)(size_t)) {
    m_aimIntervalCounter -= deltaTime;
    if (m_aimIntervalCounter > 0.0f) return;
    for (size_t i = 0; i < targets; ++i) (this->*target)(i);
    // Adding the interval carries the overshoot over. At 0.5 with frames of 0.2 the counter runs
    // 0.3, 0.1, -0.1, aims, and restarts at 0.4.
    m_aimIntervalCounter += m_config->AimUpdateInterval();
    m_lockedOn = true;
  };
  switch (m_config->SkillAimMode()) {
    case AimMode::Aim_Follow: follow(&QB_SkillHandler::Aim); break;
    case AimMode::Aim_LockOn: lockOn(&QB_SkillHandler::Aim); break;
    case AimMode::Aim_Static:
    case AimMode::HitScan_Static: m_lockedOn = true; break;
    case AimMode::HitScan_Follow: follow(&QB_SkillHandler::HitScan); break;
    case AimMode::HitScan_LockOn: lockOn(&QB_SkillHandler::HitScan); break;
    case AimMode::HitScan_Random: lockOn(&QB_SkillHandler::Random); break;
  }
}

void QB_SkillHandler::Aim(size_t i) {
  const engine::Node* runner = Runner();
  const engine::Node* anchor = Anchor();
  if (runner == nullptr || anchor == nullptr) return;
  const engine::Node& self = GetNode();
  const engine::Vector3 h = self.GetPosition();
  m_lockonLocation[i] = h - runner->GetPosition();
  const engine::Vector3 toward = anchor->GetPosition() - h;
  const engine::Vector3 look =
      glm::dot(toward, toward) > 0.0f ? Wrapped(engine::ToEulerAngles(engine::LookRotation(toward))) : engine::kZero;
  // Subtracts axis by axis without wrapping again: a look yaw of 10 and an own yaw of 350 give
  // -340, the same turn as 20.
  m_lockonDirection[i] = look - Wrapped(engine::ToEulerAngles(self.GetRotation()));
  m_groupLockonDirection = runner->GetRotation();
}

void QB_SkillHandler::HitScan(size_t i) {
  const engine::Node* runner = Runner();
  const engine::Node* anchor = Anchor();
  if (runner == nullptr || anchor == nullptr) return;
  // Records only the place; the direction keeps the zero from _Reset.
  m_lockonLocation[i] = anchor->GetPosition() - runner->GetPosition();
}

void QB_SkillHandler::Random(size_t i) {
  engine::RandomSource& random = GetWorld().GetRandom();
  // Each target draws its own point in a square reaching 4 units either side of the runner, whose
  // position Emit adds.
  const float x = random.Range(-kRandomSpread, kRandomSpread);
  const float z = random.Range(-kRandomSpread, kRandomSpread);
  m_lockonLocation[i] = {x, 0.0f, z};
}

void QB_SkillHandler::UpdateEmission() {
  const std::vector<SkillEmissionConfig>& emissions = m_config->SkillEmissions();
  const float elapsed = m_config->SkillLifeTime() - m_lifeTime;
  const size_t targets = static_cast<size_t>(std::max(0, m_config->EmitCount()));
  for (size_t e = 0; e < emissions.size() && e < m_emissionCheck.size(); ++e) {
    // An emission goes out once per cycle, when its delay has passed. With a life time of 5 and
    // 3.8 left, 1.2 has elapsed: a delay of 1 is due, one of 1.5 waits.
    if (m_emissionCheck[e] || elapsed < emissions[e].SkillEmissionDelay) continue;
    if (!emissions[e].Animation.empty()) sig_StartAnimation.Invoke(emissions[e].Animation);
    for (size_t i = 0; i < targets; ++i) Emit(emissions[e], i);
    m_emissionCheck[e] = true;
  }
}

void QB_SkillHandler::Emit(const SkillEmissionConfig& emission, size_t i) {
  const engine::Node* runner = Runner();
  const engine::Vector3 r = runner != nullptr ? runner->GetPosition() : engine::kZero;
  const engine::Quaternion runnerRotation = runner != nullptr ? runner->GetRotation() : engine::kIdentityRotation;
  engine::Vector3 direction = m_lockonDirection[i];
  if (emission.ObjectHolder == SkillHolder::World) direction += Wrapped(engine::ToEulerAngles(runnerRotation));
  const engine::Quaternion q = engine::Euler(direction);
  const engine::Vector3 location = m_lockonLocation[i];
  // QB_Skill nests the position node inside the rotation node, so q will be applied to p. For the
  // world holder the inverse cancels that: a target at (3, 0, 0) with a 90 degree yaw gives p =
  // (0, 0, 3), which q turns back to (3, 0, 0).
  const engine::Vector3 p = emission.ObjectHolder == SkillHolder::World ? glm::inverse(q) * (location + r)
                                                                         : runnerRotation * location + r;
  QB_SkillObjectSpawner::Of(GetWorld()).EmitSkill(emission.SkillPoolName, p, q, emission.Scale, emission.ObjectHolder);
}

}  // namespace game
