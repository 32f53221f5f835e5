#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/tween/Tweener.h"
#include "game/ui/GUIBase.h"

namespace engine {
class Button;
class Node;
class RectTransform;
class Text;
}  // namespace engine

namespace game {

class CoinButton;

// The screen while a level is played: the level label for its first five
// seconds, the distance bar, the coin counter on bonus levels, the boss's
// health and countdown bars on boss levels, and the settings button that
// pauses the game.
class UIGameplay : public DUroreduvi::GUI::GUIBase {
 public:
  // ---- widgets ----
  engine::Node* levelRoot = nullptr;
  engine::Text* txtLevel = nullptr;
  engine::RectTransform* progressMask = nullptr;
  float fullProgressWidth = 600.0f;
  engine::RectTransform* progressMaskHealth = nullptr;
  float fullProgressHealthWidth = 520.0f;
  engine::RectTransform* progressMaskCountDown = nullptr;
  float fullProgressCountdownWidth = 520.0f;
  // The coin counter's rectangle; it carries a game::CoinButton.
  engine::RectTransform* CoinButton = nullptr;
  engine::Button* btnSetting = nullptr;

  // ---- state ----
  std::function<void()> showSettingCallBack;
  std::string levelText = "Level {0}";

  // parameter: [0] the settings callback (std::function<void()>; empty or
  // anything else clears it). No parameter keeps the stored one.
  bool Show(const DUroreduvi::GUI::GUIParams& parameter) override;
  void UpdateUI();
  // Fill widths are full width x percent / 100, not clamped.
  void UpdateProgress(float percent);
  void UpdateProgressHealth(float percent);
  void UpdateProgressCountDown(float percent);
  // Where collected coins fly to.
  engine::RectTransform* GetRectCoinButton() const { return CoinButton; }
  // Bound to btnSetting.
  void ShowSetting();

  static constexpr float kLevelLabelSeconds = 5.0f;

  static void Build(engine::Node& root);

 protected:
  void OnDestroy() override;

 private:
  std::vector<engine::TweenId> labelHides;
};

}  // namespace game
