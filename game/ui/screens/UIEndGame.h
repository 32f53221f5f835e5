#pragma once

#include "game/ui/GUIBase.h"

#include <cstdint>
#include <functional>

namespace engine {
class Button;
class Canvas;
class Image;
class Node;
class Text;
}  // namespace engine

namespace game {

class CoinButton;
class EarnCoinEffect;
class EndGameRoulette;
class GunConfigCollection;
class UIUpgradeItem;
enum class BuyType;
enum class UpgradeType;

// The screen after every level. The result panel shows the win or lose banner
// and the coins; continue advances the level (a won level once, a lost normal
// level never, a bonus level always) and on a win opens the claim panel: the
// swinging roulette with its ad claim, the normal claim, the damage and
// rate-of-fire upgrades and the weapon progression board. Either claim flies
// the coins into the counter, credits them once and leaves through the
// callback the level end gave.
class UIEndGame : public DUroreduvi::GUI::GUIBase {
 public:
  // ---- widgets ----
  engine::Node* resultPanel = nullptr;
  engine::Node* claimRewardPanel = nullptr;
  engine::Node* winBanner = nullptr;
  engine::Node* loseBanner = nullptr;
  engine::Text* earnedCoinTxt = nullptr;
  engine::Text* additionalCoinTxt = nullptr;
  engine::Text* multiplierTxt = nullptr;
  UIUpgradeItem* dmgUpgradeItem = nullptr;
  UIUpgradeItem* speedUpgradeItem = nullptr;
  EndGameRoulette* roulette = nullptr;
  EarnCoinEffect* earnCoinEffect = nullptr;
  CoinButton* coinCounter = nullptr;
  engine::Button* continueButton = nullptr;  // the result panel's continue
  engine::Button* adsButton = nullptr;
  engine::Node* adsDisableImage = nullptr;
  engine::Button* BtnOnClaimRewards = nullptr;
  engine::Button* BtnIncreaseUnlockProgress = nullptr;
  engine::Node* progressionBoard = nullptr;
  engine::Image* progressionIcon = nullptr;  // filled from the bottom as the bar grows
  engine::Image* progressionGreyIcon = nullptr;
  engine::Text* progressionPercentText = nullptr;
  engine::Text* progressionItemName = nullptr;
  const GunConfigCollection* gunConfigs = nullptr;

  // ---- state ----
  std::function<void()> btnHomeCallBack;
  bool isWin = false;
  float totalRewardCoin = 0.0f;
  float timeStartShowUIEndGame = 0.0f;
  float timeStartShowRoulette = 0.0f;
  int32_t countToUseAdsBuy = 1;
  // Set once the extra progression was granted; kept for the screen's lifetime.
  bool isCheckClick = false;

  static constexpr int32_t kFlightCoins = 10;
  static constexpr float kProgressionStep = 0.2f;
  static constexpr float kRewardPopupDelay = 1.5f;

  // parameter: [0] the leave callback, [1] isWin (bool), [2] totalRewardCoin (float).
  bool Show(const DUroreduvi::GUI::GUIParams& parameter) override;
  // Continue on the result panel.
  void OnContinue();
  // The normal claim: the whole reward after the coin flight, then leave.
  void OnClaimRewards();
  // The ad claim: a rewarded video stops the roulette.
  void OnAdsBtn();
  // The roulette stopped at `multiplier`: the multiplied reward after the coin flight, saved, then leave.
  void OnStopRoulette(float multiplier);
  void OnRouletteMultiplierChanged(float multiplier);
  // The game closing while this screen stands keeps what the screen was about to give.
  void OnApplicationQuit() override;
  // The extra-progression ad.
  void IncreaseUnlockProgress();
  void OnUpgradePurchased(UpgradeType upgradeType, BuyType buyType);
  void UpdateUpgradeUI();
  // One step of the weapon progression bar.
  void SetUpProgressionBoard();

  // True once a claim has started on this show: nothing more is paid.
  bool IsRewardClaimed() const { return rewardClaimed; }
  // Coins this showing's claim put in the balance (0 before the claim and after a loss).
  int32_t PaidCoins() const { return paidCoins; }

  static void Build(engine::Node& root);

 private:
  void Leave();
  bool OnBonusLevel() const;
  // Advances the saved level when this show's level counts as played.
  void CountLevel(bool bonusLevel);
  // Puts a claim's coins in the balance, once per show.
  void PayCoins(int32_t coins);
  float RealTime() const;
  // Ad callbacks arrive a second or more later; the canvas's life token tells
  // them whether the screen still stands.
  engine::Canvas* canvas = nullptr;
  bool rewardClaimed = false;
  int32_t paidCoins = 0;
  // What the started claim pays when its coin flight lands, and whether it has.
  int32_t pendingCoins = 0;
  bool coinsPaid = false;
  bool continued = false;
};

}  // namespace game
