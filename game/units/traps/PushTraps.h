#pragma once

#include "engine/core/Component.h"
#include "engine/math/MathTypes.h"
#include "engine/tween/Tweener.h"
#include "game/units/traps/QB_TrapBase.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {
class Collider;
class Node;
class Renderer;
}  // namespace engine

namespace game {

class GunBase;

// A floor button: the first character onto it while it is active presses it
// (the button goes inactive and runs OnPlayerEnter); later contacts do
// nothing until it is activated again.
class QB_TrapButtonPush : public engine::Component {
 public:
  std::function<void()> OnPlayerEnter;
  bool isActive = false;

  void Init(std::function<void()> onPlayerEnter);
  void ActiveButton() { isActive = true; }
  void DeactiveButton() { isActive = false; }
  bool IsActive() const { return isActive; }

 protected:
  void OnTriggerEnter(engine::Collider& other) override;
};

enum class PlatformPushType { Normal = 0, Fire = 1 };

// Two floor flaps that a button opens over a hole (or a fire pit): for
// TIME_LIFE seconds every live enemy (the "Enemy" layer) that enters the
// hole falls. The flaps then close and the hole is gone.
class QB_TrapEnemyPlatformPush : public QB_TrapBase {
 public:
  PlatformPushType TrapPushType = PlatformPushType::Normal;
  float TIME_DURATION_ANIM = 0.3f;
  float TIME_LIFE = 4.0f;
  QB_TrapButtonPush* ButtonPush = nullptr;
  engine::Node* platformLeft = nullptr;
  engine::Node* platformRight = nullptr;
  engine::Node* platformCenter = nullptr;
  engine::Node* HoleCollider = nullptr;            // type Normal
  engine::Node* HoleColliderFireParent = nullptr;  // type Fire
  bool isActive = false;

  void Init() override;
  void ActiveTrap() override { isActive = true; }
  void DeActiveTrap() override;
  void OnTrapContact(engine::Collider& other, QB_TrapContact& part) override;

  bool IsActive() const { return isActive; }
  void SetEnableHoleCollider(bool enable);
  void DoActiveTrapAnim();
  void DoDeActiveTrapAnim();
  void OnPlayerEnterButtonPush();

 protected:
  void OnDestroy() override;

 private:
  engine::Vector3 OpenEuler(float side) const;
  engine::Vector3 ClosedEuler() const;
  engine::TweenId closeCall = 0;
};

// Four turrets that a button starts: from then on they aim and fire at the
// enemies by the trap gun's own rules, until DeActiveTrap.
class QB_TrapEnemyBulletPush : public QB_TrapBase {
 public:
  QB_TrapButtonPush* ButtonPush = nullptr;
  std::string GunID = "GT1";
  engine::Node* gunLeft01Anchor = nullptr;
  engine::Node* gunLeft02Anchor = nullptr;
  engine::Node* gunRight01Anchor = nullptr;
  engine::Node* gunRight02Anchor = nullptr;
  std::unique_ptr<GunBase> gunLeft01;
  std::unique_ptr<GunBase> gunLeft02;
  std::unique_ptr<GunBase> gunRight01;
  std::unique_ptr<GunBase> gunRight02;
  bool isActiveTrap = false;

  QB_TrapEnemyBulletPush();
  ~QB_TrapEnemyBulletPush() override;

  void Init() override;
  void OnUpdate(float deltaTime) override;
  void ActiveTrap() override { isActiveTrap = true; }
  void DeActiveTrap() override { isActiveTrap = false; }
  bool IsActiveTrap() const { return isActiveTrap; }
  void TakeGun(const std::string& id, bool canPlaySound);
  void OnPlayerEnterButtonPush() { ActiveTrap(); }
};

enum class PlatformType { Static = 0, Moving = 1 };

// A drop platform: every live character that steps onto it falls (the game
// manager's drop list takes over). A moving one shuttles between its anchors.
class QB_TrapPlatform : public QB_TrapBase {
 public:
  PlatformType type = PlatformType::Static;
  Shuttle shuttle;  // limitLeft, limitRight, endPoint, velocity, dirStatus
  engine::Node* platform = nullptr;
  float moveSpeed = 2.5f;
  bool isActive = false;

  void Init() override;
  void OnUpdate(float deltaTime) override;
  void ActiveTrap() override { isActive = true; }
  void DeActiveTrap() override { isActive = false; }
  void OnTrapContact(engine::Collider& other, QB_TrapContact& part) override;
  void SetDirection(Direction dir) { shuttle.SetDirection(dir); }
};

// Hands a live character that is not already falling to the game manager's
// drop list. False when it did nothing.
bool DropCharacter(engine::World& world, QB_CharacterController* character);

// A trap switch: the first contact of anything turns the linked trap off and
// switches this zone's own trigger off, so it works once.
class QB_DisableTrapController : public engine::Component {
 public:
  QB_TrapBase* trap = nullptr;
  engine::Collider* collider = nullptr;

 protected:
  void OnTriggerEnter(engine::Collider& other) override;
};

// Scrolls a texture of the renderer's shared material after every frame's
// updates, so every object sharing that material scrolls with it.
class QB_TrapPlatformFirePushEffectScrollingUVs : public engine::Component {
 public:
  engine::Renderer* renderer = nullptr;
  engine::Vector2 uvAnimationRate{1.0f, 0.0f};
  std::string textureName = "_MainTex";
  engine::Vector2 uvOffset{0.0f, 0.0f};

 protected:
  void LateUpdate() override;
};

}  // namespace game
