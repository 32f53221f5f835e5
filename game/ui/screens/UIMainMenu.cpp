/*
 * Runs the menu shown between levels and builds its widget tree. Build wires the buttons and keeps
 * pointers to the widgets; each Show then refreshes the upgrade cards, the level strip, the title
 * and the coin balance from the player record. A purchase comes back through OnUpgradePurchased,
 * which raises the level in the record, saves it and refreshes both cards. Upgrade prices and
 * level groups come from the config tables, and a missing record or table leads to a reduced menu
 * rather than a failure. The video allowance is shared by both cards and lasts for one visit.
 */
#include "game/ui/screens/UIMainMenu.h"

#include <fmt/format.h>

#include <any>
#include <functional>

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/log/Logger.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/core/QB_Manager.h"
#include "game/data/GSystem.h"
#include "game/tables/ConfigManagerBase.h"
#include "game/tables/MapsCollection.h"
#include "game/tables/UpgradeCollections.h"
#include "game/services/startup/FirebaseManager.h"
#include "game/services/tracking/GameTrackingManager.h"
#include "game/ui/QB_GUIManager.h"
#include "game/ui/screens/CoinButton.h"
#include "game/ui/screens/RewardedGuard.h"
#include "game/ui/screens/ScreenKit.h"
#include "game/ui/screens/UILevelProgressGroup.h"
#include "game/ui/screens/WeaponIcons.h"

namespace game {

using namespace screens;
namespace GUI = DUroreduvi::GUI;

namespace {

constexpr glm::vec4 kTrack{0.03f, 0.04f, 0.12f, 0.7f};
constexpr glm::vec4 kTextShadow{0.02f, 0.03f, 0.1f, 0.6f};
constexpr glm::vec4 kHeaderRim{0.03f, 0.04f, 0.12f, 0.45f};
constexpr glm::vec4 kHeader{0.08f, 0.11f, 0.26f, 0.55f};
constexpr glm::vec2 kStripSize{880.0f, 130.0f};  // eight markers fill it

// Null when there is no config manager, so callers test the table before they look up a row.
template <class T>
const T* Table(engine::World& world) {
  auto* config = DUroreduvi::Config::ConfigManagerBase::Instance(world);
  return config != nullptr ? config->GetConfig<T>() : nullptr;
}

// A square button with a rim, the face colour and a caption under its icon.
engine::Button& AddIconButton(engine::World& world, engine::Node& parent, const std::string& name, glm::vec2 anchor,
                              glm::vec2 offset, float side) {
  // The rim is the button's own node and the face a child 14 units smaller, which leaves a border
  // of 7 units on each side. Icons and captions added to the button later lie over the face.
  engine::Image& rim = AddPanel(world, parent, name, anchor, offset, {side, side}, kPanelRim);
  engine::Button& button = rim.GetNode().AddComponent<engine::Button>();
  AddPanel(world, rim.GetNode(), "Face", {0.5f, 0.5f}, {0.0f, 0.0f}, {side - 14.0f, side - 14.0f}, kPanelFace);
  return button;
}

}  // namespace

// The video allowance has to be reset before UpdateUpgradeUI, because RefreshUpgrade reads it to
// choose between a video offer and none.
bool UIMainMenu::Show(const GUI::GUIParams& parameter) {
  engine::World& world = GetWorld();
  // Start of the visit; OnUpgradePurchased reports the seconds since then with each tracked
  // upgrade.
  timeStartShowMainMenu = static_cast<float>(world.GetTime().realtimeSinceStartup);
  countToUseAdsBuy = 1;

  const UserData* record = Record(world);
  // Without a record both cards stay hidden.
  const bool upgrades = record != nullptr && record->CanShowUpgradeUI;
  for (UIUpgradeItem* item : {unitUpgradeItem, coinUpgradeItem}) {
    if (item == nullptr) continue;
    item->GetNode().SetActive(upgrades);
    // Assigned on each show, not added, so repeated visits do not pile up listeners and apply one
    // purchase several times.
    item->onPurchasedUpgrade = [this](UpgradeType type, BuyType buy) { OnUpgradePurchased(type, buy); };
  }
  UpdateUpgradeUI();
  UpdateUIProgress();
  ShowRatingIfNeeded();
  if (txtLevel != nullptr && record != nullptr) {
    // Attempt counts from zero: a record with Attempt 0 reads "Level 1".
    txtLevel->text = ReplaceFirst(levelText, "{0}", std::to_string(record->LevelAttempt.Attempt + 1));
  }
  // The last notice of the level may have been its bonus coins; the menu shows the balance.
  if (coinButton != nullptr && record != nullptr) coinButton->OnCoinChanged(record->Coins);
  if (record != nullptr) {
    world.GetLog().Info("Main menu: level {}, balance {} coins", record->LevelAttempt.Attempt + 1, record->Coins);
  }
  return GUIBase::Show(parameter);
}

// The menu hides even when there is no QB_Manager to start the play.
void UIMainMenu::TapToPlay() {
  PlayButtonClick(GetWorld());
  if (QB_Manager* manager = QB_Manager::Instance(GetWorld())) manager->TapToPlay();
  Hide({});
}

void UIMainMenu::ButtonSettingPress() {
  engine::World& world = GetWorld();
  PlayButtonClick(world);
  const QB_Manager* manager = QB_Manager::Instance(world);
  // The settings screen is told whether the game was already paused when it opened.
  const bool paused = manager != nullptr && manager->IsPauseGame();
  if (auto* gui = GUI::QB_GUIManager::Instance(world)) {
    // Closing the settings over the menu has nothing to resume.
    gui->ShowGUI(GUI::GUI_UISettingHandler, GUI::GUIParams{paused, std::function<void()>([] {})});
  }
}

void UIMainMenu::OnInventoryBtn() {
  if (auto* gui = GUI::QB_GUIManager::Instance(GetWorld())) gui->ShowGUI(GUI::GUI_UIInventoryHandler);
}

// Applies a purchase made on one of the cards: raises the level, adds the missing crowd members
// for a unit upgrade, tracks it, then saves and redraws. The coin balance is not changed in this
// method.
void UIMainMenu::OnUpgradePurchased(UpgradeType upgradeType, BuyType buyType) {
  engine::World& world = GetWorld();
  GSystem* system = GSystem::Instance(world);
  UserData* record = system != nullptr ? system->userData.get() : nullptr;
  if (record == nullptr) return;

  int32_t newLevel = 0;
  if (upgradeType == UpgradeType::Unit) {
    QB_Manager* manager = QB_Manager::Instance(world);
    // Counted before any character is created, since the number to add below is measured against
    // the crowd as it stands.
    const int members = manager != nullptr ? manager->CountCurrentChars() : 0;
    record->UpdateLevelNumberStartChar(record->LevelNumberStartChar + 1);
    newLevel = record->LevelNumberStartChar;
    const auto* table = Table<UpgradeCharacterCollection>(world);
    const auto row = table != nullptr ? table->GetUpgradeCharacterDataByLevel(newLevel) : std::nullopt;
    // The row holds the whole crowd size, not an increase: a row of 5 with 3 members present adds
    // 2. Without a row, or with a crowd already that large, the result is zero or negative and the
    // loop does not run.
    const int missing = row ? row->Number - members : 0;
    for (int i = 0; i < missing && manager != nullptr; ++i) manager->CreateCharacter();
  } else if (upgradeType == UpgradeType::Coin) {
    record->UpdateLevelUpgradeCoin(record->LevelUpgradeCoin + 1);
    newLevel = record->LevelUpgradeCoin;
  }

  if (upgradeType == UpgradeType::Unit || upgradeType == UpgradeType::Coin) {
    GameTrackingManager* trackers = world.GetSingleton<GameTrackingManager>();
    if (trackers != nullptr && trackers->productTracking) {
      const float seconds = static_cast<float>(world.GetTime().realtimeSinceStartup) - timeStartShowMainMenu;
      trackers->productTracking->TrackUpgradePopupClaimSuccess(ToString(upgradeType), std::to_string(newLevel),
                                                               ToString(buyType), ToString(Placement::MainMenu),
                                                               fmt::format("{}", seconds));
    }
  }
  // Must come before UpdateUpgradeUI: a video purchase takes the allowance from 1 to 0, and the
  // refresh then withdraws the video offer from both cards.
  if (buyType == BuyType::Ads) countToUseAdsBuy -= 1;
  // The system cannot be null here, because the record checked at the top was reached through it.
  system->SaveUserData();
  UpdateUpgradeUI();
}

// Chooses what one card offers. The level shown is the one the player has, while the price is that
// of the next row, level + 1.
void UIMainMenu::RefreshUpgrade(UIUpgradeItem* item, UpgradeType type) {
  if (item == nullptr) return;
  engine::World& world = GetWorld();
  const UserData* record = Record(world);
  if (record == nullptr) return;
  int32_t level = 0;
  std::optional<int32_t> price;
  if (type == UpgradeType::Coin) {
    level = record->LevelUpgradeCoin;
    const auto* table = Table<UpgradeCoinsCollection>(world);
    if (const auto row = table != nullptr ? table->GetCoinDataByLevel(level + 1) : std::nullopt) price = row->Price;
  } else {
    level = record->LevelNumberStartChar;
    const auto* table = Table<UpgradeCharacterCollection>(world);
    if (const auto row = table != nullptr ? table->GetUpgradeCharacterDataByLevel(level + 1) : std::nullopt) {
      price = row->Price;
    }
  }
  // No next row means the upgrade has reached its end; a missing table ends here as well.
  if (!price) {
    item->SetAsMaxed(level);
    return;
  }
  // Coins come first, then the video. At a price of 200, a balance of 250 offers coins and 150
  // offers a video; once this visit's video is used, 150 makes the card unavailable. A balance
  // equal to the price is enough.
  const BuyType buy = record->Coins >= *price ? BuyType::Coin
                      : countToUseAdsBuy > 0  ? BuyType::Ads
                                              : BuyType::Unavailable;
  item->SetUp(level, *price, buy, Placement::MainMenu);
}

void UIMainMenu::UpdateUpgradeUI() {
  RefreshUpgrade(coinUpgradeItem, UpgradeType::Coin);
  RefreshUpgrade(unitUpgradeItem, UpgradeType::Unit);
}

// Clears the strip and fills it again with one marker per level of the group that holds LevelMap.
// The old markers go before the record and tables are checked, so an early return leaves an empty
// strip at its authored width.
void UIMainMenu::UpdateUIProgress() {
  if (levelsProgressGroupContent == nullptr) return;
  engine::World& world = GetWorld();
  // The screen stays between shows: last visit's markers go and the strip
  // gets its authored width back before this visit widens it.
  for (UILevelProgressGroup* marker : markers) {
    // Switched off first, so the old marker is out of sight whenever the destruction takes effect.
    marker->GetNode().SetActive(false);
    world.Destroy(marker->GetNode());
  }
  markers.clear();
  engine::RectTransform& strip = *levelsProgressGroupContent;
  // Measured once, on the first call that gets here, while the width is still the authored one.
  // Measuring again later would pick up a width already scaled for some group.
  if (authoredStripWidth <= 0.0f) authoredStripWidth = strip.GetSize().x;
  // The width is multiplied further down, so without this reset the scaling would build up from
  // visit to visit.
  strip.SetWidth(authoredStripWidth);

  const UserData* record = Record(world);
  const MapsCollection* maps = Table<MapsCollection>(world);
  if (record == nullptr || maps == nullptr) return;
  float speed = 1.0f;  // the group lookup resets it; the menu has no use for it
  const std::string group = maps->GetGroupIDByLevel(record->LevelMap, speed);
  const std::vector<const MapsData*> levels = maps->GetGroupMapMasterDataByGroupID(group);
  if (levels.empty()) return;
  // The gap between the count of levels the player sees and the map's own numbering; each marker
  // adds it to its level.
  const int distance = record->LevelAttempt.Attempt - record->LevelMap;
  const size_t count = levels.size();
  // One eighth of the authored width per level: from 880 units, eight levels keep 880, ten give
  // 1100 and four give 440. The empty group has already returned, so the width cannot become zero
  // through the count.
  strip.SetWidth(strip.GetSize().x * (static_cast<float>(count) * 0.125f));

  for (size_t i = 0; i < count; ++i) {
    const MapsData& level = *levels[i];
    // Bonus is tested before boss, so a level that is both gets the bonus marker.
    const engine::Prefab& prefab = level.IsBonus()  ? levelsProgressItemBonus
                                   : level.IsBoss() ? levelsProgressItemBoss
                                                    : levelsProgressItemNormal;
    engine::Node& node = world.Instantiate(prefab, &strip.GetNode());
    node.SetActive(true);
    // Evenly spread over the strip, so a widened strip keeps the spacing.
    auto& rect = engine::EnsureRectTransform(node);
    // The middle of the marker's equal share of the strip: four levels sit at 0.125, 0.375, 0.625
    // and 0.875 of the width. Both anchors share this point, so the marker keeps its own size.
    const float x = (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
    rect.SetAnchors({x, 0.5f}, {x, 0.5f});
    rect.anchoredPosition = {0.0f, 0.0f};
    UILevelProgressGroup* marker = node.GetComponent<UILevelProgressGroup>();
    // A template without the component costs one marker and leaves its place empty; the rest of
    // the strip is still built.
    if (marker == nullptr) {
      world.GetLog().Error("UIMainMenu: the level marker template \"{}\" has no UILevelProgressGroup", prefab.Name());
      world.Destroy(node);
      continue;
    }
    marker->Init(0, level, distance);
    markers.push_back(marker);
  }
}

// Offers the rating while LevelMap is exactly 4 and the session data does not yet mark it as done.
// The remote switch chooses between the game's own rating popup and the ShowRating request;
// without Firebase the request is used.
void UIMainMenu::ShowRatingIfNeeded() {
  engine::World& world = GetWorld();
  GSystem* system = GSystem::Instance(world);
  UserData* record = system != nullptr ? system->userData.get() : nullptr;
  if (record == nullptr || record->sessionData.IsRatingDone || record->LevelMap != 4) return;
  auto* firebase = Corvane::Utils::FirebaseManager::Instance(world);
  const bool fakeRating = firebase != nullptr && firebase->GetBoolValueRemoteConfig("show_fake_rating", false);
  if (fakeRating) {
    if (auto* gui = GUI::QB_GUIManager::Instance(world)) gui->ShowGUI(GUI::GUI_UIRatingHandler);
  } else {
    // On the record's owner, so hiding the menu does not cut the request short.
    system->StartRoutine(system->ShowRating(0.5f, {}));
  }
  // Set whichever way was taken, so the next Show at the same level does not ask again.
  record->sessionData.IsRatingDone = true;
}

// Builds the tree once; values that depend on the player are placeholders until Show. The
// listeners capture the menu by reference, which holds because the menu and its buttons live under
// the same root.
void UIMainMenu::Build(engine::Node& root) {
  engine::World& world = root.GetWorld();
  // Lower than the inventory and rating screens at 40 and the weapon popup at 50, so those open
  // over the menu.
  root.AddComponent<engine::Canvas>().sortingOrder = 10;
  UIMainMenu& menu = root.AddComponent<UIMainMenu>();
  const glm::vec2 top{0.5f, 1.0f};
  const glm::vec2 bottom{0.5f, 0.0f};
  const glm::vec2 centre{0.5f, 0.5f};

  // The tap area is the whole screen under the widgets, and invisible.
  engine::Image& area = AddBackdrop(world, root, "TapArea", {0.0f, 0.0f, 0.0f, 0.0f});
  // Created before the other widgets, so they lie above it and take their own taps; what they
  // leave free starts the game.
  engine::Button& tap = area.GetNode().AddComponent<engine::Button>();
  tap.onClick.AddListener([&menu] { menu.TapToPlay(); });
  menu.tapToPlay = &tap;

  // Top bar: settings, level, coins; the level and its strip sit on one plate.
  AddPanel(world, root, "HeaderRim", top, {0.0f, -330.0f}, {980.0f, 300.0f}, kHeaderRim).raycastTarget = false;
  AddPanel(world, root, "Header", top, {0.0f, -330.0f}, {964.0f, 284.0f}, kHeader).raycastTarget = false;
  engine::Button& setting = AddIconButton(world, root, "BtnSetting", {0.0f, 1.0f}, {110.0f, -110.0f}, 140.0f);
  // Three bars 14 units high, 28 apart, so the gaps are as high as the bars. They ignore raycasts
  // and leave the tap to the button.
  for (float y : {28.0f, 0.0f, -28.0f}) {
    AddPanel(world, setting.GetNode(), "Bar", centre, {0.0f, y}, {72.0f, 14.0f}, kInk).raycastTarget = false;
  }
  setting.onClick.AddListener([&menu] { menu.ButtonSettingPress(); });
  menu.btnSetting = &setting;
  menu.coinButton = &CoinButton::Build(world, root, "CoinButton", {1.0f, 1.0f}, {-220.0f, -110.0f});

  menu.txtLevel = &AddLabel(world, root, "Level", "Level 1", top, {0.0f, -250.0f}, {760.0f, 140.0f}, 104.0f, kInk);

  // The level strip: a track with the group's markers spread along it.
  engine::Node& strip = engine::CreateUiNode(world, "LevelsProgress", &root);
  auto& stripRect = *strip.GetComponent<engine::RectTransform>();
  stripRect.SetAnchors(top, top);
  stripRect.anchoredPosition = {0.0f, -400.0f};
  stripRect.sizeDelta = kStripSize;
  engine::Node& track = engine::CreateUiNode(world, "Track", &strip);
  auto& trackRect = *track.GetComponent<engine::RectTransform>();
  trackRect.SetAnchors({0.0f, 0.5f}, {1.0f, 0.5f});
  // The anchors stretch the track with the strip and the negative width keeps it 30 units short at
  // each end: 820 in a strip of 880. It follows when UpdateUIProgress changes the strip's width.
  trackRect.sizeDelta = {-60.0f, 18.0f};
  track.AddComponent<engine::Image>().color = kTrack;
  track.GetComponent<engine::Image>()->raycastTarget = false;
  menu.levelsProgressGroupContent = &stripRect;
  // The three templates share one builder and differ in kind; UpdateUIProgress picks one for each
  // level.
  menu.levelsProgressItemNormal = UILevelProgressGroup::Template(UILevelProgressGroup::Kind::Normal);
  menu.levelsProgressItemBonus = UILevelProgressGroup::Template(UILevelProgressGroup::Kind::Bonus);
  menu.levelsProgressItemBoss = UILevelProgressGroup::Template(UILevelProgressGroup::Kind::Boss);

  // Inventory, on the right edge above the cards: a gun and its caption.
  engine::Button& inventory = AddIconButton(world, root, "BtnInventory", {1.0f, 0.0f}, {-125.0f, 860.0f}, 190.0f);
  engine::Image& gun = AddPanel(world, inventory.GetNode(), "Icon", centre, {0.0f, 22.0f}, {130.0f, 130.0f}, kInk);
  gun.sprite = WeaponIcon(world, "Icon_Gun_G01");
  gun.preserveAspect = true;
  gun.raycastTarget = false;
  AddLabel(world, inventory.GetNode(), "Caption", "GUNS", centre, {0.0f, -56.0f}, {180.0f, 60.0f}, 48.0f, kGold);
  inventory.onClick.AddListener([&menu] { menu.OnInventoryBtn(); });
  menu.btnInventory = &inventory;

  // The tap hint breathes so it reads as the thing to do.
  // Above the crowd, on the open road; a drop shadow keeps it readable on
  // the light asphalt.
  engine::Node& hint = engine::CreateUiNode(world, "TapToPlay", &root);
  auto& hintRect = *hint.GetComponent<engine::RectTransform>();
  hintRect.SetAnchors(centre, centre);
  hintRect.anchoredPosition = {0.0f, 230.0f};
  hintRect.sizeDelta = {900.0f, 150.0f};
  // Added before the bright text so that it lies behind it, offset by 6 units to the right and
  // down. Both hang under the hint node, so the tween scales them together.
  AddLabel(world, hint, "Shadow", "TAP TO PLAY", centre, {6.0f, -6.0f}, {900.0f, 150.0f}, 100.0f, kTextShadow);
  AddLabel(world, hint, "Text", "TAP TO PLAY", centre, {0.0f, 0.0f}, {900.0f, 150.0f}, 100.0f, kInk);
  // Grows to 1.08 in 0.7 seconds and shrinks back in the same time, without end. SetUpdate(true)
  // runs it on real time, so a paused game does not freeze it.
  engine::TweenScale(world.GetTweens(), hintRect, {1.08f, 1.08f}, 0.7f)
      .SetLoops(-1, engine::LoopType::Yoyo)
      .SetUpdate(true);

  // Half the card's height is added because the offset places its middle: with a centred pivot the
  // lower edge stays 170 units above the screen's bottom whatever the card's height.
  const float cardY = 170.0f + UIUpgradeItem::kSize.y * 0.5f;
  menu.unitUpgradeItem =
      &UIUpgradeItem::Build(world, root, "UnitUpgrade", UpgradeType::Unit, bottom, {-235.0f, cardY}, "SOLDIERS");
  menu.coinUpgradeItem =
      &UIUpgradeItem::Build(world, root, "CoinUpgrade", UpgradeType::Coin, bottom, {235.0f, cardY}, "INCOME");
}

}  // namespace game
