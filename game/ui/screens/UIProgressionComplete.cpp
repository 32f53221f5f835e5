/*
 * Offers one weapon for a rewarded video and handles the answer. Show takes the weapon's row from
 * the parameters, fills the widgets and restarts the delayed growth of the decline button.
 * OnAdsBtn hands over a callback that unlocks and equips the weapon, saves the record and hides
 * the popup; OnNoThanksBtn just hides it. The callback relies on the World and a copied ID, never
 * on the popup itself, because it may run much later.
 */
#include "game/ui/screens/UIProgressionComplete.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/core/QB_Manager.h"
#include "game/data/GSystem.h"
#include "game/data/UserData.h"
#include "game/tables/GunConfigCollection.h"
#include "game/ui/QB_GUIManager.h"
#include "game/ui/screens/RewardedGuard.h"
#include "game/ui/screens/ScreenKit.h"
#include "game/ui/screens/WeaponIcons.h"

#include <algorithm>
#include <any>
#include <string>

namespace game {

using namespace screens;
using DUroreduvi::GUI::GUIParams;

namespace {

constexpr glm::vec4 kGlow{0.26f, 0.34f, 0.66f, 1.0f};
constexpr glm::vec4 kGlowCore{0.36f, 0.46f, 0.82f, 1.0f};
constexpr glm::vec4 kSoftInk{0.72f, 0.76f, 0.86f, 1.0f};

}  // namespace

bool UIProgressionComplete::Show(const GUIParams& parameter) {
  engine::World& world = GetWorld();
  // Never the last show's weapon: without a row there is nothing to offer.
  gunConfig = nullptr;
  if (!parameter.empty()) {
    // any_cast matches the exact type, so a const and a non-const row pointer are different cases
    // and both are tried.
    if (const auto* row = std::any_cast<const GunConfig*>(&parameter[0])) {
      gunConfig = *row;
    } else if (const auto* mutableRow = std::any_cast<GunConfig*>(&parameter[0])) {
      gunConfig = *mutableRow;
    } else {
      world.GetLog().Error("UIProgressionComplete: parameter 0 is not a weapon row");
    }
  }
  if (gunConfig != nullptr) {
    if (icon != nullptr) icon->sprite = WeaponIcon(world, gunConfig->icon);
    if (description != nullptr) description->text = gunConfig->description;
    if (nameTxt != nullptr) nameTxt->text = gunConfig->displayName;
  }
  if (noThanksBtn != nullptr) {
    // Decline only after a moment; real time, so a paused game does not hold it back.
    engine::Node& node = noThanksBtn->GetNode();
    auto* rect = node.GetComponent<engine::RectTransform>();
    // A tween left from an earlier show would go on scaling the button against the new one.
    world.GetTweens().KillTarget(&node);
    // Zero scale keeps the button out of sight during the delay. With a delay and a growth time of
    // one second each, it has full size two seconds after the show.
    rect->localScale = glm::vec2(0.0f);
    engine::TweenScale(world.GetTweens(), *rect, glm::vec2(1.0f), kNoThanksGrowTime)
        .SetDelay(kNoThanksDelay)
        .SetUpdate(true);
  }
  return GUIBase::Show(parameter);
}

void UIProgressionComplete::OnAdsBtn() {
  engine::World& world = GetWorld();
  PlayButtonClick(world);
  if (gunConfig == nullptr) {
    world.GetLog().Warning("UIProgressionComplete: no weapon to unlock");
    return;
  }
  // Copied before the video starts: a later Show may change gunConfig, and the callback must still
  // grant the weapon that was offered.
  const std::string ID = gunConfig->ID;
  // Granted through the World: the reward may come after this popup is gone.
  ShowRewardedOrNotice(world, [&world, ID] {
    // The systems are looked up when the reward arrives rather than captured, so one that is
    // missing by then skips its own step and the others still run.
    if (GSystem* system = GSystem::Instance(world); system != nullptr && system->userData != nullptr) {
      UserData& record = *system->userData;
      // A weapon already in the list is not unlocked a second time, but it is still equipped
      // below.
      if (std::find(record.unlockedItem.begin(), record.unlockedItem.end(), ID) == record.unlockedItem.end()) {
        record.UnlockItem(ID);
      }
      record.currentGunID = ID;
    }
    if (QB_Manager* manager = QB_Manager::Instance(world)) manager->ChangeGun(ID);
    // Paid for with a video: kept at once rather than at the next save point.
    if (GSystem* system = GSystem::Instance(world)) system->SaveUserData();
    // Closed through the GUI manager by its handler, since the callback holds no reference to the
    // popup.
    if (auto* gui = DUroreduvi::GUI::QB_GUIManager::Instance(world)) {
      gui->HideGUI(DUroreduvi::GUI::GUI_UIProgressionCompleteHandler);
    }
  });
}

// Declining leaves the player record untouched.
void UIProgressionComplete::OnNoThanksBtn() {
  PlayButtonClick(GetWorld());
  Hide({});
}

void UIProgressionComplete::Build(engine::Node& root) {
  engine::World& world = root.GetWorld();
  // Above the inventory and rating screens, which sort at 40.
  root.AddComponent<engine::Canvas>().sortingOrder = kSortingOrder;
  UIProgressionComplete& popup = root.AddComponent<UIProgressionComplete>();

  AddBackdrop(world, root, "Shade", {0.02f, 0.03f, 0.08f, 0.82f});
  const glm::vec2 centre{0.5f, 0.5f};
  engine::Node& box = AddCard(world, root, "Card", {0.0f, 40.0f}, {912.0f, 1272.0f}, 220.0f).GetNode();

  // A title wider than its 880 units runs past the box instead of wrapping onto a second line.
  AddLabel(world, box, "Title", "NEW WEAPON!", {0.5f, 1.0f}, {0.0f, -110.0f}, {880.0f, 160.0f}, 96.0f, kGold)
      .horizontalOverflow = engine::HorizontalWrapMode::Overflow;
  AddPanel(world, box, "Glow", {0.5f, 1.0f}, {0.0f, -470.0f}, {520.0f, 520.0f}, kGlow).raycastTarget = false;
  AddPanel(world, box, "GlowCore", {0.5f, 1.0f}, {0.0f, -470.0f}, {440.0f, 440.0f}, kGlowCore).raycastTarget = false;
  // Shares its centre with the two glow panels and is added after them: the sides of 520, 440 and
  // 420 leave rings of 40 and 10 units around the icon's box.
  popup.icon = &AddPanel(world, box, "Icon", {0.5f, 1.0f}, {0.0f, -470.0f}, {420.0f, 420.0f}, kInk);
  popup.icon->preserveAspect = true;
  popup.icon->raycastTarget = false;
  // Empty until Show writes the offered weapon's name and description.
  popup.nameTxt = &AddLabel(world, box, "Name", "", {0.5f, 1.0f}, {0.0f, -810.0f}, {860.0f, 110.0f}, 88.0f, kInk);
  popup.description =
      &AddLabel(world, box, "Description", "", {0.5f, 1.0f}, {0.0f, -930.0f}, {800.0f, 130.0f}, 56.0f, kSoftInk, false);

  // The listener captures the popup by reference; button and popup live under the same root. The
  // video callback started from it does not share that lifetime.
  popup.adsBtn = &AddButton(world, box, "AdsButton", "UNLOCK", {0.5f, 0.0f}, {0.0f, 170.0f}, {640.0f, 170.0f},
                            kGreen, 84.0f);
  popup.adsBtn->onClick.AddListener([&popup] { popup.OnAdsBtn(); });
  AddAdBadge(world, popup.adsBtn->GetNode());

  // Text-only: the way out should not compete with the offer.
  engine::Button& noThanks = AddButton(world, root, "NoThanksButton", "No, thanks", {0.5f, 0.5f}, {0.0f, -720.0f},
                                       {460.0f, 120.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, 60.0f);
  // AddButton returns the button, so its caption is found among the children. The button's own
  // face is fully transparent and the text is all that shows.
  if (auto* caption = noThanks.GetNode().GetComponentInChildren<engine::Text>()) caption->color = kSoftInk;
  noThanks.onClick.AddListener([&popup] { popup.OnNoThanksBtn(); });
  popup.noThanksBtn = &noThanks;
}

}  // namespace game
