#pragma once

#include "engine/core/Prefab.h"
#include "game/ui/GUIBase.h"
#include "game/ui/screens/UIWeaponItem.h"

#include <string>
#include <vector>

namespace engine {
class Button;
class Node;
class World;
}  // namespace engine

namespace game {

class GunConfigCollection;
struct GunConfig;
class UserData;

// A weapon's place in the inventory, from the player record: free weapons are
// always unlocked; earned ones once unlocked, or ready to unlock once their
// progression bar has filled.
InventoryItemStatus StatusOf(const GunConfig& config, const UserData& record);

// The weapon list, opened from the main menu: every weapon of the table, the
// equipped one framed, unlocked ones equip on a tap and weapons whose bar has
// filled unlock through a rewarded video.
class UIInventory : public DUroreduvi::GUI::GUIBase {
 public:
  static constexpr int kSortingOrder = 40;
  static constexpr int kColumns = 3;

  // ---- authored ----
  engine::Prefab weaponItemPrefab;  // a UIWeaponItem template
  engine::Node* weaponHolder = nullptr;
  const GunConfigCollection* gunConfigCollection = nullptr;  // null: the World's authored tables
  engine::Button* closeBtn = nullptr;

  // ---- state ----
  std::vector<UIWeaponItem*> currentItems;

  bool Show(const DUroreduvi::GUI::GUIParams& parameter) override;
  void OnCloseBtn();

  // The cell of a weapon, or null.
  UIWeaponItem* FindItem(const std::string& ID) const;

  static void Build(engine::Node& root);

 private:
  void GenerateItem();
  void ClearItems();
  void OnItemSelected(UIWeaponItem& item);
  void OnItemUnlocked(UIWeaponItem& item, const std::string& ID);
  void Equip(const std::string& ID);
  const GunConfigCollection* Weapons();
};

}  // namespace game
