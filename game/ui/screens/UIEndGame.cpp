#include "game/ui/screens/UIEndGame.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/QB_Manager.h"
#include "game/data/GSystem.h"
#include "game/level/QB_LevelManager.h"
#include "game/services/ads/AdHelper.h"
#include "game/services/tracking/GameTrackingManager.h"
#include "game/services/tracking/ProductTracking.h"
#include "game/ui/screens/ScreenKit.h"

#include <fmt/format.h>

#include <any>
#include <cmath>

namespace game {

using namespace screens;

namespace {

template <class T>
T ParamOr(const DUroreduvi::GUI::GUIParams& parameter, size_t index, T fallback) {
  if (index >= parameter.size()) return fallback;
  if (const T* value = std::any_cast<T>(&parameter[index])) return *value;
  return fallback;
}

}  // namespace

bool UIEndGame::Show(const DUroreduvi::GUI::GUIParams& parameter) {
  if (parameter.size() > 1) {
    btnHomeCallBack = ParamOr<std::function<void()>>(parameter, 0, {});
    isWin = ParamOr<bool>(parameter, 1, false);
    totalRewardCoin = ParamOr<float>(parameter, 2, 0.0f);
  }
  claimed = false;
  timeStartShowUIEndGame = static_cast<float>(GetWorld().GetTime().realtimeSinceStartup);
  const std::string coins = std::to_string(static_cast<int>(std::floor(totalRewardCoin)));
  if (earnedCoinTxt != nullptr) earnedCoinTxt->text = "+" + coins;
  if (claimCoinTxt != nullptr) claimCoinTxt->text = "+" + coins;
  if (winBanner != nullptr) winBanner->SetActive(isWin);
  if (loseBanner != nullptr) loseBanner->SetActive(!isWin);
  if (resultPanel != nullptr) resultPanel->SetActive(true);
  if (claimRewardPanel != nullptr) claimRewardPanel->SetActive(false);
  if (BtnOnClaimRewards != nullptr) BtnOnClaimRewards->interactable = true;

  engine::World& world = GetWorld();
  ProductTracking* tracking = nullptr;
  if (GameTrackingManager* trackers = world.GetSingleton<GameTrackingManager>()) tracking = trackers->productTracking.get();
  const QB_Manager* manager = QB_Manager::Instance(world);
  const std::string playTime = manager != nullptr ? fmt::format("{}", manager->GetPlayTime()) : "0";
  if (tracking != nullptr) {
    if (isWin) {
      tracking->TrackRouletteShow(fmt::format("{}", totalRewardCoin), playTime);
    } else {
      const GSystem* system = GSystem::Instance(world);
      const int level = system != nullptr && system->userData != nullptr ? system->userData->LevelMap : 0;
      tracking->TrackGameFail(std::to_string(level), playTime);
    }
  }
  // The ad pacing decides whether one is really shown.
  if (Corvane::Utils::AdHelper* ads = Corvane::Utils::AdHelper::Instance(world)) ads->ShowInterstitial();
  return GUIBase::Show(parameter);
}

void UIEndGame::OnContinue() {
  engine::World& world = GetWorld();
  QB_Manager* manager = QB_Manager::Instance(world);
  const bool bonusLevel = manager != nullptr && manager->IsLevelBonus();
  QB_LevelManager* levels = QB_LevelManager::Instance(world);
  if (isWin) {
    if (resultPanel != nullptr) resultPanel->SetActive(false);
    if (claimRewardPanel != nullptr) claimRewardPanel->SetActive(true);
    if (!bonusLevel && levels != nullptr) levels->NextLevel();
  } else {
    Leave();
  }
  // A bonus level is never replayed, won or lost.
  if (bonusLevel && levels != nullptr) levels->NextLevel();
}

void UIEndGame::OnClaimRewards() {
  if (claimed) return;
  claimed = true;
  if (BtnOnClaimRewards != nullptr) BtnOnClaimRewards->interactable = false;
  // No save here: the balance reaches storage at the next save point.
  if (GSystem* system = GSystem::Instance(GetWorld()); system != nullptr && system->userData != nullptr) {
    system->userData->AddCoin(static_cast<int32_t>(std::floor(totalRewardCoin)));
  }
  if (GameTrackingManager* trackers = GetWorld().GetSingleton<GameTrackingManager>()) {
    trackers->productTracking->TrackCoinEarn("EndGame");
  }
  Leave();
}

void UIEndGame::Leave() {
  // The callback rebuilds the level and hides this screen; keep our own copy.
  std::function<void()> leave = btnHomeCallBack;
  if (leave) leave();
}

void UIEndGame::Build(engine::Node& root) {
  engine::World& world = root.GetWorld();
  root.AddComponent<engine::Canvas>().sortingOrder = 20;
  UIEndGame& screen = root.AddComponent<UIEndGame>();
  AddBackdrop(world, root, "Shade", kShade);

  engine::Node& result = engine::CreateUiNode(world, "resultPanel", &root);
  result.GetComponent<engine::RectTransform>()->Stretch();
  screen.resultPanel = &result;
  screen.winBanner = &AddPanel(world, result, "winBanner", {0.5f, 0.5f}, {0.0f, 420.0f}, {960.0f, 260.0f}, kGreen).GetNode();
  AddLabel(world, *screen.winBanner, "Text", "LEVEL COMPLETE!", {0.5f, 0.5f}, {0.0f, 0.0f}, {940.0f, 240.0f}, 110.0f, kInk);
  screen.loseBanner = &AddPanel(world, result, "loseBanner", {0.5f, 0.5f}, {0.0f, 420.0f}, {960.0f, 260.0f}, kRed).GetNode();
  AddLabel(world, *screen.loseBanner, "Text", "LEVEL FAILED", {0.5f, 0.5f}, {0.0f, 0.0f}, {940.0f, 240.0f}, 110.0f, kInk);
  AddPanel(world, result, "CoinIcon", {0.5f, 0.5f}, {-170.0f, 120.0f}, {110.0f, 110.0f}, kGold);
  screen.earnedCoinTxt = &AddLabel(world, result, "earnedCoinTxt", "+0", {0.5f, 0.5f}, {80.0f, 120.0f}, {400.0f, 160.0f}, 120.0f, kGold);
  screen.continueButton = &AddButton(world, result, "Continue", "CONTINUE", {0.5f, 0.5f}, {0.0f, -260.0f}, {640.0f, 170.0f}, kGreen);
  screen.continueButton->onClick.AddListener([&screen] { screen.OnContinue(); });

  engine::Node& claim = engine::CreateUiNode(world, "claimRewardPanel", &root);
  claim.GetComponent<engine::RectTransform>()->Stretch();
  screen.claimRewardPanel = &claim;
  AddLabel(world, claim, "Title", "REWARD", {0.5f, 0.5f}, {0.0f, 420.0f}, {900.0f, 200.0f}, 120.0f, kInk);
  AddPanel(world, claim, "CoinIcon", {0.5f, 0.5f}, {-170.0f, 120.0f}, {110.0f, 110.0f}, kGold);
  screen.claimCoinTxt = &AddLabel(world, claim, "claimCoinTxt", "+0", {0.5f, 0.5f}, {80.0f, 120.0f}, {400.0f, 160.0f}, 120.0f, kGold);
  screen.BtnOnClaimRewards = &AddButton(world, claim, "BtnOnClaimRewards", "CLAIM", {0.5f, 0.5f}, {0.0f, -260.0f}, {640.0f, 170.0f}, kGreen);
  screen.BtnOnClaimRewards->onClick.AddListener([&screen] { screen.OnClaimRewards(); });
  claim.SetActive(false);
}

}  // namespace game
