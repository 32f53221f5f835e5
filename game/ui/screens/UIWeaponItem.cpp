/*
 * Drives one weapon cell: which icon, frame, caption and button show for the stored status, and
 * which listeners hear its taps. Init and SetNewStatus only store values, so UpdateUI has to
 * follow before anything changes on screen. Selection is kept apart from the status: SetSelected
 * swaps the two frames, and the gold frame's active flag is the record that the status text reads
 * back. Build creates the widgets, binds both buttons and leaves the cell unselected and locked. A
 * tap changes nothing in the cell itself; it is handed to the listeners.
 */
#include "game/ui/screens/UIWeaponItem.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/screens/ScreenKit.h"

namespace game {

using namespace screens;

namespace {

constexpr glm::vec4 kFrameIdle{0.28f, 0.35f, 0.62f, 1.0f};
constexpr glm::vec4 kCellFace{0.12f, 0.15f, 0.31f, 1.0f};
constexpr glm::vec4 kIconWell{0.20f, 0.25f, 0.46f, 1.0f};
// Nearly black tint over the weapon's own sprite, so a locked weapon shows as an outline without a
// second picture.
constexpr glm::vec4 kSilhouette{0.05f, 0.06f, 0.12f, 0.85f};
constexpr glm::vec4 kLockVeil{0.02f, 0.03f, 0.08f, 0.2f};
constexpr glm::vec4 kLockMetal{0.62f, 0.66f, 0.74f, 1.0f};
constexpr glm::vec4 kStatusDim{0.50f, 0.54f, 0.66f, 1.0f};
constexpr glm::vec4 kStatusSoft{0.72f, 0.76f, 0.86f, 1.0f};

}  // namespace

// Touches no widget. nameTxt is filled neither here nor in UpdateUI.
void UIWeaponItem::Init(const std::string& id, const engine::Sprite& iconSprite, InventoryItemStatus status) {
  ID = id;
  icon = iconSprite;
  itemStatus = status;
}

// AvailableToUnlock does not count as locked: it already shows the full-colour icon, with the ad
// button in place of the status text. Null widgets are skipped, and the selection frames keep
// their state.
void UIWeaponItem::UpdateUI() {
  const bool locked = itemStatus == InventoryItemStatus::Locked;
  if (enabledIcon != nullptr) {
    enabledIcon->sprite = icon;
    enabledIcon->GetNode().SetActive(!locked);
  }
  if (disabledIcon != nullptr) {
    disabledIcon->sprite = icon;
    disabledIcon->GetNode().SetActive(locked);
  }
  if (lockedGroup != nullptr) lockedGroup->SetActive(locked);
  if (adsBtn != nullptr) adsBtn->GetNode().SetActive(itemStatus == InventoryItemStatus::AvailableToUnlock);
  UpdateStatusText();
}

// The frames switch before the text because UpdateStatusText asks IsSelected, which reads
// selectedBG's flag; the other way round the caption would describe the previous selection. A
// Locked cell can have its frame lit, but its text still says LOCKED.
void UIWeaponItem::SetSelected(bool selected) {
  if (selectedBG != nullptr) selectedBG->GetNode().SetActive(selected);
  if (normalBG != nullptr) normalBG->GetNode().SetActive(!selected);
  UpdateStatusText();
}

void UIWeaponItem::UpdateStatusText() {
  if (statusTxt == nullptr) return;
  // The text and the ad button share the spot at y -155, so the text gives way in the one status
  // where UpdateUI shows the button.
  statusTxt->GetNode().SetActive(itemStatus != InventoryItemStatus::AvailableToUnlock);
  if (itemStatus == InventoryItemStatus::Locked) {
    statusTxt->text = "LOCKED";
    statusTxt->color = kStatusDim;
  } else if (IsSelected()) {
    statusTxt->text = "EQUIPPED";
    statusTxt->color = kGold;
  } else {
    statusTxt->text = "EQUIP";
    statusTxt->color = kStatusSoft;
  }
}

// A cell without selectedBG reports false even after SetSelected(true), since the flag has nowhere
// else to live.
bool UIWeaponItem::IsSelected() const { return selectedBG != nullptr && selectedBG->GetNode().IsActiveSelf(); }

void UIWeaponItem::OnItemSelected() {
  // Copies: a listener may rebuild the inventory.
  const std::vector<SelectedListener> listeners = onItemSelected;
  for (const SelectedListener& listener : listeners) {
    if (listener) listener(*this);
  }
}

void UIWeaponItem::OnAdsBtn() {
  const std::vector<UnlockedListener> listeners = onItemUnlocked;
  // Listeners take the ID by reference; the copy keeps it the same for later listeners if an
  // earlier one calls Init on this cell.
  const std::string id = ID;
  for (const UnlockedListener& listener : listeners) {
    if (listener) listener(*this, id);
  }
}

void UIWeaponItem::Build(engine::Node& root) {
  engine::World& world = root.GetWorld();
  auto* rect = root.GetComponent<engine::RectTransform>();
  if (rect == nullptr) rect = &root.AddComponent<engine::RectTransform>();
  // Pins the cell's centre to the middle of the parent's top edge, so positions inside the parent
  // have a negative y.
  rect->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
  rect->pivot = {0.5f, 0.5f};
  rect->sizeDelta = {kWidth, kHeight};
  UIWeaponItem& item = root.AddComponent<UIWeaponItem>();

  // The cell's own image is the tap area behind everything else.
  root.AddComponent<engine::Image>().color = {0.0f, 0.0f, 0.0f, 0.0f};
  item.cellBtn = &root.AddComponent<engine::Button>();
  item.cellBtn->onClick.AddListener([&item] { item.OnItemSelected(); });

  const glm::vec2 centre{0.5f, 0.5f};
  const glm::vec2 size{kWidth, kHeight};
  // The frames are full rectangles that show only where Face leaves them uncovered. Face is 280 x
  // 410, so the idle frame is a 10 unit border; the gold one is 316 x 446 and shows 18 units.
  item.selectedBG = &AddPanel(world, root, "SelectedBG", centre, {0.0f, 0.0f}, size + glm::vec2(16.0f), kGold);
  item.normalBG = &AddPanel(world, root, "NormalBG", centre, {0.0f, 0.0f}, size, kFrameIdle);
  // Decorations refuse raycasts so that a tap on them reaches the root's transparent image, and
  // with it cellBtn.
  for (engine::Image* frame : {item.selectedBG, item.normalBG}) frame->raycastTarget = false;
  AddPanel(world, root, "Face", centre, {0.0f, 0.0f}, size - glm::vec2(20.0f), kCellFace).raycastTarget = false;
  AddPanel(world, root, "IconWell", centre, {0.0f, 75.0f}, {250.0f, 220.0f}, kIconWell).raycastTarget = false;

  item.enabledIcon = &AddPanel(world, root, "EnabledIcon", centre, {0.0f, 75.0f}, {210.0f, 210.0f}, kInk);
  item.disabledIcon = &AddPanel(world, root, "DisabledIcon", centre, {0.0f, 75.0f}, {210.0f, 210.0f}, kSilhouette);
  // Both icons have the same place, size and aspect rule, so the silhouette and the coloured
  // weapon line up when the status changes.
  for (engine::Image* image : {item.enabledIcon, item.disabledIcon}) {
    image->preserveAspect = true;
    image->raycastTarget = false;
  }
  item.nameTxt = &AddLabel(world, root, "Name", "", centre, {0.0f, -75.0f}, {280.0f, 70.0f}, 50.0f, kInk);

  item.statusTxt = &AddLabel(world, root, "Status", "", centre, {0.0f, -155.0f}, {280.0f, 70.0f}, 48.0f, kStatusSoft);

  // Locked look: a veil over the icon and a padlock.
  engine::Node& locked = engine::CreateUiNode(world, "LockedGroup", &root);
  locked.GetComponent<engine::RectTransform>()->Stretch();
  AddPanel(world, locked, "Veil", centre, {0.0f, 75.0f}, {250.0f, 220.0f}, kLockVeil).raycastTarget = false;
  // The padlock sits on the well's corner so the weapon's outline stays readable.
  const glm::vec2 lock{85.0f, -5.0f};
  // The shackle is not cut out: a smaller patch in the face colour lies on it, leaving sides of 12
  // units, and Body comes later to cover the lower ends of both. Reordering these panels breaks
  // the padlock.
  AddPanel(world, locked, "Shackle", centre, lock + glm::vec2(0.0f, 34.0f), {50.0f, 56.0f}, kLockMetal).raycastTarget =
      false;
  AddPanel(world, locked, "ShackleHole", centre, lock + glm::vec2(0.0f, 28.0f), {26.0f, 42.0f}, kCellFace)
      .raycastTarget = false;
  AddPanel(world, locked, "Body", centre, lock, {86.0f, 64.0f}, kGold).raycastTarget = false;
  AddPanel(world, locked, "Keyhole", centre, lock, {12.0f, 28.0f}, kCellFace).raycastTarget = false;
  item.lockedGroup = &locked;

  // The "AD" tag sits inside the button's left end and the caption to its
  // right, so neither covers the other at the cell's width.
  item.adsBtn = &AddButton(world, root, "AdsButton", "UNLOCK", centre, {0.0f, -155.0f}, {270.0f, 90.0f}, kGreen, 40.0f);
  item.adsBtn->onClick.AddListener([&item] { item.OnAdsBtn(); });
  engine::Image& badge = AddAdBadge(world, item.adsBtn->GetNode(), {60.0f, 44.0f}, 34.0f);
  badge.GetNode().GetComponent<engine::RectTransform>()->anchoredPosition = {38.0f, -45.0f};
  if (engine::Node* caption = item.adsBtn->GetNode().Find("Caption")) {
    caption->GetComponent<engine::RectTransform>()->anchoredPosition = {32.0f, 0.0f};
  }

  // Settles the frames first, then everything that depends on the status, which is still the
  // default Locked here.
  item.SetSelected(false);
  item.UpdateUI();
}

}  // namespace game
