#pragma once

#include "engine/math/MathTypes.h"
#include "game/units/traps/QB_TrapBase.h"

#include <array>
#include <cstdint>

namespace engine {
class Collider;
class Node;
}  // namespace engine

namespace game {

enum class BombType { Static = 0, Moving = 1 };

// A mine, fixed or sliding from side to side. The first "Player" to touch it
// sets it off when any character stands within `radius`: every character
// found (at most kMaxHits) loses 100 health, the explosion plays, and the
// bomb is gone. It explodes at most once.
class QB_TrapBomb : public QB_TrapBase {
 public:
  static constexpr int kMaxHits = 50;

  BombType type = BombType::Static;
  float radius = 2.5f;
  engine::Node* bomb = nullptr;            // the moving body
  engine::Collider* collider = nullptr;    // its trigger
  Shuttle shuttle;                         // limitLeft, limitRight, endPoint, velocity, dirStatus
  float moveSpeed = 3.0f;
  bool isActive = false;
  uint32_t layerMask = 0;
  std::array<engine::Collider*, kMaxHits> hitColliders{};

  void Init() override;
  void OnUpdate(float deltaTime) override;
  void ActiveTrap() override;
  void DeActiveTrap() override;
  void OnTrapContact(engine::Collider& other, QB_TrapContact& part) override;
  void SetDirection(Direction dir) { shuttle.SetDirection(dir); }

  // How many characters the explosion hit (0 before it went off).
  int HitCount() const { return hitCount; }

 private:
  void Explode();
  int hitCount = 0;
};

}  // namespace game
