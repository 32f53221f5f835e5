/*
 * Offers the bonus level with two ways out: a rewarded video or a skip. The video path leaves this
 * object at once and finishes later in a callback that finds the screen again through the GUI
 * manager. The skip path does its work directly: it moves the level on, starts the game and then
 * hides the offer. Build lays out the card and connects both buttons to these paths.
 */
#include "game/ui/screens/UIBonusLevel.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/QB_Manager.h"
#include "game/level/QB_LevelManager.h"
#include "game/ui/QB_GUIManager.h"
#include "game/ui/screens/RewardedGuard.h"
#include "game/ui/screens/ScreenKit.h"

namespace game {

using namespace screens;
namespace GUI = DUroreduvi::GUI;

// When no video is available the guard opens its notice and the offer stays up, so the player can
// still skip. The callback holds a reference to the world, which must outlive it.
void UIBonusLevel::PlayBonusLevel() {
  engine::World& world = GetWorld();
  // The reward may come after this screen was hidden or rebuilt, so it goes
  // through the manager rather than this object.
  ShowRewardedOrNotice(world, [&world] {
    // A reward that comes after the offer has gone opens nothing over the game.
    if (auto* gui = GUI::QB_GUIManager::Instance(world); gui != nullptr && gui->IsShowed(GUI::GUI_UIBonusLevelHandler)) {
      gui->HideGUI(GUI::GUI_UIBonusLevelHandler);
      gui->ShowGUI(GUI::GUI_UIMainMenuHandler);
    }
  });
}

// The level moves on before StartGame is called. A missing level manager is logged, but the game
// is still started and the offer hidden, so the player does not get stuck here.
void UIBonusLevel::SkipBonusLevel() {
  engine::World& world = GetWorld();
  if (QB_LevelManager* levels = QB_LevelManager::Instance(world)) {
    levels->BarrelReset();
    levels->NextLevel();
  } else {
    world.GetLog().Error("UIBonusLevel: no level manager; the bonus level cannot be skipped");
  }
  if (QB_Manager* manager = QB_Manager::Instance(world)) manager->StartGame();
  Hide({});
}

void UIBonusLevel::Build(engine::Node& root) {
  engine::World& world = root.GetWorld();
  root.AddComponent<engine::Canvas>().sortingOrder = 30;
  UIBonusLevel& screen = root.AddComponent<UIBonusLevel>();

  AddBackdrop(world, root, "Shade", kShade);
  engine::Node& card = AddCard(world, root, "Card", {0.0f, 60.0f}, {900.0f, 1000.0f}, 200.0f).GetNode();
  AddLabel(world, card, "Title", "BONUS LEVEL", {0.5f, 1.0f}, {0.0f, -100.0f}, {800.0f, 160.0f}, 100.0f, kGold);

  // A pile of coins: the prize of the bonus road.
  const glm::vec2 coins[] = {{-110.0f, 170.0f}, {0.0f, 200.0f}, {110.0f, 170.0f}, {-55.0f, 110.0f}, {55.0f, 110.0f}};
  // Three coins above and two below, set in the gaps. The rims are 118 wide at a spacing of 110,
  // so neighbours overlap by 8 units and read as a pile.
  for (glm::vec2 at : coins) {
    AddPanel(world, card, "CoinRim", {0.5f, 0.5f}, at, {118.0f, 118.0f}, {0.78f, 0.58f, 0.08f, 1.0f});
    AddPanel(world, card, "Coin", {0.5f, 0.5f}, at, {96.0f, 96.0f}, kGold);
  }
  AddLabel(world, card, "Pitch", "Smash the barrels\nand keep every coin!", {0.5f, 0.5f}, {0.0f, -40.0f},
           {820.0f, 200.0f}, 60.0f, kInk);

  engine::Button& play =
      AddButton(world, card, "Play", "PLAY", {0.5f, 0.0f}, {0.0f, 190.0f}, {560.0f, 170.0f}, kGreen, 84.0f);
  AddAdBadge(world, play.GetNode());
  // The listener refers to the screen component directly, which relies on the button, a node in
  // the same tree, not outliving it.
  play.onClick.AddListener([&screen] { screen.PlayBonusLevel(); });
  screen.playButton = &play;

  // Placed on the root and not on the card, whose bottom edge is at 60 - 500 = -440. The button's
  // top is at -600 + 60 = -540, so it sits 100 units below the card. Its face is fully
  // transparent.
  engine::Button& skip = AddButton(world, root, "Skip", "No, thanks", {0.5f, 0.5f}, {0.0f, -600.0f},
                                   {480.0f, 120.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, 60.0f);
  skip.onClick.AddListener([&screen] { screen.SkipBonusLevel(); });
  screen.skipButton = &skip;
}

}  // namespace game
