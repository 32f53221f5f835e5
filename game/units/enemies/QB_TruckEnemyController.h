#pragma once

#include "engine/routines/Routine.h"
#include "game/level/CircleLayerInfo.h"
#include "game/units/QB_EnemyController.h"

#include <string>
#include <vector>

namespace engine {
struct Collision;
}

namespace game {

class QB_EnemyTruckController;
class TruckAnimator;
struct EnemyConfig;

// An enemy truck carrying riders in rings on its bed. It drives at the crowd
// like an enemy soldier; on its first crash into the crowd it stops in a
// drift, and when the drift ends its riders jump off as enemy soldiers. Shot
// down first, it explodes (no blast damage) and its riders die with it.
class QB_TruckEnemyController : public QB_EnemyController {
 public:
  static constexpr float kDeadSeconds = 3.0f;

  TruckAnimator* mAnimator = nullptr;  // none: no drift, no death show
  engine::Node* spawnPoint = nullptr;  // centre of the riders' rings; riders are its children
  std::string riderPrefab = "TruckRider";
  std::vector<QB_EnemyTruckController*> listEnemies;  // riders on board
  bool isAlive = true;
  bool hadContact = false;
  std::vector<CircleLayerInfo> listLayer;  // rings of the current riders

  // Replaces the enemy soldier's set-up: kinematic, a trigger until it sees
  // the crowd, alive, no contact yet. Hit points come from SetData.
  void Init() override;
  // Loads `number` riders (0, or at least 6: fewer have no ring layout);
  // riders from an earlier load are gone first.
  void SpawnEnemy(int number, const UnitData& unitDataTruck, const EnemyConfig& enemyConfig);
  void OnUpdate(float deltaTime) override;
  void TakeDamage(float damge) override;
  void CheckDead() override;
  void ActionDead(std::function<void()> onComplete) override;
  // The drift is over: the riders jump off as enemy soldiers (a dead truck lets nobody off).
  void OnDrift();

  void OnCollisionEnter(engine::Collision& collision) override;

 private:
  void CreateEnemyCircleTruck(int number);
  void DestroyRiders();
  void BackToPool();
  void FireTrigger(const char* trigger);
  engine::Routine RunAtEndOfFrame();
  engine::Routine CompleteLater(std::function<void()> onComplete);
};

}  // namespace game
