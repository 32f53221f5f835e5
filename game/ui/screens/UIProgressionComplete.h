#pragma once

#include "game/ui/GUIBase.h"

namespace engine {
class Button;
class Image;
class Node;
class Text;
}  // namespace engine

namespace game {

struct GunConfig;

// The reward popup once a weapon's progression bar is full: watch a video to
// unlock and equip the weapon now, or decline (it stays ready to unlock in the
// inventory). The decline button appears only after a short delay.
class UIProgressionComplete : public DUroreduvi::GUI::GUIBase {
 public:
  static constexpr int kSortingOrder = 50;
  // Real-time seconds before the decline button starts to grow, and how long it grows.
  static constexpr float kNoThanksDelay = 1.0f;
  static constexpr float kNoThanksGrowTime = 1.0f;

  engine::Image* icon = nullptr;
  engine::Text* description = nullptr;
  engine::Text* nameTxt = nullptr;
  engine::Button* adsBtn = nullptr;
  engine::Button* noThanksBtn = nullptr;

  const GunConfig* gunConfig = nullptr;

  // parameter[0]: the offered weapon's row (const GunConfig*).
  bool Show(const DUroreduvi::GUI::GUIParams& parameter) override;
  void OnAdsBtn();
  void OnNoThanksBtn();

  static void Build(engine::Node& root);
};

}  // namespace game
