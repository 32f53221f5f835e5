#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Prefab.h"
#include "game/ui/GUIBase.h"
#include "game/ui/screens/UIUpgradeItem.h"

namespace engine {
class Button;
class Node;
class RectTransform;
class Text;
class World;
}  // namespace engine

namespace game {

class CoinButton;
class UILevelProgressGroup;

// The screen between levels, over the built level and the waiting crowd: the
// level number and the strip of the group's levels, the coin balance, the
// crowd-size and coin-income upgrades, settings and inventory, the one-time
// rating offer, and a tap anywhere else to play.
class UIMainMenu : public DUroreduvi::GUI::GUIBase {
 public:
  // ---- widgets ----
  engine::Button* tapToPlay = nullptr;
  engine::Text* txtLevel = nullptr;
  UIUpgradeItem* unitUpgradeItem = nullptr;
  UIUpgradeItem* coinUpgradeItem = nullptr;
  engine::RectTransform* levelsProgressGroupContent = nullptr;
  engine::Prefab levelsProgressItemNormal;
  engine::Prefab levelsProgressItemBonus;
  engine::Prefab levelsProgressItemBoss;
  engine::Button* btnSetting = nullptr;
  engine::Button* btnInventory = nullptr;
  CoinButton* coinButton = nullptr;

  // ---- state ----
  std::string levelText = "Level {0}";
  float timeStartShowMainMenu = 0.0f;
  int32_t countToUseAdsBuy = 1;  // upgrades that may still be bought with a video this visit

  bool Show(const DUroreduvi::GUI::GUIParams& parameter) override;
  // Bound to the tap area: starts play and hides the menu.
  void TapToPlay();
  void ButtonSettingPress();
  void OnInventoryBtn();
  // Both upgrade widgets' purchase listener.
  void OnUpgradePurchased(UpgradeType upgradeType, BuyType buyType);

  // Coin income first, then crowd size: the next row's price decides the offer.
  void UpdateUpgradeUI();
  // Rebuilds the level strip for the record's level group.
  void UpdateUIProgress();
  // Once, on the first menu visit at LevelMap 4.
  void ShowRatingIfNeeded();

  // The markers currently in the strip, in level order.
  const std::vector<UILevelProgressGroup*>& LevelMarkers() const { return markers; }
  // The strip's width as laid out, before any group widened it.
  float AuthoredStripWidth() const { return authoredStripWidth; }

  // The screen's template: a canvas with the tap area, the top bar, the level
  // strip, the two upgrade cards and the tap hint.
  static void Build(engine::Node& root);

 private:
  void RefreshUpgrade(UIUpgradeItem* item, UpgradeType type);

  std::vector<UILevelProgressGroup*> markers;
  float authoredStripWidth = 0.0f;
};

}  // namespace game
