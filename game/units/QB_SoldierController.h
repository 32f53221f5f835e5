#pragma once

#include "game/effects/QB_AnimationHandlerBase.h"
#include "game/units/QB_CharacterController.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Collider;
class Node;
class Renderer;
struct Collision;
}  // namespace engine

namespace game {

class GunBase;

// One weapon model carried on the soldier's rig.
struct GunData {
  std::string ID;  // gun id, e.g. "G03"
  engine::Node* gunGameObject = nullptr;
};

// The player's stick-man: carries one gun that fires by itself, dies on
// touching an enemy (dealing it 100 damage), at kill zones or when it strays
// 40 units from its crowd, and turns a lone neutral into one more soldier.
class QB_SoldierController : public QB_CharacterController {
 public:
  QB_SoldierController();
  ~QB_SoldierController() override;

  static constexpr float kStrayDistance = 40.0f;
  static constexpr float kContactDamage = 100.0f;
  static constexpr float kDeathEffectLifetime = 0.5f;
  // The falling figure left on the road where a soldier died (the soldier
  // itself goes back to its pool at once); scenes without the pool show none.
  static constexpr std::string_view kFallenSoldierPool = "FallenSoldier";

  // ---- set on the soldier's object ----
  engine::Node* gunShootAnchor = nullptr;        // muzzle
  // Runs by itself; the soldier only asks for "Shoot" when its gun fires.
  QB_AnimationHandlerBase* animatorManager = nullptr;
  std::vector<GunData> listGunData;

  // The current gun; none until the first TakeGun or when the id made none.
  std::unique_ptr<GunBase> gun;

  void Init() override;
  void OnUpdate(float deltaTime) override;
  void TakeGun(const std::string& uid, bool canPlaySound) override;
  void ManualReset() override;
  void CheckDead() override;
  void ActionDead(std::function<void()> onComplete) override;
  void ChangeColor(const TeamColor& color) override;

  // Shows the model whose ID matches exactly, hides the others.
  void ChangeGun(const std::string& id);
  // Dies when 40 units or more from its parent node.
  void CheckifStuck();

  void OnTriggerEnter(engine::Collider& other) override;
  void OnCollisionEnter(engine::Collision& collision) override;

 private:
  // Trades this soldier for 100 damage to the unit it touched.
  void DieAgainst(QB_CharacterController* enemy);
  void ReturnToPool();
};

}  // namespace game
