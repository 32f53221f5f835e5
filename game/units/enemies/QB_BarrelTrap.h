#pragma once

#include "engine/routines/Routine.h"
#include "game/units/QB_EnemyController.h"

#include <cstdint>

namespace game {

// A shootable barrel on the road. It never moves; it is a trigger until the
// crowd comes within kNoticeRadius, then solid. Broken, it scatters 3 or 4
// coins that fly to the crowd's coin target and, kPaySeconds of real time
// later, pays `numcoinrewards` bonus coins (its unit row's Damage, whole part).
class QB_BarrelTrap : public QB_EnemyController {
 public:
  static constexpr float kNoticeRadius = 5.0f;
  static constexpr float kPaySeconds = 2.5f;
  static constexpr float kSparkSeconds = 0.08f;

  engine::Node* Effprefab = nullptr;  // the hit spark, shown where a bullet strikes
  int32_t numcoinrewards = 0;
  float rotateSpeed = 6.0f;

  QB_BarrelTrap();

  void Init() override;
  void SetData(const UnitData& masterData) override;
  void OnUpdate(float deltaTime) override;
  void CheckDead() override;
  void OnBulletHit(engine::Vector3 at) override;
  bool TradesWithSoldiers() const override { return false; }

 private:
  void ScatterCoins();
  engine::Routine HideSpark();
};

}  // namespace game
