#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "engine/routines/Routine.h"

#include <cstdint>

namespace engine {
class Node;
}

namespace game {

// The finish's trigger volume. When the crowd reaches it the level is handed
// to the end of level; on a normal or boss level the soldiers also form a
// defensive block and the end-fight timers start (all in real time).
class EndGameTrigger : public engine::Component {
 public:
  engine::Node* endpointCamera = nullptr;  // where the camera goes for the end fight
  bool isActive = false;
  uint32_t layerMask = 0;   // "Enemy"
  uint32_t layerMask1 = 0;  // "Agent"
  glm::vec3 _paramScale{0.0f};

  // Real-time delays of the fight timers, seconds.
  float checkEndGameDelay = 1.5f;
  float pullBackDelay = 7.0f;
  static constexpr float kEnemyStuckSeconds = 8.0f;
  float enemyStuckDelay = kEnemyStuckSeconds;
  float soldierStuckDelay = 10.0f;
  // A fight neither stuck rule ends (enemies standing in the arena out of
  // reach of the block) would never end; at this point it is won. A last
  // guard: the shipped levels never reach it.
  float fightTimeoutDelay = 20.0f;

  // Disarms the trigger (the end of level calls it).
  void ManualReset();
  // Arms it for a new level and cancels the timers of the previous one.
  void Arm();
  void CreateDefFormation();
  // This level's end fight was ended by the timeout, not by a fight or a stuck rule.
  bool FightTimedOut() const { return fightTimedOut; }

  // The arena box the timers check: centre, half extents, rotation.
  glm::vec3 ArenaCenter() const;
  glm::vec3 ArenaHalfExtents() const { return _paramScale; }
  glm::quat ArenaRotation() const;

  void OnTriggerEnter(engine::Collider& other) override;

 protected:
  void Awake() override;
  void Start() override;

 private:
  void ComputeArena();
  engine::Routine FightTimers();
  void PullBackStragglers();
  engine::Routine EnemyStuckWatch();
  bool EnemyStuckRule();
  void SoldierStuckRule();
  void FightTimeout();
  bool arenaReady = false;
  bool fightTimedOut = false;
};

}  // namespace game
