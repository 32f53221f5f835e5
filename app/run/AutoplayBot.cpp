#include "app/run/AutoplayBot.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/core/QB_GameConstants.h"
#include "game/core/QB_Manager.h"
#include "game/level/QB_LevelController.h"
#include "game/ui/QB_GUIManager.h"
#include "game/ui/screens/UIBonusLevel.h"
#include "game/ui/screens/UIDialog.h"
#include "game/ui/screens/UIEndGame.h"
#include "game/ui/screens/UIMainMenu.h"
#include "game/ui/screens/UIProgressionComplete.h"
#include "game/ui/screens/UIRating.h"
#include "game/units/QB_GateController.h"
#include "game/units/QB_GroupMovingController.h"
#include "game/units/QB_GunItem.h"
#include "game/units/enemies/QB_BarrelTrap.h"
#include "game/units/enemies/QB_EnemyBossSoloController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace app {

using DUroreduvi::GUI::GUI_UIEndGameHandler;
using DUroreduvi::GUI::GUI_UIMainMenuHandler;
using DUroreduvi::GUI::QB_GUIManager;

namespace {

// How far ahead (world units) the bot looks for gates and pick-ups.
constexpr float kLookAhead = 28.0f;
// A drag moves the anchor by scaleXFactor x the screen fraction; the bot drags
// at most this many pixels a frame, like a quick thumb.
constexpr float kMaxDragPixels = 40.0f;

// The crowd after passing through a gate half.
// Worked in 64 bits and clamped: a gate of +2147483647 must compare, not wrap.
int CrowdAfter(int crowd, bool sameColor, game::ItemType type, int number) {
  const int64_t c = crowd;
  const int64_t n = number;
  int64_t after = c - n;
  if (sameColor) {
    after = type == game::ItemType::Mul ? c * n : c + n;
  } else if (type == game::ItemType::Mul) {
    after = n <= 0 ? c : c - c / n;
  }
  return static_cast<int>(std::clamp<int64_t>(after, INT32_MIN, INT32_MAX));
}

bool ShownAndActive(QB_GUIManager* gui, int id) { return gui != nullptr && gui->IsShowed(id); }

}  // namespace

void AutoplayBot::Update() {
  engine::World& world = GetWorld();
  game::QB_Manager* manager = game::QB_Manager::Instance(world);
  if (manager == nullptr) return;
  const std::string& state = manager->CurrentState();
  if (state == game::QB_GameConstants::PLAYING) {
    OnRun(*manager);
    return;
  }
  ReleaseDrag();
  // A popup over the menu or the end screen is answered first, as a person would.
  if (OnPopup()) return;
  if (state == game::QB_GameConstants::MAINMENU) {
    OnMenu();
  } else if (state == game::QB_GameConstants::ENDING) {
    OnEndScreen();
  }
}

void AutoplayBot::OnMenu() {
  engine::World& world = GetWorld();
  QB_GUIManager* gui = QB_GUIManager::Instance(world);
  if (!ShownAndActive(gui, GUI_UIMainMenuHandler)) return;
  auto* menu = gui->GetGUI<game::UIMainMenu>(GUI_UIMainMenuHandler);
  if (menu != nullptr) PressButton(menu->tapToPlay);
}

void AutoplayBot::OnEndScreen() {
  engine::World& world = GetWorld();
  QB_GUIManager* gui = QB_GUIManager::Instance(world);
  if (!ShownAndActive(gui, GUI_UIEndGameHandler)) return;
  auto* screen = gui->GetGUI<game::UIEndGame>(GUI_UIEndGameHandler);
  if (screen == nullptr) return;
  if (screen->resultPanel != nullptr && screen->resultPanel->IsActiveInHierarchy()) {
    PressButton(screen->continueButton);
  } else if (screen->claimRewardPanel != nullptr && screen->claimRewardPanel->IsActiveInHierarchy()) {
    PressButton(screen->BtnOnClaimRewards);
  }
}

bool AutoplayBot::OnPopup() {
  QB_GUIManager* gui = QB_GUIManager::Instance(GetWorld());
  if (gui == nullptr) return false;
  // The notice: OK.
  if (ShownAndActive(gui, DUroreduvi::GUI::GUI_UIDialogHandler)) {
    if (auto* dialog = gui->GetGUI<game::UIDialog>(DUroreduvi::GUI::GUI_UIDialogHandler)) PressButton(dialog->okBtn);
    return true;
  }
  // A filled weapon bar: the bot watches no ads, so it declines once the
  // button has grown in.
  if (ShownAndActive(gui, DUroreduvi::GUI::GUI_UIProgressionCompleteHandler)) {
    if (auto* offer = gui->GetGUI<game::UIProgressionComplete>(DUroreduvi::GUI::GUI_UIProgressionCompleteHandler)) {
      PressButton(offer->noThanksBtn);
    }
    return true;
  }
  if (ShownAndActive(gui, DUroreduvi::GUI::GUI_UIRatingHandler)) {
    if (auto* rating = gui->GetGUI<game::UIRating>(DUroreduvi::GUI::GUI_UIRatingHandler)) PressButton(rating->closeButton);
    return true;
  }
  if (ShownAndActive(gui, DUroreduvi::GUI::GUI_UIBonusLevelHandler)) {
    if (auto* offer = gui->GetGUI<game::UIBonusLevel>(DUroreduvi::GUI::GUI_UIBonusLevelHandler)) PressButton(offer->skipButton);
    return true;
  }
  return false;
}

bool AutoplayBot::PressButton(const engine::Button* button) {
  engine::World& world = GetWorld();
  engine::Input& input = world.GetInput();
  const double now = world.GetTime().realtimeSinceStartup;
  if (press == Press::Down) {
    input.InjectPointerUp(pressAt);
    press = Press::None;
    waitUntil = now + readSeconds;
    return true;
  }
  if (button == nullptr || !button->interactable || !button->GetNode().IsActiveInHierarchy()) return false;
  if (waitUntil < 0.0) waitUntil = now + readSeconds;
  if (now < waitUntil) return false;
  const std::optional<glm::vec2> free = FreePointOn(*button);
  if (!free) return false;
  pressAt = *free;
  input.InjectPointerDown(pressAt);
  press = Press::Down;
  waitUntil = -1.0;
  return false;
}

std::optional<glm::vec2> AutoplayBot::FreePointOn(const engine::Button& button) {
  const auto* rect = button.GetNode().GetComponent<engine::RectTransform>();
  if (rect == nullptr) return std::nullopt;
  const auto corners = rect->GetScreenCorners();
  const glm::vec2 low = glm::min(corners[0], corners[2]);
  const glm::vec2 high = glm::max(corners[0], corners[2]);
  if (high.x - low.x < 1.0f || high.y - low.y < 1.0f) return std::nullopt;  // shrunk away
  // The centre first, then a grid over the button: a person taps where the
  // button shows, not where another widget covers it.
  engine::UiSystem& ui = engine::UiSystem::Of(GetWorld());
  const auto reaches = [&](glm::vec2 pixel) {
    const engine::UiHit hit = ui.Raycast(pixel);
    for (const engine::Node* node = hit ? &hit.graphic->GetNode() : nullptr; node != nullptr; node = node->GetParent()) {
      if (node == &button.GetNode()) return true;
    }
    return false;
  };
  const glm::vec2 centre = 0.5f * (low + high);
  if (reaches(centre)) return centre;
  constexpr int kColumns = 5;
  constexpr int kRows = 9;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const glm::vec2 at = glm::mix(low, high, glm::vec2((static_cast<float>(column) + 0.5f) / kColumns,
                                                         (static_cast<float>(row) + 0.5f) / kRows));
      if (reaches(at)) return at;
    }
  }
  return std::nullopt;
}

void AutoplayBot::ReleaseDrag() {
  if (!dragging) return;
  GetWorld().GetInput().InjectPointerUp(pointer);
  dragging = false;
}

void AutoplayBot::OnRun(game::QB_Manager& manager) {
  game::QB_GroupMovingController* mover = manager.GroupMovingController();
  if (mover == nullptr || mover->CenterOfFormation() == nullptr) return;
  engine::Input& input = GetWorld().GetInput();
  const float width = static_cast<float>(std::max(1, input.ScreenWidth()));
  const float height = static_cast<float>(std::max(1, input.ScreenHeight()));
  if (!dragging) {
    // Put the thumb down low in the middle of the screen, away from the HUD.
    pointer = {0.5f * width, 0.8f * height};
    input.InjectPointerDown(pointer);
    dragging = true;
    return;
  }
  const float currentX = mover->CenterOfFormation()->GetLocalPosition().x;
  const float targetX = std::clamp(ChooseTargetX(manager, currentX), mover->limitLeft, mover->limitRight);
  // Anchor x falls by scaleXFactor x (dx / width), so the drag that closes
  // the gap is -(target - current) x width / scaleXFactor.
  const float factor = mover->scaleXFactor != 0.0f ? mover->scaleXFactor : 8.0f;
  float dx = -(targetX - currentX) * width / factor;
  dx = std::clamp(dx, -kMaxDragPixels, kMaxDragPixels);
  if (std::abs(dx) < 0.5f) return;
  // Keep the thumb on the screen: lift and put it down again at the centre.
  if (pointer.x + dx < 0.0f || pointer.x + dx > width) {
    input.InjectPointerUp(pointer);
    dragging = false;
    return;
  }
  pointer.x += dx;
  input.InjectPointerMove(pointer);
}

float AutoplayBot::ChooseTargetX(game::QB_Manager& manager, float currentX) const {
  const game::QB_LevelController* map = manager.CurrentMap();
  const engine::Node& runner = manager.GroupMovingController()->GetNode();
  // Distances ahead are measured in the runner's frame; sideways targets in
  // the frame the anchor's x lives in (the mover may turn that frame round).
  const engine::Node* anchor = manager.GroupMovingController()->CenterOfFormation();
  const engine::Node& lane = anchor->GetParent() != nullptr ? *anchor->GetParent() : runner;
  if (map == nullptr) return currentX;
  const int crowd = manager.CountCurrentChars();
  const int ownColor = manager.CurrentTeamColor().ID;
  // A bonus level runs backwards (the runner faces its start): ahead is its -z.
  const float forward = manager.GroupMovingController()->isLevelBonus ? -1.0f : 1.0f;

  // The next live gate ahead decides; its better half wins, the nearer one on a tie.
  const game::QB_GateController* bestGate = nullptr;
  float bestAhead = kLookAhead;
  for (const game::QB_GateController* gate : map->allGates) {
    if (gate == nullptr || !gate->isActive || !gate->GetNode().IsActiveInHierarchy()) continue;
    const float ahead = forward * runner.InverseTransformPoint(gate->GetNode().GetPosition()).z;
    if (ahead < -0.5f || ahead > bestAhead) continue;
    bestAhead = ahead;
    bestGate = gate;
  }
  if (bestGate != nullptr && bestGate->colLeft != nullptr && bestGate->colRight != nullptr) {
    const int afterLeft = CrowdAfter(crowd, bestGate->leftColor.ID == ownColor, bestGate->typeLeft, bestGate->numberLeft);
    const int afterRight =
        CrowdAfter(crowd, bestGate->rightColor.ID == ownColor, bestGate->typeRight, bestGate->numberRight);
    const float leftX = lane.InverseTransformPoint(bestGate->colLeft->GetPosition()).x;
    const float rightX = lane.InverseTransformPoint(bestGate->colRight->GetPosition()).x;
    if (afterLeft != afterRight) return afterLeft > afterRight ? leftX : rightX;
    return std::abs(leftX - currentX) <= std::abs(rightX - currentX) ? leftX : rightX;
  }

  // No gate near: pick up the nearest gun ahead, else break the nearest
  // barrel ahead (each pays coins), else line up behind the boss so every
  // soldier's shots reach it, else run down the middle.
  float nearest = kLookAhead;
  float target = 0.0f;
  bool found = false;
  for (const game::QB_GunItem* gun : map->allGuns) {
    if (gun == nullptr || !gun->GetNode().IsActiveInHierarchy()) continue;
    const float ahead = forward * runner.InverseTransformPoint(gun->GetNode().GetPosition()).z;
    if (ahead < 0.0f || ahead > nearest) continue;
    nearest = ahead;
    target = lane.InverseTransformPoint(gun->GetNode().GetPosition()).x;
    found = true;
  }
  if (found) return target;
  for (const game::QB_CharacterController* enemy : manager.listEnemy) {
    const bool barrel = dynamic_cast<const game::QB_BarrelTrap*>(enemy) != nullptr;
    const bool boss = !barrel && dynamic_cast<const game::QB_EnemyBossSoloController*>(enemy) != nullptr;
    if ((!barrel && !boss) || enemy->IsDead()) continue;
    const float ahead = forward * runner.InverseTransformPoint(enemy->GetNode().GetPosition()).z;
    // The boss is followed however far it stands; barrels only near.
    if (ahead < 0.0f || (barrel && ahead > nearest)) continue;
    if (barrel) nearest = ahead;
    target = lane.InverseTransformPoint(enemy->GetNode().GetPosition()).x;
    if (boss) return target;
  }
  return target;
}

}  // namespace app
