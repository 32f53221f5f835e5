#pragma once

#include "engine/math/MathTypes.h"
#include "game/units/traps/QB_TrapBase.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Animator;
class Collider;
class Node;
}  // namespace engine

namespace game {

// The blade and ball traps: whatever character touches the dangerous part
// loses 100 health per contact (QB_TrapBase's contact rule). The templates'
// swings and spins play on the engine's animation player (TrapMotion.h); the
// contact volumes ride the moving parts.

// An axe swinging across the road; the swing is the template's animation,
// which ActiveTrap starts with the trigger "ActiveTrap".
class QB_AxeTrap : public QB_TrapBase {
 public:
  engine::Animator* animator = nullptr;  // plays the swinging arm
  std::string animName = "ActiveTrap";
  engine::Node* root = nullptr;  // the swinging arm
  float speed = 1.0f;  // full swings (there and back) per two seconds
  float limitAngle = 90.0f;
  float currentTimeToNextActive = 0.0f;
  float currentTimeDelayActive = 0.0f;
  bool isActived = false;
  float angle = 0.0f;

  void Init() override;
  void ActiveTrap() override;
};

// An axe spinning on its hub: the root turns about its z axis by `speed`
// degrees per second of play. The angle is not wrapped.
class QB_Axe360Trap : public QB_TrapBase {
 public:
  engine::Node* root = nullptr;
  float speed = 120.0f;
  bool isActive = false;
  float angle = 0.0f;

  void Init() override;
  void OnUpdate(float deltaTime) override;
  void ActiveTrap() override;
};

// A great axe swinging along the road, moved only by its template's
// animation, which ActiveTrap starts.
class QB_GreatAxeTrap : public QB_TrapBase {
 public:
  engine::Animator* animator = nullptr;  // plays the swinging arm
  float limitLeft = -55.0f;
  float limitRight = 55.0f;
  engine::Node* blade = nullptr;  // the swinging arm
  float moveSpeed = 1.0f;
  bool isActive = false;
  engine::Vector3 velocity{0.0f};
  engine::Vector3 endRotate{0.0f};
  Direction dirStatus = Direction::ToLeft;

  void Init() override;
  void ActiveTrap() override;
  void SetDirection(Direction dir);
};

// A saw blade shuttling between two anchors, starting toward the left one.
class QB_SawTrap : public QB_TrapBase {
 public:
  Shuttle shuttle;  // limitLeft, limitRight, endPoint, velocity, dirStatus
  engine::Node* sawBlade = nullptr;
  float moveSpeed = 4.0f;
  bool isActive = false;

  void Init() override;
  void OnUpdate(float deltaTime) override;
  void ActiveTrap() override;
  void SetDirection(Direction dir) { shuttle.SetDirection(dir); }
};

// A fixed saw: only the contact rule (its spin is the template's motion).
class QB_StaticSaw : public QB_TrapBase {};

// A ball that the first character into the start zone releases; it then rolls
// down the road for as long as the level runs, hitting every character on
// the "Agent" layer within contactRadius of its centre on every frame.
class QB_BallTrap : public QB_TrapBase {
 public:
  static constexpr int kMaxHits = 128;

  engine::Node* animator = nullptr;
  engine::Node* Ball = nullptr;       // centre used for contacts
  engine::Node* BallModel = nullptr;  // the visible ball that spins
  engine::Node* Trigger = nullptr;    // the start zone
  engine::Node* rootMoveForward = nullptr;
  engine::Node* rootMoveUpDown = nullptr;
  float moveSpeed = 8.0f;
  float contactRadius = 2.5f;
  bool isActive = false;
  uint32_t layerMask = 0;

  void Init() override;
  void OnUpdate(float deltaTime) override;
  // Before release: the first character releases the ball and is not hurt.
  // After: the contact rule.
  void OnTrapContact(engine::Collider& other, QB_TrapContact& part) override;

 private:
  std::array<engine::Collider*, kMaxHits> hits{};
};

enum class ThornType { Static = 0, Time = 1, Control = 2 };

// A floor of spikes. Static floors stay up; Time floors alternate
// timeActiveTrap seconds up and timeDeactiveTrap seconds down, starting up;
// Control floors stay up until DeActiveTrap (a trap switch) lowers them for good.
class QB_TrapThorn : public QB_TrapBase {
 public:
  static constexpr float kLoweredHeight = -1.5f;
  static constexpr float kMoveSeconds = 0.1f;

  ThornType type = ThornType::Static;
  std::vector<engine::Node*> thorns;
  float timeActiveTrap = 2.0f;
  float timeDeactiveTrap = 1.0f;
  bool isActive = false;
  bool isShowThorn = false;
  float currentTime = 0.0f;

  void Init() override;
  void OnUpdate(float deltaTime) override;
  void ActiveTrap() override;
  void DeActiveTrap() override;

  void ShowThorn();
  void HideThorn();

 private:
  void MoveThorns(float height);
};

}  // namespace game
