/*
 * Keeps the in-level display: road progress, level label, coin counter, boss bars and the pause
 * button. Show stores the settings callback and lets UpdateUI choose which parts are visible for
 * the current kind of level. The progress methods turn a percentage into the width of a fill made
 * by Build. Timers that hide the level label are remembered in labelHides, so that OnDestroy can
 * cancel them before they reach a node that is gone.
 */
#include "game/ui/screens/UIGameplay.h"

#include <algorithm>
#include <any>

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/log/Logger.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/QB_Manager.h"
#include "game/data/GSystem.h"
#include "game/ui/screens/CoinButton.h"
#include "game/ui/screens/RewardedGuard.h"
#include "game/ui/screens/ScreenKit.h"

namespace game {

using namespace screens;
namespace GUI = DUroreduvi::GUI;

namespace {

constexpr glm::vec4 kBarBack{0.05f, 0.07f, 0.16f, 0.9f};
constexpr glm::vec4 kCountdown{1.0f, 0.62f, 0.12f, 1.0f};

// Changes the width alone and keeps the height. A bar that was never built is skipped.
void SetWidth(engine::RectTransform* fill, float width) {
  if (fill != nullptr) fill->SetSize({width, fill->GetSize().y});
}

// A bar: a rim, a dark track and a fill growing rightwards from the left end.
// Returns the fill, two levels below `group`.
engine::RectTransform& AddBar(engine::World& world, engine::Node& group, const std::string& name, glm::vec2 offset,
                              float fullWidth, float height, glm::vec4 fillColor) {
  const glm::vec2 centre{0.5f, 0.5f};
  // The rim is 24 larger than the track in each direction, which leaves a border of 12 on every
  // side. The fill's offset of 12 from the rim's left edge puts it exactly where the track begins.
  engine::Image& bar = AddPanel(world, group, name, centre, offset, {fullWidth + 24.0f, height + 24.0f}, kPanelRim);
  // None of the bar's parts takes the pointer, so presses pass through to whatever lies below.
  bar.raycastTarget = false;
  AddPanel(world, bar.GetNode(), "Track", centre, {0.0f, 0.0f}, {fullWidth, height}, kBarBack).raycastTarget = false;
  engine::Image& fill =
      AddPanel(world, bar.GetNode(), "Fill", {0.0f, 0.5f}, {12.0f, 0.0f}, {fullWidth, height}, fillColor);
  fill.raycastTarget = false;
  auto& rect = *fill.GetNode().GetComponent<engine::RectTransform>();
  // With the pivot on the left edge a change of width moves only the right end.
  rect.pivot = {0.0f, 0.5f};
  return rect;
}

}  // namespace

// An empty parameter list keeps the callback from an earlier show. A first parameter of any other
// type clears it, since the cast then gives null.
bool UIGameplay::Show(const GUI::GUIParams& parameter) {
  if (!parameter.empty()) {
    const auto* callback = std::any_cast<std::function<void()>>(&parameter.front());
    showSettingCallBack = callback != nullptr ? *callback : std::function<void()>();
  }
  UpdateUI();
  return GUIBase::Show(parameter);
}

void UIGameplay::UpdateUI() {
  engine::World& world = GetWorld();
  const GSystem* system = GSystem::Instance(world);
  if (levelRoot != nullptr) {
    levelRoot->SetActive(true);
    if (txtLevel != nullptr && system != nullptr && system->userData != nullptr) {
      // The stored attempt counts from zero, so 0 is shown as 1.
      txtLevel->text = ReplaceFirst(levelText, "{0}", std::to_string(system->userData->LevelAttempt.Attempt + 1));
    }
    engine::TweenManager& tweens = world.GetTweens();
    // Each show hides the label five real seconds after it, paused or not.
    std::erase_if(labelHides, [&tweens](engine::TweenId id) { return !tweens.IsActive(id); });
    // The timer holds the label node itself and does not check whether it still exists, which is
    // why each id is recorded for OnDestroy.
    engine::Node* root = levelRoot;
    labelHides.push_back(tweens.DelayedCall(
        kLevelLabelSeconds, [root] { root->SetActive(false); }, true));
  }

  const QB_Manager* manager = QB_Manager::Instance(world);
  const bool bonus = manager != nullptr && manager->IsLevelBonus();
  const bool boss = manager != nullptr && manager->IsLevelBoss();
  if (CoinButton != nullptr) CoinButton->GetNode().SetActive(bonus);
  // Climbs from the fill to the bar to the group, matching the nesting made by AddBar. Hiding the
  // group takes the caption along; another layer in AddBar would make this switch the wrong node.
  for (engine::RectTransform* fill : {progressMaskHealth, progressMaskCountDown}) {
    engine::Node* bar = fill != nullptr ? fill->GetNode().GetParent() : nullptr;
    engine::Node* group = bar != nullptr ? bar->GetParent() : nullptr;
    if (group != nullptr) group->SetActive(boss);
  }
}

// Takes 0 to 100, not 0 to 1: 25 gives a quarter of the full width. Nothing is clamped, so callers
// must stay in that range to keep the fill inside its track.
void UIGameplay::UpdateProgress(float percent) { SetWidth(progressMask, fullProgressWidth * percent / 100.0f); }

void UIGameplay::UpdateProgressHealth(float percent) {
  SetWidth(progressMaskHealth, fullProgressHealthWidth * percent / 100.0f);
}

void UIGameplay::UpdateProgressCountDown(float percent) {
  SetWidth(progressMaskCountDown, fullProgressCountdownWidth * percent / 100.0f);
}

void UIGameplay::ShowSetting() {
  engine::World& world = GetWorld();
  PlayButtonClick(world);
  if (showSettingCallBack) {
    // A copy: the callback shows this screen again and may replace the stored one.
    const std::function<void()> callback = showSettingCallBack;
    callback();
  } else {
    world.GetLog().Error("btnHomeCallBack null");
  }
  Hide({});
}

// Cancels the label timers still pending, since their callbacks would otherwise use a destroyed
// node.
void UIGameplay::OnDestroy() {
  engine::TweenManager& tweens = GetWorld().GetTweens();
  for (engine::TweenId id : labelHides) tweens.Kill(id);
  labelHides.clear();
}

void UIGameplay::Build(engine::Node& root) {
  engine::World& world = root.GetWorld();
  // Below the end screen, which uses 20, so that one covers this display when both are open.
  root.AddComponent<engine::Canvas>().sortingOrder = 10;
  UIGameplay& hud = root.AddComponent<UIGameplay>();
  const glm::vec2 top{0.5f, 1.0f};
  const glm::vec2 centre{0.5f, 0.5f};

  // Row one: the pause button left, the coin counter right.
  engine::Image& settingRim =
      AddPanel(world, root, "BtnSetting", {0.0f, 1.0f}, {110.0f, -110.0f}, {140.0f, 140.0f}, kPanelRim);
  engine::Button& setting = settingRim.GetNode().AddComponent<engine::Button>();
  // The face and the two strokes of the pause sign ignore the pointer, so a press on them reaches
  // the button on the rim.
  AddPanel(world, settingRim.GetNode(), "Face", centre, {0.0f, 0.0f}, {126.0f, 126.0f}, kPanelFace).raycastTarget = false;
  for (float x : {-18.0f, 18.0f}) {
    AddPanel(world, settingRim.GetNode(), "Bar", centre, {x, 0.0f}, {20.0f, 64.0f}, kInk).raycastTarget = false;
  }
  setting.onClick.AddListener([&hud] { hud.ShowSetting(); });
  hud.btnSetting = &setting;

  // The game:: prefix is needed because inside this class the plain name CoinButton means the
  // member, not the type.
  game::CoinButton& coins = game::CoinButton::Build(world, root, "CoinButton", {1.0f, 1.0f}, {-220.0f, -110.0f});
  hud.CoinButton = coins.GetNode().GetComponent<engine::RectTransform>();

  // Row two: how far along the road the crowd is.
  engine::Node& progress = engine::CreateUiNode(world, "ProgressGroup", &root);
  progress.GetComponent<engine::RectTransform>()->SetAnchors(top, top);
  progress.GetComponent<engine::RectTransform>()->anchoredPosition = {0.0f, -250.0f};
  hud.progressMask = &AddBar(world, progress, "ProgressBar", {0.0f, 0.0f}, hud.fullProgressWidth, 36.0f, kGreen);
  // AddBar makes the fill at full width, so the road progress has to be set to empty here.
  hud.UpdateProgress(0.0f);

  // Row three: the level label, gone after five seconds.
  engine::Node& levelRoot = engine::CreateUiNode(world, "LevelRoot", &root);
  auto& levelRect = *levelRoot.GetComponent<engine::RectTransform>();
  levelRect.SetAnchors(top, top);
  levelRect.anchoredPosition = {0.0f, -380.0f};
  levelRect.sizeDelta = {620.0f, 150.0f};
  AddPanel(world, levelRoot, "Band", centre, {0.0f, 0.0f}, {620.0f, 150.0f}, kShade).raycastTarget = false;
  hud.txtLevel = &AddLabel(world, levelRoot, "Level", "Level 1", centre, {0.0f, 0.0f}, {600.0f, 140.0f}, 96.0f, kInk);
  hud.levelRoot = &levelRoot;

  // Boss levels: health and time left, under the level label.
  const auto bossGroup = [&](const std::string& name, float y, const std::string& caption, glm::vec4 color,
                             float fullWidth) -> engine::RectTransform& {
    // The caption sits at the left of the group and the bar is shifted right by 90 to make room
    // for it.
    engine::Node& group = engine::CreateUiNode(world, name, &root);
    auto& rect = *group.GetComponent<engine::RectTransform>();
    rect.SetAnchors(top, top);
    rect.anchoredPosition = {0.0f, y};
    rect.sizeDelta = {1000.0f, 90.0f};
    AddLabel(world, group, "Caption", caption, centre, {-400.0f, 0.0f}, {180.0f, 90.0f}, 52.0f, color);
    return AddBar(world, group, "Bar", {90.0f, 0.0f}, fullWidth, 40.0f, color);
  };
  // Both boss bars are built full and visible; UpdateUI then hides their groups unless the level
  // is a boss level.
  hud.progressMaskHealth = &bossGroup("BossHealthGroup", -540.0f, "BOSS", kRed, hud.fullProgressHealthWidth);
  hud.progressMaskCountDown =
      &bossGroup("BossCountdownGroup", -640.0f, "TIME", kCountdown, hud.fullProgressCountdownWidth);
}

}  // namespace game
