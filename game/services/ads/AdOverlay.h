#pragma once

#include "engine/core/Component.h"

#include <string>

namespace engine {
class Node;
class Text;
class Button;
}  // namespace engine

namespace platform {
class AdMediationNetwork;
}

namespace Corvane::Utils {

// How the stand-in network's ads look in a window: a full-screen panel with
// a countdown and a close button while an ad plays, and a strip at the
// bottom (or top) while a banner shows. The buttons are the player's hands
// on the network: close ends the ad, a tap on the banner is a banner click.
class AdOverlay : public engine::Component {
 public:
  static constexpr int kSortingOrder = 30000;

  explicit AdOverlay(platform::AdMediationNetwork& adNetwork) : network(adNetwork) {}

  bool IsAdPanelShown() const;
  bool IsBannerShown() const;
  // "Reward in 4", "Ad ends in 4", or "" once the countdown has run out.
  std::string CountdownText() const;
  engine::Button* CloseButton() const { return closeButton; }
  engine::Button* BannerButton() const { return bannerButton; }

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  void Refresh();

  platform::AdMediationNetwork& network;
  engine::Node* panel = nullptr;
  engine::Node* banner = nullptr;
  engine::Text* titleText = nullptr;
  engine::Text* countdownText = nullptr;
  engine::Button* closeButton = nullptr;
  engine::Button* bannerButton = nullptr;
};

}  // namespace Corvane::Utils
