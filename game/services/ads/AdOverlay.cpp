/*
 * Draws the ad network's current state as a canvas holding a full-screen panel and a banner strip.
 * Awake builds the widgets once, and after that LateUpdate polls the network each frame through
 * Refresh. The overlay keeps no ad state of its own: a tap is passed to the network, and the
 * screen changes only when a later Refresh reads the new state. Refresh uses the node pointers
 * unchecked, so Awake must have run first.
 */
#include "game/services/ads/AdOverlay.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "platform/ads/AdMediationNetwork.h"

#include <cmath>
#include <string>

namespace Corvane::Utils {

namespace {

// The text gets a child node stretched over its parent, so the parent's rectangle alone decides
// where the label sits. The reference is returned so that the caller can recolour the label or
// keep its address for later text changes.
engine::Text& AddLabel(engine::World& world, engine::Node& parent, const char* name, const std::string& text,
                       float size, engine::TextAnchor alignment) {
  engine::Node& node = engine::CreateUiNode(world, name, &parent);
  node.GetComponent<engine::RectTransform>()->Stretch();
  auto& label = node.AddComponent<engine::Text>();
  label.text = text;
  label.fontSize = size;
  label.fontStyle = engine::FontStyle::Bold;
  label.alignment = alignment;
  return label;
}

}  // namespace

void AdOverlay::Awake() {
  engine::World& world = GetWorld();
  engine::Canvas& canvas = engine::CreateCanvas(world, "AdOverlayCanvas", kSortingOrder, &GetNode());
  engine::Node& root = canvas.GetNode();

  // The full-screen ad: it swallows every tap that is not on its buttons.
  panel = &engine::CreateUiNode(world, "AdPanel", &root);
  panel->GetComponent<engine::RectTransform>()->Stretch();
  panel->AddComponent<engine::Image>().color = {0.05f, 0.05f, 0.08f, 0.96f};

  engine::Node& titleNode = engine::CreateUiNode(world, "Title", panel);
  auto& titleRect = *titleNode.GetComponent<engine::RectTransform>();
  // Title and countdown are bands given as fractions of the panel height, and the zero sizeDelta
  // adds nothing to them. On a panel 1000 units high the title spans 450 to 650 and the countdown
  // 350 to 450, directly beneath it.
  titleRect.SetAnchors({0.0f, 0.45f}, {1.0f, 0.65f});
  titleRect.sizeDelta = {0.0f, 0.0f};
  titleText = &AddLabel(world, titleNode, "TitleText", "ADVERTISEMENT", 96.0f, engine::TextAnchor::MiddleCenter);

  engine::Node& countNode = engine::CreateUiNode(world, "Countdown", panel);
  auto& countRect = *countNode.GetComponent<engine::RectTransform>();
  countRect.SetAnchors({0.0f, 0.35f}, {1.0f, 0.45f});
  countRect.sizeDelta = {0.0f, 0.0f};
  countdownText = &AddLabel(world, countNode, "CountdownText", "", 64.0f, engine::TextAnchor::MiddleCenter);
  countdownText->color = {1.0f, 0.85f, 0.2f, 1.0f};

  engine::Node& close = engine::CreateUiNode(world, "CloseButton", panel);
  auto& closeRect = *close.GetComponent<engine::RectTransform>();
  // Anchors and pivot all sit on the top right corner, so the offset is a plain margin: the
  // button's right edge is 40 units in from the side, and it covers 60 to 200 units below the top.
  closeRect.SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
  closeRect.pivot = {1.0f, 1.0f};
  closeRect.anchoredPosition = {-40.0f, -60.0f};
  closeRect.sizeDelta = {140.0f, 140.0f};
  close.AddComponent<engine::Image>().color = {0.85f, 0.2f, 0.2f, 1.0f};
  closeButton = &close.AddComponent<engine::Button>();
  closeButton->onClick.AddListener([this] { network.CloseAd(); });
  AddLabel(world, close, "CloseText", "X", 80.0f, engine::TextAnchor::MiddleCenter);

  banner = &engine::CreateUiNode(world, "Banner", &root);
  auto& bannerRect = *banner->GetComponent<engine::RectTransform>();
  bannerRect.SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
  bannerRect.pivot = {0.5f, 0.0f};
  bannerRect.sizeDelta = {0.0f, 150.0f};
  banner->AddComponent<engine::Image>().color = {0.95f, 0.95f, 0.92f, 1.0f};
  bannerButton = &banner->AddComponent<engine::Button>();
  bannerButton->onClick.AddListener([this] { network.ClickBanner(); });
  auto& bannerLabel = AddLabel(world, *banner, "BannerText", "BANNER AD", 56.0f, engine::TextAnchor::MiddleCenter);
  bannerLabel.color = {0.1f, 0.1f, 0.15f, 1.0f};

  // Brings both nodes in line with the network at once, instead of leaving them as created until
  // the first LateUpdate.
  Refresh();
}

// Before Awake the pointer is null, which reads as not shown.
bool AdOverlay::IsAdPanelShown() const { return panel != nullptr && panel->IsActiveSelf(); }

bool AdOverlay::IsBannerShown() const { return banner != nullptr && banner->IsActiveSelf(); }

std::string AdOverlay::CountdownText() const {
  const auto& showing = network.Showing();
  if (!showing) return "";
  // An ad with a watchTime of 5 shown at 10.0 has 3.8 seconds left at 11.2. Rounding up prints 4,
  // so the last second reads 1 and a 0 never appears.
  const double left = showing->watchTime - (network.Now() - showing->shownAt);
  if (showing->ended || left <= 0.0) return "";
  const int seconds = static_cast<int>(std::ceil(left));
  return (showing->unit == platform::AdUnit::RewardedVideo ? "Reward in " : "Ad ends in ") + std::to_string(seconds);
}

void AdOverlay::LateUpdate() { Refresh(); }

void AdOverlay::Refresh() {
  const auto& showing = network.Showing();
  // SetActive is called only on a change, not on every frame.
  if (panel->IsActiveSelf() != showing.has_value()) panel->SetActive(showing.has_value());
  if (showing) {
    titleText->text = showing->unit == platform::AdUnit::RewardedVideo ? "REWARDED VIDEO" : "ADVERTISEMENT";
    countdownText->text = CountdownText();
  }
  const auto placement = network.BannerPlacement();
  if (banner->IsActiveSelf() != placement.has_value()) banner->SetActive(placement.has_value());
  if (placement) {
    auto& rect = *banner->GetComponent<engine::RectTransform>();
    // One value drives both anchors and pivot: at 1 the strip hangs down from the top edge, at 0
    // it stands on the bottom edge. It is set on each refresh, so a placement that changes while
    // the banner shows is followed.
    const float y = *placement == platform::AdBannerPlacement::Top ? 1.0f : 0.0f;
    rect.SetAnchors({0.0f, y}, {1.0f, y});
    rect.pivot = {0.5f, y};
  }
}

}  // namespace Corvane::Utils
