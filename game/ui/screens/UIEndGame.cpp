/*
 * Runs the screen shown after a level, from the win or loss banner to the reward claim and the way
 * out. Show resets the state of one visit and opens the result panel; continuing leaves at once
 * after a loss, but after a win it advances the weapon progress and opens the claim panel. There
 * the plain claim and the roulette claim exclude each other through rewardClaimed, and both put
 * their sum in pendingCoins, pay it when the coin flight ends, save and then leave. Three flags,
 * continued, rewardClaimed and coinsPaid, keep level and coins from counting twice, also when the
 * application quits midway. Build creates the widgets and binds the buttons once, while the
 * roulette and upgrade callbacks are set on every show.
 */
#include "game/ui/screens/UIEndGame.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "game/tables/GameTables.h"
#include "game/core/QB_Manager.h"
#include "game/data/GSystem.h"
#include "game/tables/ConfigManagerBase.h"
#include "game/tables/GunConfigCollection.h"
#include "game/level/QB_LevelManager.h"
#include "game/tables/UpgradeCollections.h"
#include "game/services/ads/AdHelper.h"
#include "game/services/tracking/GameTrackingManager.h"
#include "game/services/tracking/ProductTracking.h"
#include "game/ui/QB_GUIManager.h"
#include "game/ui/effects/EarnCoinEffect.h"
#include "game/ui/screens/CoinButton.h"
#include "game/ui/screens/EndGameRoulette.h"
#include "game/ui/screens/RewardedGuard.h"
#include "game/ui/screens/ScreenKit.h"
#include "game/ui/screens/UIUpgradeItem.h"
#include "game/ui/screens/WeaponIcons.h"

#include <fmt/format.h>

#include <any>
#include <cmath>
#include <optional>

namespace game {

using namespace screens;
namespace GUI = DUroreduvi::GUI;

namespace {

// What reached the balance, for the player's log and the tests that watch it.
void LogClaim(engine::World& world, int32_t paid, int32_t balance) {
  world.GetLog().Info("End screen: claimed {} coins, balance {} coins", paid, balance);
}

// The pointer form of any_cast yields null on a type mismatch instead of throwing. The stored type
// must match exactly: an int passed where a float is read gives the fallback, not a converted
// value.
template <class T>
T ParamOr(const GUI::GUIParams& parameter, size_t index, T fallback) {
  if (index >= parameter.size()) return fallback;
  if (const T* value = std::any_cast<T>(&parameter[index])) return *value;
  return fallback;
}

void SaveRecord(engine::World& world) {
  if (GSystem* system = GSystem::Instance(world)) system->SaveUserData();
}

std::string PlayTimeText(engine::World& world) {
  const QB_Manager* manager = QB_Manager::Instance(world);
  return fmt::format("{}", manager != nullptr ? manager->GetPlayTime() : 0.0f);
}

// Rounds down, so a fraction of a coin is neither shown nor paid: 52.7 gives 52.
int32_t WholePart(float value) { return static_cast<int32_t>(std::floor(value)); }

// The offer for the next level: coins when affordable, else the one ad of
// this visit, else nothing.
BuyType OfferFor(int32_t coins, int32_t price, int32_t adsLeft) {
  // Coins go first, so the ad is offered only to a player who is short. At a price of 100, 100
  // coins give Coin, 99 with an ad left give Ads, and 99 with none left give Unavailable.
  if (coins >= price) return BuyType::Coin;
  return adsLeft > 0 ? BuyType::Ads : BuyType::Unavailable;
}

// Relies on the child name that AddButton gives its label; a button without such a child is left
// alone.
void SetCaption(engine::Button* button, const std::string& text) {
  if (button == nullptr) return;
  if (engine::Node* caption = button->GetNode().Find("Caption")) {
    if (auto* label = caption->GetComponent<engine::Text>()) label->text = text;
  }
}

}  // namespace

float UIEndGame::RealTime() const { return static_cast<float>(GetWorld().GetTime().realtimeSinceStartup); }

// Expects [0] the leave callback, [1] whether the level was won and [2] the reward as a float. The
// widgets stay from one show to the next, so whatever an earlier visit changed has to be put back
// here.
bool UIEndGame::Show(const GUI::GUIParams& parameter) {
  engine::World& world = GetWorld();
  // With fewer than two parameters the callback, outcome and reward of the previous show stay in
  // force, while the claim state below is reset all the same.
  if (parameter.size() > 1) {
    btnHomeCallBack = ParamOr<std::function<void()>>(parameter, 0, {});
    isWin = ParamOr<bool>(parameter, 1, false);
    totalRewardCoin = ParamOr<float>(parameter, 2, 0.0f);
  }
  // These belong together: a flag left over from the last visit would block this one's continue,
  // claim or payment.
  rewardClaimed = false;
  paidCoins = 0;
  pendingCoins = 0;
  coinsPaid = false;
  continued = false;
  // The claim button's listener is bound once when the screen is built, so a
  // screen shown again never pays twice for one click.
  if (BtnOnClaimRewards != nullptr) BtnOnClaimRewards->interactable = true;
  // Assigned rather than added, so repeated shows replace the listener instead of stacking calls.
  if (roulette != nullptr) {
    roulette->onStopRolling = [this](float multiplier) { OnStopRoulette(multiplier); };
    roulette->onRouletteMultiplierChanged = [this](float multiplier) { OnRouletteMultiplierChanged(multiplier); };
  }
  if (adsButton != nullptr) adsButton->interactable = true;
  if (adsDisableImage != nullptr) adsDisableImage->SetActive(false);
  // One ad-paid upgrade per show, shared by the damage and the fire rate item.
  countToUseAdsBuy = 1;
  // The last coin notice of a bonus level carried its bonus coins: show the balance.
  if (UserData* record = Record(world); record != nullptr && coinCounter != nullptr) {
    coinCounter->OnCoinChanged(record->Coins);
  }
  if (earnedCoinTxt != nullptr) earnedCoinTxt->text = fmt::format("+{}", totalRewardCoin);
  // Shows the same rounded-down sum that OnClaimRewards pays: a reward of 52.5 reads "+52".
  SetCaption(BtnOnClaimRewards, fmt::format("NO THANKS, CLAIM +{}", WholePart(totalRewardCoin)));
  // Granted at most once per screen object; until then each show offers it.
  if (BtnIncreaseUnlockProgress != nullptr) BtnIncreaseUnlockProgress->GetNode().SetActive(!isCheckClick);

  if (resultPanel != nullptr) resultPanel->SetActive(true);
  if (claimRewardPanel != nullptr) claimRewardPanel->SetActive(false);
  timeStartShowUIEndGame = RealTime();
  ProductTracking* tracking = Tracking(world);
  if (isWin) {
    if (winBanner != nullptr) winBanner->SetActive(true);
    if (loseBanner != nullptr) loseBanner->SetActive(false);
    // Taken when the screen opens, not when the claim panel does, so the durations sent with the
    // roulette events include the time spent on the result panel.
    timeStartShowRoulette = RealTime();
    if (tracking != nullptr) tracking->TrackRouletteShow(fmt::format("{}", totalRewardCoin), PlayTimeText(world));
    // Only the needle goes back to 0 here; the swing begins when the claim panel activates the
    // roulette.
    if (roulette != nullptr) roulette->_Reset();
  } else {
    if (winBanner != nullptr) winBanner->SetActive(false);
    if (loseBanner != nullptr) loseBanner->SetActive(true);
    const UserData* record = Record(world);
    if (tracking != nullptr) {
      // The level number has not been advanced yet at this point, so the event names the level
      // that was just lost.
      tracking->TrackGameFail(std::to_string(record != nullptr ? record->LevelMap : 0), PlayTimeText(world));
    }
  }
  // The ad pacing decides whether one is really shown.
  if (Corvane::Utils::AdHelper* ads = Corvane::Utils::AdHelper::Instance(world)) ads->ShowInterstitial();

  for (UIUpgradeItem* item : {dmgUpgradeItem, speedUpgradeItem}) {
    if (item != nullptr) {
      item->onPurchasedUpgrade = [this](UpgradeType type, BuyType buyType) { OnUpgradePurchased(type, buyType); };
    }
  }
  // Has to come after countToUseAdsBuy is restored, because the offers are worked out from it.
  UpdateUpgradeUI();
  return GUIBase::Show(parameter);
}

void UIEndGame::OnContinue() {
  // One continue per show: a second press must not advance the level again.
  if (continued) return;
  continued = true;
  PlayButtonClick(GetWorld());
  engine::World& world = GetWorld();
  world.GetLog().Info("End screen: continue after a {}", isWin ? "win" : "loss");
  // Asked before leaving: leaving builds the next level.
  const bool bonusLevel = OnBonusLevel();
  // A win stays on the screen: the weapon board is filled in first, then the panels swap, and
  // Leave waits for a claim. A loss has nothing to claim and leaves straight away.
  if (isWin) {
    SetUpProgressionBoard();
    if (claimRewardPanel != nullptr) claimRewardPanel->SetActive(true);
    if (resultPanel != nullptr) resultPanel->SetActive(false);
  } else {
    Leave();
  }
  // On a win this runs well before Leave, so the level number has already moved on when the leave
  // callback is called.
  CountLevel(bonusLevel);
}

// Without a QB_Manager the level counts as an ordinary one.
bool UIEndGame::OnBonusLevel() const {
  const QB_Manager* manager = QB_Manager::Instance(GetWorld());
  return manager != nullptr && manager->IsLevelBonus();
}

// A won level counts, and a bonus level is never replayed, won or lost.
void UIEndGame::CountLevel(bool bonusLevel) {
  // Only a lost ordinary level stops here, which leaves the same level to be played again.
  if (!isWin && !bonusLevel) return;
  if (QB_LevelManager* levels = QB_LevelManager::Instance(GetWorld())) levels->NextLevel();
}

void UIEndGame::OnRouletteMultiplierChanged(float multiplier) {
  if (additionalCoinTxt != nullptr) {
    // The multiplier covers the whole reward, so only the part above 1 is added: 50 coins at x3
    // give 50 + 2 * 50 = 150.
    additionalCoinTxt->text =
        fmt::format("+{}", WholePart(totalRewardCoin + (multiplier - 1.0f) * totalRewardCoin));
  }
  if (multiplierTxt != nullptr) multiplierTxt->text = fmt::format("x{}", multiplier);
}

// Takes the plain reward without a video. The claim is locked in at once, but the coins reach the
// balance only when the flight calls `arrived`.
void UIEndGame::OnClaimRewards() {
  if (rewardClaimed) return;
  rewardClaimed = true;
  PlayButtonClick(GetWorld());
  // Neither claim can follow the other.
  if (BtnOnClaimRewards != nullptr) BtnOnClaimRewards->interactable = false;
  if (adsButton != nullptr) adsButton->interactable = false;
  // Kept in a member rather than in the lambda so that OnApplicationQuit can pay the same sum
  // while the coins are still in the air.
  pendingCoins = WholePart(totalRewardCoin);
  // The order matters: the coins must be in the record before it is saved, and Leave comes last
  // because its callback rebuilds the level and hides this screen.
  auto arrived = [this] {
    engine::World& world = GetWorld();
    // Saved at once, like the roulette's reward: the level number advanced
    // (and was saved) on continue, so a game closed before the next save
    // point would otherwise lose a finished level's coins for good.
    PayCoins(pendingCoins);
    if (ProductTracking* tracking = Tracking(world)) tracking->TrackCoinEarn("EndGame");
    SaveRecord(world);
    Leave();
  };
  // kFlightCoins is only the number of coins that fly; the sum paid is pendingCoins. Without the
  // effect the payment and the exit happen immediately.
  if (earnCoinEffect != nullptr) {
    earnCoinEffect->CreatCoins(kFlightCoins, arrived);
  } else {
    arrived();
  }
}

// Only asks for the video. The reward callback stops the roulette, whose onStopRolling listener is
// OnStopRoulette, and that is where the claim is made. rewardClaimed stays false until then, so if
// no video is available the player can still take the plain reward.
void UIEndGame::OnAdsBtn() {
  if (rewardClaimed) return;
  engine::World& world = GetWorld();
  PlayButtonClick(world);
  if (ProductTracking* tracking = Tracking(world)) {
    tracking->TrackRouletteClaim(fmt::format("{}", totalRewardCoin), PlayTimeText(world),
                                 fmt::format("{}", RealTime() - timeStartShowRoulette));
  }
  // The reward can arrive long after the press. The callback tests this reference first, before it
  // reads any member through `this`.
  engine::UiRef<engine::Canvas> alive(canvas);
  ShowRewardedOrNotice(world, [this, alive] {
    if (alive && roulette != nullptr) roulette->StopRolling();
  });
}

// Makes the multiplied claim with the value under the needle. It shares rewardClaimed with
// OnClaimRewards, so whichever comes first decides the payment.
void UIEndGame::OnStopRoulette(float multiplier) {
  // A second video reward, or one arriving after the normal claim, pays nothing.
  if (rewardClaimed) return;
  rewardClaimed = true;
  engine::World& world = GetWorld();
  if (adsButton != nullptr) adsButton->interactable = false;
  if (BtnOnClaimRewards != nullptr) BtnOnClaimRewards->interactable = false;
  // Only the extra on top of the plain reward, which is added back below: 50 coins at x3 give 100
  // here and 100 + 50 = 150 in pendingCoins. At x1 the extra is 0.
  const int32_t additional = WholePart((multiplier - 1.0f) * totalRewardCoin);
  if (ProductTracking* tracking = Tracking(world)) {
    tracking->TrackRouletteClaimSuccess(fmt::format("{}", totalRewardCoin + static_cast<float>(additional)),
                                        PlayTimeText(world), fmt::format("{}", RealTime() - timeStartShowRoulette));
  }
  // The veil marks the video offer as used until the next show takes it off.
  if (adsDisableImage != nullptr) adsDisableImage->SetActive(true);
  pendingCoins = additional + WholePart(totalRewardCoin);
  // Same order as in the plain claim: pay, save, and leave last.
  auto arrived = [this] {
    engine::World& world = GetWorld();
    PayCoins(pendingCoins);
    if (ProductTracking* tracking = Tracking(world)) tracking->TrackCoinEarn("EndGame");
    SaveRecord(world);
    Leave();
  };
  if (earnCoinEffect != nullptr) {
    earnCoinEffect->CreatCoins(kFlightCoins, arrived);
  } else {
    arrived();
  }
}

// Sells one extra step of weapon progress for a video. The step is made by calling
// SetUpProgressionBoard again, on top of the one that continuing after a win already made.
void UIEndGame::IncreaseUnlockProgress() {
  engine::World& world = GetWorld();
  PlayButtonClick(world);
  engine::UiRef<engine::Canvas> alive(canvas);
  ShowRewardedOrNotice(world, [this, alive] {
    // Tested when the reward arrives, not at the press, so a second reward from an earlier press
    // adds no further step.
    if (!alive || isCheckClick) return;
    SetUpProgressionBoard();
    if (BtnIncreaseUnlockProgress != nullptr) BtnIncreaseUnlockProgress->GetNode().SetActive(false);
    // Not reset by Show, which is why the button stays hidden on later visits.
    isCheckClick = true;
    // Paid for with a video: kept even if the game stops before the next save point.
    SaveRecord(GetWorld());
  });
}

// Offers each upgrade at the price of its next level. Called on every show and after each
// purchase, since a purchase can change the level, the coins or the remaining ad, and the ad is
// shared by both items.
void UIEndGame::UpdateUpgradeUI() {
  engine::World& world = GetWorld();
  const UserData* record = Record(world);
  auto* config = DUroreduvi::Config::ConfigManagerBase::Instance(world);
  if (record == nullptr) return;
  if (dmgUpgradeItem != nullptr) {
    const auto* table = config != nullptr ? config->GetConfig<UpgradeDamageCollection>() : nullptr;
    const int32_t level = record->LevelAddDamage;
    // The row looked up is the level being bought, one above the one owned. A missing table and a
    // missing row both come out empty, and the item then shows as maxed.
    const auto next = table != nullptr ? table->GetAddDamageDataByLevel(level + 1) : std::nullopt;
    if (!next) {
      dmgUpgradeItem->SetAsMaxed(level);
    } else {
      dmgUpgradeItem->SetUp(level, next->Price, OfferFor(record->Coins, next->Price, countToUseAdsBuy),
                            Placement::EndGame);
    }
  }
  if (speedUpgradeItem != nullptr) {
    const auto* table = config != nullptr ? config->GetConfig<UpgradeRateOfFireCollection>() : nullptr;
    const int32_t level = record->LevelRateOfFire;
    const auto next = table != nullptr ? table->GetRateOfFirePercentDataByLevel(level + 1) : std::nullopt;
    if (!next) {
      speedUpgradeItem->SetAsMaxed(level);
    } else {
      // Uses the same ad count as the damage item, so one ad-paid purchase removes the ad offer
      // from both.
      speedUpgradeItem->SetUp(level, next->Price, OfferFor(record->Coins, next->Price, countToUseAdsBuy),
                              Placement::EndGame);
    }
  }
}

// Raises the bought upgrade by one level, reports it, saves the record and refreshes both offers.
void UIEndGame::OnUpgradePurchased(UpgradeType upgradeType, BuyType buyType) {
  engine::World& world = GetWorld();
  UserData* record = Record(world);
  if (record == nullptr) return;
  // Stays empty for an upgrade type other than the two below: no event is sent then, but the ad
  // count, the save and the refresh still run.
  std::optional<int32_t> newLevel;
  if (upgradeType == UpgradeType::Damage) {
    record->UpdateLevelUpgradeDamage(record->LevelAddDamage + 1);
    // Read back from the record after the update, so the event reports the level actually stored.
    newLevel = record->LevelAddDamage;
  } else if (upgradeType == UpgradeType::RateOfFire) {
    record->UpdateLevelUpgradeRateOfFire(record->LevelRateOfFire + 1);
    newLevel = record->LevelRateOfFire;
  }
  if (newLevel) {
    if (ProductTracking* tracking = Tracking(world)) {
      tracking->TrackUpgradePopupClaimSuccess(ToString(upgradeType), std::to_string(*newLevel), ToString(buyType),
                                              ToString(Placement::EndGame),
                                              fmt::format("{}", RealTime() - timeStartShowUIEndGame));
    }
  }
  // From 1 to 0 on the first ad purchase; OfferFor then answers Unavailable wherever the coins
  // fall short.
  if (buyType == BuyType::Ads) --countToUseAdsBuy;
  SaveRecord(world);
  UpdateUpgradeUI();
}

// Does more than fill in the board: each call that finds a weapon also adds kProgressionStep to
// the record. Calling it just to refresh the display would give progress away. It runs once when a
// win is continued and once for the rewarded video.
void UIEndGame::SetUpProgressionBoard() {
  engine::World& world = GetWorld();
  UserData* record = Record(world);
  const GunConfig* row = nullptr;
  if (gunConfigs != nullptr && record != nullptr) {
    for (const GunConfig& config : gunConfigs->records) {
      // The first row with the player's index wins. If no row has it, the board is hidden and no
      // progress is added.
      if (config.progressionIndex == record->currentProgressionIndex) {
        row = &config;
        break;
      }
    }
  }
  if (row == nullptr) {
    // Every progression weapon is done.
    if (progressionBoard != nullptr) progressionBoard->SetActive(false);
    return;
  }
  if (progressionBoard != nullptr) progressionBoard->SetActive(true);
  if (progressionItemName != nullptr) progressionItemName->text = row->displayName;
  const engine::Sprite& icon = WeaponIcon(world, row->icon);
  if (progressionGreyIcon != nullptr) progressionGreyIcon->sprite = icon;
  // Copied before the record is raised, because the bar must start from the old value. With a step
  // of 0.2 and 0.4 stored, it fills from 0.4 to 0.6 within one second.
  const float percent = record->currentProgressionPercent;
  if (progressionIcon != nullptr) {
    progressionIcon->sprite = icon;
    progressionIcon->fillAmount = percent;
    engine::TweenFillAmount(world.GetTweens(), *progressionIcon, percent + kProgressionStep, 1.0f).SetUpdate(true);
  }
  record->currentProgressionPercent += kProgressionStep;
  if (progressionPercentText != nullptr) {
    // The text jumps to the new value while the bar is still filling. It is written before the
    // reset below, so a finished weapon reads 100% and not 0%.
    progressionPercentText->text = fmt::format("{}%", WholePart(record->currentProgressionPercent * 100.0f));
  }
  // Five steps of 0.2 in single precision land exactly on 1; a stored value
  // past it completes too rather than leaving the bar stuck.
  if (record->currentProgressionPercent >= 1.0f) {
    // Takes the video offer away for the rest of this show, since another step would already go to
    // the next weapon.
    if (BtnIncreaseUnlockProgress != nullptr) BtnIncreaseUnlockProgress->GetNode().SetActive(false);
    record->DoneProgression(row->ID);
    // The next call looks for the row with this new index. Progress restarts at 0, so anything
    // stored beyond 1 is not carried over.
    record->currentProgressionIndex += 1;
    record->currentProgressionPercent = 0.0f;
    SaveRecord(world);
    // The delayed call captures the world and the row but not `this`, so it does not depend on the
    // screen. The row points into the gun table, which has to stay in place until the popup opens.
    engine::World* worldPtr = &world;
    world.GetTweens().DelayedCall(
        kRewardPopupDelay,
        [worldPtr, row] {
          if (GUI::QB_GUIManager* gui = GUI::QB_GUIManager::Instance(*worldPtr)) {
            // The parameter is stored as a `const GunConfig*`, and the receiver has to read it
            // back as exactly that type.
            gui->ShowGUI(GUI::GUI_UIProgressionCompleteHandler, GUI::GUIParams{row});
          }
        },
        true);
  }
}

// The end screen adds coins to the record only through here. coinsPaid lets one payment through
// per show, so a coin flight that lands after the quit handler has paid adds nothing. Without a
// record the payment still counts as made, but paidCoins stays 0.
void UIEndGame::PayCoins(int32_t coins) {
  if (coinsPaid) return;
  coinsPaid = true;
  engine::World& world = GetWorld();
  if (UserData* record = Record(world)) {
    paidCoins = coins;
    record->AddCoin(paidCoins);
    LogClaim(world, paidCoins, record->Coins);
  }
}

// Closing the window on the end screen is a natural way out on a desktop.
// The level counts as continue would count it, and a won level pays its
// claim: the one under way (a roulette's multiplied reward in flight) or
// else the plain reward. Only a shown screen hears this (hidden screens
// are inactive).
void UIEndGame::OnApplicationQuit() {
  // If the player has already continued, the level was counted then and must not advance again.
  if (!continued) {
    continued = true;
    CountLevel(OnBonusLevel());
  }
  // With a reward of 50 and a x3 claim in flight this pays 150; with no claim made it pays 50. If
  // the coins have already landed, PayCoins returns without doing anything.
  if (isWin) PayCoins(rewardClaimed ? pendingCoins : WholePart(totalRewardCoin));
  // Runs after a loss as well.
  SaveRecord(GetWorld());
}

void UIEndGame::Leave() {
  // The callback rebuilds the level and hides this screen; keep our own copy.
  std::function<void()> leave = btnHomeCallBack;
  // Calling an empty std::function throws, so a show without a callback simply stays where it is.
  if (leave) leave();
}

// ---- layout ----

namespace {

constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec4 kAdPurple{0.45f, 0.3f, 0.9f, 1.0f};
constexpr glm::vec4 kQuietButton{0.3f, 0.34f, 0.48f, 1.0f};
constexpr glm::vec4 kVeil{0.3f, 0.32f, 0.38f, 0.88f};
constexpr glm::vec4 kCaption{0.75f, 0.8f, 0.95f, 1.0f};

// A square turned by 45 degrees makes a diamond, so a size of 100 spans about 141 from corner to
// corner. The shine is a child and turns with it.
engine::Image& AddCoinIcon(engine::World& world, engine::Node& parent, const std::string& name, glm::vec2 offset,
                           float size) {
  engine::Image& coin = AddPanel(world, parent, name, kCentre, offset, {size, size}, kGold);
  coin.GetNode().GetComponent<engine::RectTransform>()->rotation = 45.0f;
  AddPanel(world, coin.GetNode(), "Shine", kCentre, {0.0f, 0.0f}, {size * 0.5f, size * 0.5f},
           {1.0f, 0.93f, 0.55f, 1.0f});
  return coin;
}

// A small "AD" tag, as every rewarded-video button wears it.
void AddAdTag(engine::World& world, engine::Node& parent, glm::vec2 offset, glm::vec4 ink) {
  // Both callers pass the purple of the button underneath as `ink`, so the letters look cut out of
  // the white tag.
  engine::Image& tag = AddPanel(world, parent, "AdTag", kCentre, offset, {110.0f, 80.0f}, kInk);
  tag.raycastTarget = false;  // a press on the tag is a press on the button
  AddLabel(world, tag.GetNode(), "AdText", "AD", kCentre, {0.0f, 0.0f}, {110.0f, 80.0f}, 52.0f, ink);
}

// Builds the first page. The two banners occupy the same spot, and Show turns on the one that fits
// the outcome.
engine::Node& BuildResultPanel(engine::World& world, engine::Node& root, UIEndGame& screen) {
  engine::Node& result = engine::CreateUiNode(world, "resultPanel", &root);
  result.GetComponent<engine::RectTransform>()->Stretch();

  screen.winBanner = &AddPanel(world, result, "winBanner", kCentre, {0.0f, 520.0f}, {980.0f, 250.0f}, kGreen).GetNode();
  AddLabel(world, *screen.winBanner, "Text", "LEVEL COMPLETE!", kCentre, {0.0f, 0.0f}, {940.0f, 230.0f}, 92.0f, kInk);
  screen.loseBanner = &AddPanel(world, result, "loseBanner", kCentre, {0.0f, 520.0f}, {980.0f, 250.0f}, kRed).GetNode();
  AddLabel(world, *screen.loseBanner, "Text", "LEVEL FAILED", kCentre, {0.0f, 0.0f}, {940.0f, 230.0f}, 92.0f, kInk);

  engine::Image& card = AddCard(world, result, "CoinsCard", {0.0f, 80.0f}, {820.0f, 460.0f}, 120.0f);
  AddLabel(world, card.GetNode(), "Caption", "COINS EARNED", kCentre, {0.0f, 170.0f}, {780.0f, 110.0f}, 64.0f, kInk);
  AddCoinIcon(world, card.GetNode(), "CoinIcon", {-230.0f, -50.0f}, 110.0f);
  screen.earnedCoinTxt = &AddLabel(world, card.GetNode(), "earnedCoinTxt", "+0", kCentre, {90.0f, -50.0f},
                                   {460.0f, 180.0f}, 140.0f, kGold);

  screen.continueButton =
      &AddButton(world, result, "Continue", "CONTINUE", kCentre, {0.0f, -420.0f}, {660.0f, 180.0f}, kGreen, 84.0f);
  // Bound once per built screen. The lambda holds a reference to the UIEndGame component on the
  // root node, so it must not be called after that component is gone.
  screen.continueButton->onClick.AddListener([&screen] { screen.OnContinue(); });
  return result;
}

// Builds the weapon card that SetUpProgressionBoard fills in. The coloured icon lies exactly over
// a grey one of the same size, so the part not yet filled shows grey.
void BuildProgressionBoard(engine::World& world, engine::Node& claim, UIEndGame& screen) {
  engine::Image& board = AddCard(world, claim, "progressionBoard", {0.0f, -800.0f}, {1000.0f, 260.0f});
  engine::Node& node = board.GetNode();
  screen.progressionBoard = &node;

  AddPanel(world, node, "IconFrame", kCentre, {-375.0f, 0.0f}, {210.0f, 210.0f}, {0.07f, 0.09f, 0.2f, 1.0f});
  screen.progressionGreyIcon =
      &AddPanel(world, node, "progressionGreyIcon", kCentre, {-375.0f, 0.0f}, {190.0f, 190.0f}, {0.3f, 0.32f, 0.4f, 1.0f});
  screen.progressionGreyIcon->preserveAspect = true;
  screen.progressionIcon =
      &AddPanel(world, node, "progressionIcon", kCentre, {-375.0f, 0.0f}, {190.0f, 190.0f}, kInk);
  screen.progressionIcon->preserveAspect = true;
  // Filled from the bottom up, with fillAmount equal to the stored progress: at 0.4 the lower two
  // fifths are in colour.
  screen.progressionIcon->type = engine::ImageType::Filled;
  screen.progressionIcon->fillMethod = engine::FillMethod::Vertical;
  screen.progressionIcon->SetFillOrigin(engine::FillOrigin::Bottom);
  screen.progressionIcon->fillAmount = 0.0f;

  AddLabel(world, node, "Caption", "NEW WEAPON", kCentre, {-45.0f, 70.0f}, {400.0f, 70.0f}, 48.0f, kCaption);
  screen.progressionItemName =
      &AddLabel(world, node, "progressionItemName", "", kCentre, {-45.0f, 0.0f}, {400.0f, 80.0f}, 64.0f, kInk);
  screen.progressionPercentText =
      &AddLabel(world, node, "progressionPercentText", "0%", kCentre, {-45.0f, -75.0f}, {400.0f, 90.0f}, 80.0f, kGold);

  // The caption is left empty because the tag and the "+20%" label share the face of the button.
  screen.BtnIncreaseUnlockProgress = &AddButton(world, node, "BtnIncreaseUnlockProgress", "", kCentre,
                                                {330.0f, 0.0f}, {280.0f, 180.0f}, kAdPurple);
  AddAdTag(world, screen.BtnIncreaseUnlockProgress->GetNode(), {0.0f, 40.0f}, kAdPurple);
  AddLabel(world, screen.BtnIncreaseUnlockProgress->GetNode(), "Bonus", "+20%", kCentre, {0.0f, -42.0f},
           {260.0f, 90.0f}, 64.0f, kInk);
  screen.BtnIncreaseUnlockProgress->onClick.AddListener([&screen] { screen.IncreaseUnlockProgress(); });
}

engine::Node& BuildClaimPanel(engine::World& world, engine::Node& root, UIEndGame& screen) {
  engine::Node& claim = engine::CreateUiNode(world, "claimRewardPanel", &root);
  claim.GetComponent<engine::RectTransform>()->Stretch();
  // Built hidden: the roulette starts swinging when the panel opens.
  claim.SetActive(false);

  AddLabel(world, claim, "Title", "BONUS REWARD", {0.5f, 1.0f}, {-180.0f, -95.0f}, {660.0f, 110.0f}, 64.0f, kInk);
  screen.coinCounter = &CoinButton::Build(world, claim, "CoinCounter", {1.0f, 1.0f}, {-210.0f, -95.0f});

  screen.roulette = &EndGameRoulette::Build(world, claim, "roulette", {0.0f, 580.0f});

  // Build looks this row and its "CoinIcon" up by name to find where the coin flight starts, so
  // renaming either one moves the start to the panel itself.
  engine::Node& row = engine::CreateUiNode(world, "RewardRow", &claim);
  AddCoinIcon(world, row, "CoinIcon", {-200.0f, 0.0f}, 100.0f);
  screen.additionalCoinTxt =
      &AddLabel(world, row, "additionalCoinTxt", "+0", kCentre, {80.0f, 0.0f}, {420.0f, 140.0f}, 120.0f, kGold);
  row.GetComponent<engine::RectTransform>()->anchoredPosition = {0.0f, 285.0f};

  screen.adsButton = &AddButton(world, claim, "adsButton", "", kCentre, {0.0f, 140.0f}, {680.0f, 140.0f}, kAdPurple);
  engine::Node& ads = screen.adsButton->GetNode();
  AddAdTag(world, ads, {-250.0f, 0.0f}, kAdPurple);
  AddLabel(world, ads, "Claim", "CLAIM", kCentre, {-30.0f, 0.0f}, {320.0f, 140.0f}, 68.0f, kInk);
  screen.multiplierTxt = &AddLabel(world, ads, "multiplierTxt", "x1", kCentre, {205.0f, 0.0f}, {220.0f, 140.0f},
                                   84.0f, kGold);
  // Added after the tag and the labels and as large as the button, so it dims all of them. It
  // takes no pointer; what blocks a press is the button's own interactable flag.
  screen.adsDisableImage = &AddPanel(world, ads, "adsDisableImage", kCentre, {0.0f, 0.0f}, {680.0f, 140.0f}, kVeil).GetNode();
  screen.adsDisableImage->GetComponent<engine::Image>()->raycastTarget = false;
  screen.adsDisableImage->SetActive(false);
  screen.adsButton->onClick.AddListener([&screen] { screen.OnAdsBtn(); });

  // The +0 is a placeholder that Show replaces through SetCaption.
  screen.BtnOnClaimRewards = &AddButton(world, claim, "BtnOnClaimRewards", "NO THANKS, CLAIM +0", kCentre,
                                        {0.0f, 5.0f}, {780.0f, 90.0f}, kQuietButton, 48.0f);
  screen.BtnOnClaimRewards->onClick.AddListener([&screen] { screen.OnClaimRewards(); });

  screen.dmgUpgradeItem =
      &UIUpgradeItem::Build(world, claim, "dmgUpgradeItem", UpgradeType::Damage, kCentre, {-225.0f, -345.0f}, "DAMAGE");
  screen.speedUpgradeItem = &UIUpgradeItem::Build(world, claim, "speedUpgradeItem", UpgradeType::RateOfFire, kCentre,
                                                  {225.0f, -345.0f}, "FIRE RATE");

  BuildProgressionBoard(world, claim, screen);
  return claim;
}

void BuildCoinFlight(engine::World& world, engine::Node& root, UIEndGame& screen, engine::Node& start) {
  // Last under the root, so the coins fly over everything on the screen.
  engine::Node& layer = engine::CreateUiNode(world, "CoinFlight", &root);
  layer.GetComponent<engine::RectTransform>()->Stretch();
  EarnCoinEffect& effect = layer.AddComponent<EarnCoinEffect>();
  engine::Image& coin = AddPanel(world, layer, "diamondImage", kCentre, {0.0f, 0.0f}, {80.0f, 80.0f}, kGold);
  coin.raycastTarget = false;
  // The image handed to the effect starts inactive, so no loose coin sits in the middle of the
  // screen.
  coin.GetNode().SetActive(false);
  effect.tfParent = &layer;
  effect.goStart = &start;
  // Needs the claim panel to be built already, since that sets coinCounter. Without a counter the
  // start node also serves as the target.
  effect.goTarget = screen.coinCounter != nullptr ? &screen.coinCounter->GetNode() : &start;
  effect.diamondImage = &coin;
  screen.earnCoinEffect = &effect;
}

}  // namespace

// Assembles the screen under `root`. The shade goes in first to lie behind everything, then the
// two panels, and the coin flight last because it needs nodes from the claim panel.
void UIEndGame::Build(engine::Node& root) {
  engine::World& world = root.GetWorld();
  engine::Canvas& rootCanvas = root.AddComponent<engine::Canvas>();
  // Below UIDialog's order of 100, so a notice such as the one for a missing ad appears over this
  // screen.
  rootCanvas.sortingOrder = 20;
  UIEndGame& screen = root.AddComponent<UIEndGame>();
  screen.canvas = &rootCanvas;
  // Borrowed from the world's game tables, which must outlive the screen.
  screen.gunConfigs = &GameTables::Of(world).tables.gunConfigs;
  AddBackdrop(world, root, "Shade", kShade);

  screen.resultPanel = &BuildResultPanel(world, root, screen);
  screen.claimRewardPanel = &BuildClaimPanel(world, root, screen);
  engine::Node* row = screen.claimRewardPanel->Find("RewardRow");
  engine::Node* start = row != nullptr ? row->Find("CoinIcon") : nullptr;
  BuildCoinFlight(world, root, screen, start != nullptr ? *start : *screen.claimRewardPanel);
}

}  // namespace game
