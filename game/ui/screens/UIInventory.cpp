/*
 * Fills a grid with one cell per record of the weapon table and lets the player equip a weapon or
 * unlock one with a rewarded video. Each show throws the old cells away and builds new ones,
 * taking every cell's status from the user record. Taps come back from the cells through
 * callbacks: a tap on an unlocked weapon equips it, and an unlock request starts a video whose
 * reward changes the record, equips the weapon and saves. The widgets and the cell template must
 * be set up by the static build step before the first show.
 */
#include "game/ui/screens/UIInventory.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/tables/GameTables.h"
#include "game/core/QB_Manager.h"
#include "game/data/GSystem.h"
#include "game/data/UserData.h"
#include "game/tables/GunConfigCollection.h"
#include "game/services/tracking/GameTrackingManager.h"
#include "game/services/tracking/ProductTracking.h"
#include "game/ui/QB_GUIManager.h"
#include "game/ui/screens/RewardedGuard.h"
#include "game/ui/screens/ScreenKit.h"
#include "game/ui/screens/WeaponIcons.h"

#include <algorithm>

namespace game {

using namespace screens;
using DUroreduvi::GUI::GUIParams;

namespace {

constexpr glm::vec4 kBackground{0.06f, 0.08f, 0.19f, 1.0f};
constexpr glm::vec4 kHeaderBand{0.12f, 0.16f, 0.36f, 1.0f};
constexpr float kGap = 40.0f;

bool Contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The equip every path shares: record, then the crowd's guns.
void EquipWeapon(engine::World& world, const std::string& ID) {
  // The two halves are independent: without a record the guns still change, and without a manager
  // the choice is still recorded. Nothing is saved here, so a caller that needs the choice kept at
  // once must save afterwards.
  if (UserData* record = Record(world)) record->currentGunID = ID;
  if (QB_Manager* manager = QB_Manager::Instance(world)) manager->ChangeGun(ID);
}

}  // namespace

// The order of the tests decides. A weapon listed in both unlockedItem and doneProgressionItem is
// Unlocked, because the unlocked list is looked at first; a free weapon needs no entry in either
// list.
InventoryItemStatus StatusOf(const GunConfig& config, const UserData& record) {
  if (config.unlockType == UnlockType::Free) return InventoryItemStatus::Unlocked;
  if (Contains(record.unlockedItem, config.ID)) return InventoryItemStatus::Unlocked;
  if (Contains(record.doneProgressionItem, config.ID)) return InventoryItemStatus::AvailableToUnlock;
  return InventoryItemStatus::Locked;
}

// Looks the table up on first use and keeps the pointer; a collection already assigned is used as
// it is.
const GunConfigCollection* UIInventory::Weapons() {
  if (gunConfigCollection == nullptr) gunConfigCollection = &GameTables::Of(GetWorld()).tables.gunConfigs;
  return gunConfigCollection;
}

// The cells are rebuilt before the base show, so they reflect unlocks and equips made since the
// last one. A failed rebuild is only logged, and the show still goes ahead.
bool UIInventory::Show(const GUIParams& parameter) {
  GenerateItem();
  return GUIBase::Show(parameter);
}

void UIInventory::ClearItems() {
  // The screen may be kept between shows; the old cells go before new ones come.
  for (UIWeaponItem* item : currentItems) {
    // The handlers hold a pointer to this screen, so they are dropped before the cell is handed
    // over for destruction.
    item->onItemSelected.clear();
    item->onItemUnlocked.clear();
    item->GetNode().SetActive(false);
    GetWorld().Destroy(item->GetNode());
  }
  currentItems.clear();
}

void UIInventory::GenerateItem() {
  // Clearing comes before the checks below, so a failed rebuild leaves an empty grid and not stale
  // cells.
  ClearItems();
  engine::World& world = GetWorld();
  const GunConfigCollection* weapons = Weapons();
  const UserData* record = Record(world);
  if (weapons == nullptr || weaponHolder == nullptr || !weaponItemPrefab.IsValid()) {
    world.GetLog().Error("UIInventory: no weapon table or cell template");
    return;
  }
  // Stands in when there is no user record, so the grid can still be drawn from a default one. It
  // must outlive the player reference, which may be bound to it.
  const UserData fallback;
  const UserData& player = record != nullptr ? *record : fallback;
  for (const GunConfig& config : weapons->records) {
    engine::Node& cell = world.Instantiate(weaponItemPrefab, weaponHolder);
    UIWeaponItem* item = cell.GetComponent<UIWeaponItem>();
    if (item == nullptr) {
      world.GetLog().Error("UIInventory: the cell template has no UIWeaponItem");
      world.Destroy(cell);
      return;
    }
    // Rows of kColumns; a short last row is centred.
    const size_t index = currentItems.size();
    // The number of cells built so far equals the position in the table, since each pass adds one
    // cell or returns. If kColumns were 3 with 5 weapons, index 4 gives rowStart 3, inRow 2 and
    // column 1 - 0.5 = 0.5, while index 3 gives -0.5, so the pair straddles the centre.
    const size_t rowStart = index - index % kColumns;
    const size_t inRow = std::min<size_t>(kColumns, weapons->records.size() - rowStart);
    const float column = static_cast<float>(index % kColumns) - 0.5f * static_cast<float>(inRow - 1);
    const float row = static_cast<float>(index / kColumns);
    auto* rect = cell.GetComponent<engine::RectTransform>();
    // The first row's y is half a cell below zero, and each further row goes down by a cell height
    // plus the gap.
    rect->anchoredPosition = {column * (UIWeaponItem::kWidth + kGap),
                              -(0.5f * UIWeaponItem::kHeight + row * (UIWeaponItem::kHeight + kGap))};

    item->Init(config.ID, WeaponIcon(world, config.icon), StatusOf(config, player));
    if (item->nameTxt != nullptr) item->nameTxt->text = config.displayName;
    item->UpdateUI();
    item->onItemSelected.push_back([this](UIWeaponItem& selected) { OnItemSelected(selected); });
    item->onItemUnlocked.push_back(
        [this](UIWeaponItem& unlocked, const std::string& ID) { OnItemUnlocked(unlocked, ID); });
    item->SetSelected(config.ID == player.currentGunID);
    currentItems.push_back(item);
  }
}

UIWeaponItem* UIInventory::FindItem(const std::string& ID) const {
  for (UIWeaponItem* item : currentItems) {
    if (item->GetID() == ID) return item;
  }
  return nullptr;
}

void UIInventory::OnItemSelected(UIWeaponItem& item) {
  if (item.itemStatus != InventoryItemStatus::Unlocked) return;
  PlayButtonClick(GetWorld());
  Equip(item.GetID());
}

// Exactly the cells whose ID matches are marked, so an ID with no cell clears the whole selection
// while the weapon is still equipped.
void UIInventory::Equip(const std::string& ID) {
  for (UIWeaponItem* cell : currentItems) cell->SetSelected(cell->GetID() == ID);
  EquipWeapon(GetWorld(), ID);
}

void UIInventory::OnItemUnlocked(UIWeaponItem& item, const std::string& ID) {
  // Locked weapons and those already unlocked stop here, before the click sound, the tracking and
  // the video.
  if (item.itemStatus != InventoryItemStatus::AvailableToUnlock) return;
  engine::World& world = GetWorld();
  PlayButtonClick(world);
  if (ProductTracking* tracking = Tracking(world)) tracking->TrackInventoryUpgradeClick(ID);
  // The reward may arrive after this screen has closed (or been destroyed):
  // it is granted through the World, and the cells are refreshed only when the
  // inventory is still up.
  ShowRewardedOrNotice(world, [&world, ID] {
    if (UserData* record = Record(world)) {
      // A weapon already in the list is not unlocked a second time, though it is still equipped
      // and saved below.
      if (!Contains(record->unlockedItem, ID)) record->UnlockItem(ID);
    }
    auto* gui = DUroreduvi::GUI::QB_GUIManager::Instance(world);
    UIInventory* inventory =
        gui != nullptr && gui->IsShowed(DUroreduvi::GUI::GUI_UIInventoryHandler)
            ? gui->GetGUI<UIInventory>(DUroreduvi::GUI::GUI_UIInventoryHandler)
            : nullptr;
    // A null cell covers both a closed inventory and an open one without this ID; either way the
    // weapon is equipped without touching the cells.
    UIWeaponItem* cell = inventory != nullptr ? inventory->FindItem(ID) : nullptr;
    if (cell != nullptr) {
      cell->SetNewStatus(InventoryItemStatus::Unlocked);
      cell->UpdateUI();
      inventory->Equip(ID);
    } else {
      EquipWeapon(world, ID);
    }
    // Paid for with a video: kept at once rather than at the next save point.
    if (GSystem* system = GSystem::Instance(world)) system->SaveUserData();
    if (ProductTracking* tracking = Tracking(world)) tracking->TrackInventoryUpgradeSuccess(ID);
  });
}

void UIInventory::OnCloseBtn() {
  PlayButtonClick(GetWorld());
  Hide({});
}

void UIInventory::Build(engine::Node& root) {
  engine::World& world = root.GetWorld();
  root.AddComponent<engine::Canvas>().sortingOrder = kSortingOrder;
  UIInventory& inventory = root.AddComponent<UIInventory>();
  // GenerateItem refuses to build cells until this template and weaponHolder are set.
  inventory.weaponItemPrefab = engine::Prefab("UIWeaponItem", &UIWeaponItem::Build);

  AddBackdrop(world, root, "Background", kBackground);
  AddPanel(world, root, "HeaderBand", {0.5f, 1.0f}, {0.0f, -110.0f}, {1080.0f, 220.0f}, kHeaderBand);
  AddPanel(world, root, "HeaderRule", {0.5f, 1.0f}, {0.0f, -224.0f}, {1080.0f, 8.0f}, kGold);
  AddLabel(world, root, "Title", "WEAPONS", {0.5f, 1.0f}, {0.0f, -112.0f}, {900.0f, 170.0f}, 110.0f, kGold);

  engine::Node& holder = engine::CreateUiNode(world, "WeaponHolder", &root);
  auto* holderRect = holder.GetComponent<engine::RectTransform>();
  holderRect->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
  // With the pivot on the top edge, the holder's upper edge stays 275 units below the top of the
  // screen even if its height is changed.
  holderRect->pivot = {0.5f, 1.0f};
  holderRect->anchoredPosition = {0.0f, -275.0f};
  holderRect->sizeDelta = {1000.0f, 1380.0f};
  inventory.weaponHolder = &holder;

  inventory.closeBtn = &AddButton(world, root, "CloseButton", "CLOSE", {0.5f, 0.0f}, {0.0f, 125.0f},
                                  {520.0f, 150.0f}, kRed, 80.0f);
  inventory.closeBtn->onClick.AddListener([&inventory] { inventory.OnCloseBtn(); });
}

}  // namespace game
