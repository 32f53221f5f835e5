#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/MathTypes.h"
#include "engine/ui/UiBehaviour.h"

namespace engine {
class Button;
class Node;
class Text;
class World;
}  // namespace engine

namespace game {

// The value names are sent as analytics text, so ToString spells them exactly.
enum class UpgradeType { Unit = 0, Coin = 1, Damage = 2, RateOfFire = 3 };
enum class BuyType { Coin = 0, Ads = 1, Unavailable = 2 };
enum class Placement { MainMenu = 0, EndGame = 1 };

const char* ToString(UpgradeType type);
const char* ToString(BuyType type);
const char* ToString(Placement placement);

// One upgrade offer: the current level, the price of the next one and the way
// it can be bought (coins, a rewarded video, or not at all this visit). The
// screen that owns it decides the offer (SetUp / SetAsMaxed) and completes the
// purchase in onPurchasedUpgrade; the widget only takes the coins or runs the
// video.
class UIUpgradeItem : public engine::UiBehaviour {
 public:
  // ---- settings ----
  UpgradeType upgradeType = UpgradeType::Unit;
  engine::Text* currentLevelText = nullptr;
  engine::Text* priceText = nullptr;
  engine::Node* coinIcon = nullptr;
  std::vector<engine::Button*> upgradeBtns;
  engine::Node* coinBuyGO = nullptr;      // coin price visuals
  engine::Node* adsBuyGO = nullptr;       // watch-ad visuals
  std::vector<engine::Node*> greyLayers;  // shown when nothing can be bought
  // How far priceText sits right of centre beside coinIcon; "MAX" alone is centred.
  float priceShiftBesideIcon = 0.0f;

  // ---- state ----
  int32_t currentLevel = 0;
  int32_t coinToUpgrade = 0;
  BuyType buyType = BuyType::Coin;
  Placement placement = Placement::MainMenu;
  float timeToStartShow = 0.0f;  // real time of the last SetUp
  // One listener; the owning screen replaces it on every show.
  std::function<void(UpgradeType, BuyType)> onPurchasedUpgrade;

  // Offers the next level for nextLevelPrice and sends the offer event.
  void SetUp(int32_t currentLevel, int32_t nextLevelPrice, BuyType buyType, Placement placement);
  // No next level: "MAX", no coin icon, every button disabled.
  void SetAsMaxed(int32_t maxLevel);
  // Bound to every button in upgradeBtns.
  void OnPurchaseBtn();
  void OnUseCoinToBuy();
  void OnWatchAdsToBuy();

  // Lays out one upgrade card (kSize canvas units) centred at `offset` from
  // `anchor` of `parent`, titled `title`, with its buy button bound to
  // OnPurchaseBtn. Both the main menu and the end screen build theirs here.
  static UIUpgradeItem& Build(engine::World& world, engine::Node& parent, const std::string& name, UpgradeType type,
                              glm::vec2 anchor, glm::vec2 offset, const std::string& title);

  static constexpr glm::vec2 kSize{420.0f, 560.0f};

 private:
  float SecondsSinceShow() const;
  void PlacePrice(bool besideIcon);
};

}  // namespace game
