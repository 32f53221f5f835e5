/*
 * Runs the hazards that drop characters or shoot, along with the buttons and switches that control
 * them. A button press reaches its trap through the callback the trap hands over in Init; the flap
 * trap then opens its hole and schedules its own closing, and the turret trap begins updating its
 * guns. Falls from the hole and the drop platform both go through DropCharacter, which passes the
 * character to the CrowdRoster found in the world. The fire scroller stands apart and just shifts
 * a texture offset.
 */
#include "game/units/traps/PushTraps.h"

#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenManager.h"
#include "game/core/CrowdRoster.h"
#include "game/units/GunBase.h"
#include "game/units/GunFactory.h"
#include "game/units/QB_CharacterController.h"
#include "game/core/GameLayers.h"

namespace game {

// Accepts null, so callers can pass the result of CharacterOf unchecked. The dead and falling
// checks keep a character from being queued again by further contacts, and a world without a
// roster gives false.
bool DropCharacter(engine::World& world, QB_CharacterController* character) {
  if (character == nullptr || character->IsDead() || character->IsDropDown()) return false;
  CrowdRoster* manager = CrowdRoster::Find(world);
  if (manager == nullptr) return false;
  manager->AddCharacterToDropList(character);
  return true;
}

// ---- button ----

void QB_TrapButtonPush::Init(std::function<void()> onPlayerEnter) {
  OnPlayerEnter = std::move(onPlayerEnter);
  ActiveButton();
}

void QB_TrapButtonPush::OnTriggerEnter(engine::Collider& other) {
  if (!isActive || QB_TrapBase::CharacterOf(other) == nullptr) return;
  // Switched off before the callback runs, so a callback that activates the button again is not
  // undone afterwards.
  DeactiveButton();
  if (OnPlayerEnter) OnPlayerEnter();
}

// ---- flaps over a hole or a fire pit ----

void QB_TrapEnemyPlatformPush::Init() {
  ActiveTrap();
  // The button keeps a callback holding a bare pointer to this trap, so it must not be pressed
  // once the trap is gone.
  if (ButtonPush != nullptr) ButtonPush->Init([this] { OnPlayerEnterButtonPush(); });
  SetEnableHoleCollider(false);
}

// Can be called at any moment, including while the flaps are open: it cancels the scheduled close,
// then does that close's work at once.
void QB_TrapEnemyPlatformPush::DeActiveTrap() {
  isActive = false;
  if (ButtonPush != nullptr) ButtonPush->DeactiveButton();
  GetWorld().GetTweens().Kill(closeCall);
  closeCall = 0;
  DoDeActiveTrapAnim();
  SetEnableHoleCollider(false);
}

void QB_TrapEnemyPlatformPush::OnDestroy() {
  // The delayed close captures this trap, so it must be cancelled before the trap is destroyed.
  GetWorld().GetTweens().Kill(closeCall);
  closeCall = 0;
}

void QB_TrapEnemyPlatformPush::SetEnableHoleCollider(bool enable) {
  engine::Node* hole = TrapPushType == PlatformPushType::Fire ? HoleColliderFireParent : HoleCollider;
  if (hole != nullptr) hole->SetActive(enable);
}

// `side` is 1 for the left flap and -1 for the right, so they turn opposite ways: a Normal pair
// goes to z 90 and z -90. Fire flaps hold y at 90 both open and closed, so just z changes between
// the two poses.
engine::Vector3 QB_TrapEnemyPlatformPush::OpenEuler(float side) const {
  return TrapPushType == PlatformPushType::Fire ? engine::Vector3(0.0f, 90.0f, 90.0f * side)
                                                : engine::Vector3(0.0f, 0.0f, 90.0f * side);
}

engine::Vector3 QB_TrapEnemyPlatformPush::ClosedEuler() const {
  return TrapPushType == PlatformPushType::Fire ? engine::Vector3(0.0f, 90.0f, 0.0f) : engine::Vector3(0.0f);
}

void QB_TrapEnemyPlatformPush::OnPlayerEnterButtonPush() {
  // False after DeActiveTrap or once the flaps have closed by themselves; a press then leaves the
  // hole shut until ActiveTrap runs again.
  if (!isActive) return;
  DoActiveTrapAnim();
  SetEnableHoleCollider(true);
}

void QB_TrapEnemyPlatformPush::DoActiveTrapAnim() {
  engine::TweenManager& tweens = GetWorld().GetTweens();
  if (platformLeft != nullptr) tweens.LocalRotate(*platformLeft, OpenEuler(1.0f), TIME_DURATION_ANIM);
  if (platformRight != nullptr) tweens.LocalRotate(*platformRight, OpenEuler(-1.0f), TIME_DURATION_ANIM);
  // Drops an earlier pending close, so a repeated opening gets its full TIME_LIFE instead of being
  // cut short by the old timer.
  tweens.Kill(closeCall);
  closeCall = tweens.DelayedCall(TIME_LIFE, [this] {
    // This call has already fired, so its id is forgotten first and no later Kill is given a spent
    // one.
    closeCall = 0;
    isActive = false;
    DoDeActiveTrapAnim();
    SetEnableHoleCollider(false);
  });
}

void QB_TrapEnemyPlatformPush::DoDeActiveTrapAnim() {
  engine::TweenManager& tweens = GetWorld().GetTweens();
  if (platformLeft != nullptr) tweens.LocalRotate(*platformLeft, ClosedEuler(), TIME_DURATION_ANIM);
  if (platformRight != nullptr) tweens.LocalRotate(*platformRight, ClosedEuler(), TIME_DURATION_ANIM);
}

void QB_TrapEnemyPlatformPush::OnTrapContact(engine::Collider& other, QB_TrapContact& /*part*/) {
  // Only enemies fall into the hole; the crowd runs over it.
  if (other.GetNode().GetLayer() != GameLayers::Enemy) return;
  DropCharacter(GetWorld(), CharacterOf(other));
}

// ---- turrets ----

QB_TrapEnemyBulletPush::QB_TrapEnemyBulletPush() = default;
// Defined here, where GunBase.h is included: the header just forward-declares GunBase, and
// unique_ptr needs the complete type to delete a gun.
QB_TrapEnemyBulletPush::~QB_TrapEnemyBulletPush() = default;

void QB_TrapEnemyBulletPush::Init() {
  DeActiveTrap();
  if (ButtonPush != nullptr) ButtonPush->Init([this] { OnPlayerEnterButtonPush(); });
  // The guns are created up front but stay idle, since OnUpdate skips them until the button sets
  // isActiveTrap.
  TakeGun(GunID, false);
}

// A missing anchor yields a null gun, which OnUpdate skips. Calling this again replaces the four
// guns, and the unique_ptr members delete the previous ones.
void QB_TrapEnemyBulletPush::TakeGun(const std::string& id, bool canPlaySound) {
  GunFactory& factory = GunFactory::Of(GetWorld());
  auto make = [&](engine::Node* anchor) {
    return anchor != nullptr ? factory.CreateGunByID(id, anchor, canPlaySound) : nullptr;
  };
  gunLeft01 = make(gunLeft01Anchor);
  gunLeft02 = make(gunLeft02Anchor);
  gunRight01 = make(gunRight01Anchor);
  gunRight02 = make(gunRight02Anchor);
}

void QB_TrapEnemyBulletPush::OnUpdate(float deltaTime) {
  if (!isActiveTrap) return;
  for (GunBase* gun : {gunLeft01.get(), gunLeft02.get(), gunRight01.get(), gunRight02.get()}) {
    if (gun != nullptr) gun->OnUpdate(deltaTime);
  }
}

// ---- drop platform ----

void QB_TrapPlatform::Init() {
  // Gives the shuttle its first target before any Step; a Static platform never uses it.
  SetDirection(Direction::ToLeft);
  ActiveTrap();
}

void QB_TrapPlatform::OnUpdate(float deltaTime) {
  if (type != PlatformType::Moving || !isActive || platform == nullptr) return;
  shuttle.Step(*platform, moveSpeed, deltaTime);
}

void QB_TrapPlatform::OnTrapContact(engine::Collider& other, QB_TrapContact& /*part*/) {
  DropCharacter(GetWorld(), CharacterOf(other));
}

// ---- trap switch ----

void QB_DisableTrapController::OnTriggerEnter(engine::Collider& /*other*/) {
  // The disabled collider doubles as the "already used" mark, covering a contact that still
  // arrives after the switch has worked.
  if (collider != nullptr && !collider->IsEnabled()) return;
  if (trap != nullptr) trap->DeActiveTrap();
  if (collider != nullptr) collider->SetEnabled(false);
}

// ---- scrolling fire ----

void QB_TrapPlatformFirePushEffectScrollingUVs::LateUpdate() {
  // Advances even while the renderer is disabled, so the texture resumes where it would have been.
  // At a rate of 1, the offset grows by 1 per second.
  uvOffset += uvAnimationRate * GetWorld().GetTime().deltaTime;
  if (renderer == nullptr || !renderer->IsEnabled()) return;
  if (engine::Material* material = renderer->GetSharedMaterial()) material->SetTextureOffset(textureName, uvOffset);
}

}  // namespace game
