/*
 * Runs one upgrade card from layout to purchase. Build creates the panels and fills in the widget
 * pointers; SetUp or SetAsMaxed then writes an offer into them, so one of the two has to run
 * before the card shows real data. A tap goes through OnPurchaseBtn, which picks the coin or video
 * path from the stored buyType. Both paths report the click first and announce success through
 * onPurchasedUpgrade. Neither raises the level itself: the card keeps its old numbers until the
 * next SetUp or SetAsMaxed.
 */
#include "game/ui/screens/UIUpgradeItem.h"

#include <fmt/format.h>

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/GSystem.h"
#include "game/services/tracking/GameTrackingManager.h"
#include "game/ui/screens/RewardedGuard.h"
#include "game/ui/screens/ScreenKit.h"

namespace game {

using namespace screens;

// The switch has no default case, so a compiler can warn when a new enumerator is left out. The
// final return only serves values outside the enum.
const char* ToString(UpgradeType type) {
  switch (type) {
    case UpgradeType::Unit:
      return "Unit";
    case UpgradeType::Coin:
      return "Coin";
    case UpgradeType::Damage:
      return "Damage";
    case UpgradeType::RateOfFire:
      return "RateOfFire";
  }
  return "Unit";
}

const char* ToString(BuyType type) {
  switch (type) {
    case BuyType::Coin:
      return "Coin";
    case BuyType::Ads:
      return "Ads";
    case BuyType::Unavailable:
      return "Unavailable";
  }
  return "Coin";
}

// Every value other than EndGame reads as "MainMenu", so a new placement needs its own branch
// here.
const char* ToString(Placement placement) { return placement == Placement::EndGame ? "EndGame" : "MainMenu"; }

namespace {

constexpr glm::vec4 kUpgradeRim{0.05f, 0.07f, 0.18f, 0.94f};
constexpr glm::vec4 kUpgradeFace{0.17f, 0.22f, 0.42f, 0.96f};
constexpr glm::vec4 kUpgradeBand{0.1f, 0.13f, 0.28f, 1.0f};
constexpr glm::vec4 kUpgradeMuted{0.72f, 0.78f, 0.95f, 1.0f};
constexpr glm::vec4 kCoinInner{1.0f, 0.93f, 0.55f, 1.0f};
constexpr glm::vec4 kAdBlue{0.22f, 0.46f, 0.96f, 1.0f};
constexpr glm::vec4 kGreyVeil{0.35f, 0.36f, 0.4f, 0.9f};
constexpr glm::vec4 kGreyVeilLight{0.35f, 0.36f, 0.4f, 0.55f};

// Accepts null so that a card with some visuals left unwired can still be set up.
void SetActive(engine::Node* node, bool value) {
  if (node != nullptr) node->SetActive(value);
}

}  // namespace

// Counts from the last SetUp. SetAsMaxed does not restart the clock.
float UIUpgradeItem::SecondsSinceShow() const {
  return static_cast<float>(GetWorld().GetTime().realtimeSinceStartup) - timeToStartShow;
}

// Moves only x and keeps the label's height on the button. With Build's shift of 40, the price
// sits at x = 40 beside the coin and "MAX" at x = 0.
void UIUpgradeItem::PlacePrice(bool besideIcon) {
  if (priceText == nullptr) return;
  if (auto* rect = priceText->GetNode().GetComponent<engine::RectTransform>()) {
    rect->anchoredPosition.x = besideIcon ? priceShiftBesideIcon : 0.0f;
  }
}

// Writes every visual that SetAsMaxed changes, so a card can go from maxed back to an offer. Each
// call also restarts the show timer and sends one show event, so call it once per showing and not
// as a plain refresh.
void UIUpgradeItem::SetUp(int32_t level, int32_t nextLevelPrice, BuyType type, Placement where) {
  currentLevel = level;
  coinToUpgrade = nextLevelPrice;
  buyType = type;
  placement = where;
  timeToStartShow = static_cast<float>(GetWorld().GetTime().realtimeSinceStartup);

  if (currentLevelText != nullptr) currentLevelText->text = std::to_string(currentLevel);
  if (priceText != nullptr) priceText->text = std::to_string(coinToUpgrade);
  SetActive(coinIcon, true);
  PlacePrice(true);
  for (engine::Button* button : upgradeBtns) {
    if (button != nullptr) button->interactable = buyType != BuyType::Unavailable;
  }
  // An unavailable offer keeps its coin price visible under the grey layers, so the player still
  // sees what the level costs.
  SetActive(coinBuyGO, buyType == BuyType::Coin || buyType == BuyType::Unavailable);
  SetActive(adsBuyGO, buyType == BuyType::Ads);
  for (engine::Node* layer : greyLayers) SetActive(layer, buyType == BuyType::Unavailable);

  if (ProductTracking* tracking = Tracking(GetWorld())) {
    tracking->TrackUpgradePopupShow(ToString(upgradeType), std::to_string(currentLevel), ToString(buyType),
                                    ToString(placement));
  }
}

// Leaves buyType and coinToUpgrade at their earlier values; the purchase is blocked through the
// buttons' interactable flag alone. No tracking event is sent, because there is no offer.
void UIUpgradeItem::SetAsMaxed(int32_t maxLevel) {
  currentLevel = maxLevel;
  if (currentLevelText != nullptr) currentLevelText->text = std::to_string(maxLevel);
  if (priceText != nullptr) priceText->text = "MAX";
  SetActive(coinIcon, false);
  PlacePrice(false);
  for (engine::Button* button : upgradeBtns) {
    if (button != nullptr) button->interactable = false;
  }
  // "MAX" sits on the coin side; an earlier ad offer must not hide it.
  SetActive(coinBuyGO, true);
  SetActive(adsBuyGO, false);
  // A maxed card is disabled but not greyed, which sets it apart from an unavailable offer.
  for (engine::Node* layer : greyLayers) SetActive(layer, false);
}

void UIUpgradeItem::OnPurchaseBtn() {
  switch (buyType) {
    case BuyType::Coin:
      OnUseCoinToBuy();
      break;
    case BuyType::Ads:
      OnWatchAdsToBuy();
      break;
    case BuyType::Unavailable:
      break;
  }
}

// The click is reported before the balance check, so attempts that fail for lack of coins are
// counted too. TrackCoinSpent follows only after the coins are taken.
void UIUpgradeItem::OnUseCoinToBuy() {
  engine::World& world = GetWorld();
  ProductTracking* tracking = Tracking(world);
  if (tracking != nullptr) {
    tracking->TrackUpgradeClick(ToString(upgradeType), std::to_string(currentLevel), "Coin", ToString(placement),
                                fmt::format("{}", SecondsSinceShow()));
  }
  UserData* record = Record(world);
  // A missing record is handled like an empty purse. With a price of 100, 99 coins bring up the
  // notice, while exactly 100 pass and leave 0.
  if (record == nullptr || record->Coins < coinToUpgrade) {
    ShowNotice(world, kNotEnoughCoinMessage);
    return;
  }
  record->AddCoin(-coinToUpgrade);
  if (tracking != nullptr) tracking->TrackCoinSpent(ToString(upgradeType));
  // Runs last, so the listener already sees the reduced balance and can set up the next offer from
  // it.
  if (onPurchasedUpgrade) onPurchasedUpgrade(upgradeType, buyType);
}

void UIUpgradeItem::OnWatchAdsToBuy() {
  engine::World& world = GetWorld();
  if (ProductTracking* tracking = Tracking(world)) {
    tracking->TrackUpgradeClick(ToString(upgradeType), std::to_string(currentLevel), "Ads", ToString(placement),
                                fmt::format("{}", SecondsSinceShow()));
  }
  // The video ends a second or more later; by then the screen may be gone.
  const engine::UiRef<UIUpgradeItem> self(this);
  // Passes BuyType::Ads instead of the member, since another SetUp may change buyType while the
  // video plays. The listener is also looked up at that moment, so the one then installed gets the
  // call.
  ShowRewardedOrNotice(world, [self] {
    UIUpgradeItem* item = self.Get();
    if (item != nullptr && item->onPurchasedUpgrade) item->onPurchasedUpgrade(item->upgradeType, BuyType::Ads);
  });
}

UIUpgradeItem& UIUpgradeItem::Build(engine::World& world, engine::Node& parent, const std::string& name,
                                    UpgradeType type, glm::vec2 anchor, glm::vec2 offset, const std::string& title) {
  // Layered panels: a dark rim, the card face, a lighter band behind the level.
  engine::Image& rim = AddPanel(world, parent, name, anchor, offset, kSize, kUpgradeRim);
  engine::Node& card = rim.GetNode();
  UIUpgradeItem& item = card.AddComponent<UIUpgradeItem>();
  item.upgradeType = type;
  const glm::vec2 centre{0.5f, 0.5f};
  // The face is 16 units smaller than the 420 x 560 rim, so 404 x 544, which leaves 8 units of rim
  // visible on each side.
  AddPanel(world, card, "Face", centre, {0.0f, 0.0f}, kSize - glm::vec2(16.0f), kUpgradeFace);
  AddLabel(world, card, "Title", title, centre, {0.0f, 215.0f}, {396.0f, 90.0f}, 60.0f, kInk);
  AddPanel(world, card, "LevelBand", centre, {0.0f, 60.0f}, {364.0f, 190.0f}, kUpgradeBand);
  AddLabel(world, card, "LevelCaption", "LEVEL", centre, {0.0f, 120.0f}, {364.0f, 60.0f}, 48.0f, kUpgradeMuted);
  item.currentLevelText =
      &AddLabel(world, card, "CurrentLevel", "1", centre, {0.0f, 35.0f}, {364.0f, 120.0f}, 110.0f, kGold);

  // The buy button: the coin price or the free-with-a-video offer on it.
  const glm::vec2 buttonSize{372.0f, 170.0f};
  engine::Image& buttonFace = AddPanel(world, card, "BuyButton", centre, {0.0f, -172.0f}, buttonSize, kGreen);
  engine::Button& button = buttonFace.GetNode().AddComponent<engine::Button>();
  engine::UiRef<UIUpgradeItem> self(item);
  // Holds a UiRef rather than a raw pointer, so a click that arrives after the widget is gone does
  // nothing.
  button.onClick.AddListener([self] {
    if (UIUpgradeItem* widget = self.Get()) widget->OnPurchaseBtn();
  });
  item.upgradeBtns.push_back(&button);
  engine::Node& buttonNode = buttonFace.GetNode();

  // Stretched over the button, so the centre anchors of its children refer to the button's centre.
  engine::Node& coinBuy = engine::CreateUiNode(world, "CoinBuy", &buttonNode);
  coinBuy.GetComponent<engine::RectTransform>()->Stretch();
  engine::Image& coin = AddPanel(world, coinBuy, "CoinIcon", centre, {-110.0f, 0.0f}, {76.0f, 76.0f}, kGold);
  AddPanel(world, coin.GetNode(), "Shine", centre, {0.0f, 0.0f}, {40.0f, 40.0f}, kCoinInner);
  item.coinIcon = &coin.GetNode();
  // Must be set before the label below, which uses it as its starting offset and so matches
  // PlacePrice(true).
  item.priceShiftBesideIcon = 40.0f;
  item.priceText =
      &AddLabel(world, coinBuy, "Price", "0", centre, {item.priceShiftBesideIcon, 0.0f}, {250.0f, 150.0f}, 80.0f, kInk);
  item.coinBuyGO = &coinBuy;

  engine::Image& adsBuy = AddPanel(world, buttonNode, "AdsBuy", centre, {0.0f, 0.0f}, buttonSize, kAdBlue);
  // This overlay covers the whole button, so it opts out of raycasts and leaves the tap to the
  // button face.
  adsBuy.raycastTarget = false;
  engine::Image& tag = AddPanel(world, adsBuy.GetNode(), "AdTag", centre, {-112.0f, 0.0f}, {108.0f, 84.0f}, kInk);
  tag.raycastTarget = false;
  AddLabel(world, tag.GetNode(), "AdText", "AD", centre, {0.0f, 0.0f}, {108.0f, 84.0f}, 52.0f, kAdBlue);
  AddLabel(world, adsBuy.GetNode(), "Free", "FREE", centre, {56.0f, 0.0f}, {220.0f, 150.0f}, 72.0f, kInk);
  item.adsBuyGO = &adsBuy.GetNode();
  item.adsBuyGO->SetActive(false);

  // Nothing to buy this visit: the button greys out under a veil.
  engine::Image& grey = AddPanel(world, buttonNode, "GreyLayer", centre, {0.0f, 0.0f}, buttonSize, kGreyVeil);
  grey.raycastTarget = false;
  item.greyLayers.push_back(&grey.GetNode());
  // Uses the offset and size of "LevelBand", so the lighter veil dims just the level area.
  engine::Image& cardGrey =
      AddPanel(world, card, "CardGreyLayer", centre, {0.0f, 60.0f}, {364.0f, 190.0f}, kGreyVeilLight);
  cardGrey.raycastTarget = false;
  item.greyLayers.push_back(&cardGrey.GetNode());
  for (engine::Node* layer : item.greyLayers) layer->SetActive(false);
  return item;
}

}  // namespace game
