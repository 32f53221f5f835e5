#pragma once

#include "game/ui/GUIBase.h"

#include <functional>

namespace engine {
class Button;
class Node;
class Text;
}  // namespace engine

namespace game {

// The screen after every level: the result panel (win or lose banner and the
// coins earned), then on a win the claim panel. Continue advances the level
// (a won level once, a lost normal level never, a bonus level always); the
// normal claim credits the reward and leaves through the callback the level
// end gave.
class UIEndGame : public DUroreduvi::GUI::GUIBase {
 public:
  engine::Node* resultPanel = nullptr;
  engine::Node* claimRewardPanel = nullptr;
  engine::Node* winBanner = nullptr;
  engine::Node* loseBanner = nullptr;
  engine::Text* earnedCoinTxt = nullptr;
  engine::Text* claimCoinTxt = nullptr;
  engine::Button* continueButton = nullptr;
  engine::Button* BtnOnClaimRewards = nullptr;

  std::function<void()> btnHomeCallBack;
  bool isWin = false;
  float totalRewardCoin = 0.0f;
  float timeStartShowUIEndGame = 0.0f;

  // parameter: [0] the leave callback, [1] isWin (bool), [2] totalRewardCoin (float).
  bool Show(const DUroreduvi::GUI::GUIParams& parameter) override;
  // Continue on the result panel.
  void OnContinue();
  // The normal claim: the whole part of the reward onto the balance, then leave.
  void OnClaimRewards();

  static void Build(engine::Node& root);

 private:
  void Leave();
  bool claimed = false;
};

}  // namespace game
