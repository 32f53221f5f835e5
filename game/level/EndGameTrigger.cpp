/*
 * Turns the player's arrival at the finish into the end fight. OnTriggerEnter fires once, tells
 * LevelEnd, and outside bonus levels has CreateDefFormation line the soldiers up and start
 * FightTimers. That routine then works through a series of deadlines, testing the arena box for
 * soldiers and enemies and reporting stuck sides to LevelEnd. Arm makes the trigger ready for
 * another level and stops routines still running from the last one.
 */
#include "game/level/EndGameTrigger.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/tween/TweenManager.h"
#include "game/core/CrowdRoster.h"
#include "game/core/EnemyRegistry.h"
#include "game/core/LevelEnd.h"
#include "game/core/RunState.h"
#include "game/units/QB_CharacterController.h"
#include "game/units/QB_SoldierController.h"
#include "game/core/GameLayers.h"

#include <cmath>

namespace game {

void EndGameTrigger::Awake() { ComputeArena(); }

void EndGameTrigger::Start() { ComputeArena(); }

// The local scale is multiplied by 100, 1 and 15 to give half extents, so a scale of (1, 1, 1)
// means a box 200 wide, 2 high and 30 deep. The size is kept from here, while centre and rotation
// are read from the node at each check.
void EndGameTrigger::ComputeArena() {
  layerMask = engine::Layers::MaskOf(GameLayers::Enemy);
  layerMask1 = engine::Layers::MaskOf(GameLayers::Agent);
  const glm::vec3 scale = GetNode().GetLocalScale();
  _paramScale = {scale.x * 100.0f, scale.y, scale.z * 15.0f};
  arenaReady = true;
}

glm::vec3 EndGameTrigger::ArenaCenter() const { return GetNode().GetPosition(); }

glm::quat EndGameTrigger::ArenaRotation() const { return GetNode().GetRotation(); }

// A true isActive means the trigger has already fired, so setting it makes OnTriggerEnter ignore
// whatever comes in.
void EndGameTrigger::ManualReset() { isActive = true; }

void EndGameTrigger::Arm() {
  // The scene keeps one trigger for every level: re-arming it also drops the
  // fight timers of the level before, which must not judge the new one.
  StopAllRoutines();
  isActive = false;
  fightTimedOut = false;
}

void EndGameTrigger::OnTriggerEnter(engine::Collider& other) {
  if (isActive || !other.GetNode().CompareTag("Player")) return;
  // Set before the lookups, so further player colliders neither start the ending twice nor repeat
  // the error below.
  isActive = true;
  engine::World& world = GetWorld();
  LevelEnd* end = LevelEnd::Find(world);
  const RunState* run = RunState::Find(world);
  if (end == nullptr || run == nullptr) {
    world.GetLog().Error("EndGameTrigger: no game manager in the scene");
    return;
  }
  const glm::vec3 cameraPos = endpointCamera != nullptr ? endpointCamera->GetPosition() : GetNode().GetPosition();
  end->OnEndGameTrigger(cameraPos);
  if (!run->IsLevelBonus()) CreateDefFormation();
}

void EndGameTrigger::CreateDefFormation() {
  if (!arenaReady) ComputeArena();
  engine::World& world = GetWorld();
  const CrowdRoster* roster = CrowdRoster::Find(world);
  const LevelEnd* end = LevelEnd::Find(world);
  if (roster == nullptr || end == nullptr) return;
  engine::TweenManager& tweens = world.GetTweens();

  const engine::Node& self = GetNode();
  const glm::vec3 p = self.GetPosition();
  const glm::vec3 r = self.Right();
  const glm::vec3 f = self.Forward();

  const std::vector<QB_CharacterController*> soldiers = roster->Soldiers();
  const int total = static_cast<int>(soldiers.size());
  // Falling back to one column keeps the two divisions below from dividing by zero.
  const int columns = end->EndgameFormationSizeX() > 0 ? end->EndgameFormationSizeX() : 1;
  // Whole rows only: 23 soldiers in 5 columns make 4 rows, and the 3 left over are placed by the
  // last loop.
  const int rows = total / columns;
  const glm::vec3 origin{p.x - 4.5f * r.x + 1.5f * f.x, 0.0f, p.z - 4.5f * r.z + 1.5f * f.z};
  // With 5 columns the pitch is 2, so they stand at -4.5, -2.5, -0.5, 1.5 and 3.5 along the
  // trigger's right axis.
  const float pitch = 10.0f / static_cast<float>(columns);

  auto place = [&tweens](QB_CharacterController* soldier, glm::vec3 at) {
    if (soldier == nullptr) return;
    tweens.Move(soldier->GetNode(), at, 1.0f);
    soldier->FreezeAllPosition();
  };
  for (int i = 0; i < columns; ++i) {
    for (int j = 0; j < rows; ++j) {
      place(soldiers[static_cast<size_t>(i * rows + j)],
            origin + r * (pitch * static_cast<float>(i)) + f * (0.8f * static_cast<float>(j)));
    }
  }
  // The remainder forms one more row behind the last index, spaced 1 apart instead of by the
  // pitch. With fewer soldiers than columns, rows is 0 and everyone is placed here.
  for (int k = 0; columns * rows + k < total; ++k) {
    place(soldiers[static_cast<size_t>(columns * rows + k)],
          origin + r * static_cast<float>(k) + f * (0.8f * static_cast<float>(rows)));
  }

  // Forming up again replaces the running timers, so two sets never judge the same fight.
  StopAllRoutines();
  StartRoutine(FightTimers());
}

engine::Routine EndGameTrigger::FightTimers() {
  // Deadlines from one start, so the waits do not add up frame overshoots.
  const double start = GetWorld().GetTime().realtimeSinceStartup;
  // If the first wait of 1.5 s really ends at 1.52 s, the next one, due at 7 s, waits 5.48 s. The
  // delays must therefore be in ascending order, or a wait comes out negative.
  auto waitUntil = [this, start](float delay) {
    const double elapsed = GetWorld().GetTime().realtimeSinceStartup - start;
    return engine::WaitRealSeconds{static_cast<float>(delay - elapsed)};
  };
  co_await waitUntil(checkEndGameDelay);
  if (LevelEnd* end = LevelEnd::Find(GetWorld())) end->AllowEndGameCheck();
  co_await waitUntil(pullBackDelay);
  PullBackStragglers();
  co_await waitUntil(enemyStuckDelay);
  // Runs as a routine of its own, so a long watch does not hold up the soldier check and the
  // timeout.
  StartRoutine(EnemyStuckWatch());
  co_await waitUntil(soldierStuckDelay);
  SoldierStuckRule();
  co_await waitUntil(fightTimeoutDelay);
  FightTimeout();
}

void EndGameTrigger::PullBackStragglers() {
  engine::World& world = GetWorld();
  const glm::vec3 p = ArenaCenter();
  const glm::vec3 home = p + 1.5f * GetNode().Forward();
  const std::vector<engine::Collider*> hits =
      engine::Physics::Of(world).OverlapBox(p, ArenaHalfExtents(), ArenaRotation(), layerMask1);
  for (engine::Collider* hit : hits) {
    auto* soldier = hit->GetNode().GetComponentInParent<QB_SoldierController>();
    if (soldier == nullptr) continue;
    const glm::vec3 at = soldier->GetNode().GetPosition();
    // Measures height above world zero and world z from the centre, leaving x out: 3 up and 4
    // along gives exactly 5 and stays, while 6 along is pulled back.
    const float distance = std::sqrt(at.y * at.y + (at.z - p.z) * (at.z - p.z));
    if (distance > 5.0f) world.GetTweens().Move(soldier->GetNode(), home, 0.5f);
  }
}

engine::Routine EndGameTrigger::EnemyStuckWatch() {
  // The rule holds from its time on, not only at that moment: enemies the
  // crowd outran chase it at their own pace and can still be far down the
  // road when the last enemy in the arena falls. Once the arena is empty of
  // enemies, those still on their way are stuck.
  while (!EnemyStuckRule()) {
    const EnemyRegistry* enemies = EnemyRegistry::Find(GetWorld());
    if (enemies == nullptr || enemies->Enemies().empty()) co_return;
    co_await engine::NextFrame{};
  }
}

// Returns true once no enemy collider is in the box, even if there is no LevelEnd to tell, so the
// watch ends either way.
bool EndGameTrigger::EnemyStuckRule() {
  engine::World& world = GetWorld();
  const std::vector<engine::Collider*> hits =
      engine::Physics::Of(world).OverlapBox(ArenaCenter(), ArenaHalfExtents(), ArenaRotation(), layerMask);
  if (!hits.empty()) return false;
  if (LevelEnd* end = LevelEnd::Find(world)) end->ForceDieEndGameByStuck();
  return true;
}

// Unlike the enemy rule this is judged at a single moment: one soldier collider in the box is
// enough to pass it for good.
void EndGameTrigger::SoldierStuckRule() {
  engine::World& world = GetWorld();
  const std::vector<engine::Collider*> hits =
      engine::Physics::Of(world).OverlapBox(ArenaCenter(), ArenaHalfExtents(), ArenaRotation(), layerMask1);
  if (!hits.empty()) return;
  if (LevelEnd* end = LevelEnd::Find(world)) end->ForcePlayerDieEndGameByStuck();
}

void EndGameTrigger::FightTimeout() {
  engine::World& world = GetWorld();
  const EnemyRegistry* enemies = EnemyRegistry::Find(world);
  LevelEnd* end = LevelEnd::Find(world);
  if (enemies == nullptr || end == nullptr || enemies->Enemies().empty()) return;
  // Set before LevelEnd is told, so code run by that call already sees FightTimedOut() as true.
  fightTimedOut = true;
  world.GetLog().Warning("End fight undecided after {} s: the {} enemies left count as stuck", fightTimeoutDelay,
                         enemies->Enemies().size());
  end->ForceDieEndGameByStuck();
}

}  // namespace game
