#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Sprite.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class Node;
class Text;
}  // namespace engine

namespace game {

enum class InventoryItemStatus { Locked = 0, AvailableToUnlock = 1, Unlocked = 2 };

// One weapon cell of the inventory: icon, name, a frame that lights up when
// the weapon is equipped, a locked look and the ad button that unlocks it.
class UIWeaponItem : public engine::Component {
 public:
  using SelectedListener = std::function<void(UIWeaponItem& item)>;
  using UnlockedListener = std::function<void(UIWeaponItem& item, const std::string& ID)>;

  // ---- widgets ----
  engine::Image* enabledIcon = nullptr;
  engine::Image* disabledIcon = nullptr;
  engine::Image* normalBG = nullptr;
  engine::Image* selectedBG = nullptr;
  engine::Node* lockedGroup = nullptr;
  engine::Button* adsBtn = nullptr;
  engine::Button* cellBtn = nullptr;  // the whole cell
  engine::Text* nameTxt = nullptr;
  engine::Text* statusTxt = nullptr;  // "EQUIPPED", "EQUIP" or "LOCKED" where the ad button is not

  // ---- state ----
  std::string ID;
  InventoryItemStatus itemStatus = InventoryItemStatus::Locked;
  engine::Sprite icon;
  std::vector<SelectedListener> onItemSelected;
  std::vector<UnlockedListener> onItemUnlocked;

  void Init(const std::string& id, const engine::Sprite& iconSprite, InventoryItemStatus status);
  void SetNewStatus(InventoryItemStatus status) { itemStatus = status; }
  void UpdateUI();
  void SetSelected(bool selected);
  bool IsSelected() const;
  const std::string& GetID() const { return ID; }

  // Bound to the cell.
  void OnItemSelected();
  // Bound to adsBtn.
  void OnAdsBtn();

  // The cell's template: 300 x 430 canvas units.
  static void Build(engine::Node& root);
  static constexpr float kWidth = 300.0f;
  static constexpr float kHeight = 430.0f;

 private:
  void UpdateStatusText();
};

}  // namespace game
