#include "game/ui/screens/UIMainMenu.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/QB_Manager.h"
#include "game/data/GSystem.h"
#include "game/ui/screens/ScreenKit.h"

namespace game {

using namespace screens;

namespace {

std::string ReplaceFirst(std::string text, const std::string& token, const std::string& value) {
  const size_t at = text.find(token);
  if (at != std::string::npos) text.replace(at, token.size(), value);
  return text;
}

}  // namespace

bool UIMainMenu::Show(const DUroreduvi::GUI::GUIParams& parameter) {
  engine::World& world = GetWorld();
  timeStartShowMainMenu = static_cast<float>(world.GetTime().realtimeSinceStartup);
  if (GSystem* system = GSystem::Instance(world); system != nullptr && system->userData != nullptr) {
    const UserData& record = *system->userData;
    if (txtLevel != nullptr) txtLevel->text = ReplaceFirst(levelText, "{0}", std::to_string(record.LevelAttempt.Attempt + 1));
    if (coinNumber != nullptr) coinNumber->text = std::to_string(record.Coins);
  }
  return GUIBase::Show(parameter);
}

void UIMainMenu::TapToPlay() {
  if (QB_Manager* manager = QB_Manager::Instance(GetWorld())) manager->TapToPlay();
  Hide({});
}

void UIMainMenu::Build(engine::Node& root) {
  engine::World& world = root.GetWorld();
  root.AddComponent<engine::Canvas>().sortingOrder = 10;
  UIMainMenu& menu = root.AddComponent<UIMainMenu>();

  // The tap area is the whole screen below the top bar, and invisible.
  engine::Image& area = AddBackdrop(world, root, "TapArea", {0.0f, 0.0f, 0.0f, 0.0f});
  engine::Button& tap = area.GetNode().AddComponent<engine::Button>();
  tap.onClick.AddListener([&menu] { menu.TapToPlay(); });
  menu.tapToPlay = &tap;

  AddPanel(world, root, "TopBar", {0.5f, 1.0f}, {0.0f, -95.0f}, {1080.0f, 190.0f}, kShade);
  menu.txtLevel = &AddLabel(world, root, "Level", "Level 1", {0.5f, 1.0f}, {-230.0f, -95.0f}, {560.0f, 150.0f}, 84.0f, kInk);
  AddPanel(world, root, "CoinIcon", {0.5f, 1.0f}, {250.0f, -95.0f}, {70.0f, 70.0f}, kGold);
  menu.coinNumber = &AddLabel(world, root, "Coins", "0", {0.5f, 1.0f}, {400.0f, -95.0f}, {220.0f, 150.0f}, 72.0f, kGold);

  AddLabel(world, root, "Title", "MARCH FIRE", {0.5f, 0.5f}, {0.0f, 560.0f}, {1000.0f, 200.0f}, 140.0f, kInk);
  AddPanel(world, root, "HintBand", {0.5f, 0.0f}, {0.0f, 330.0f}, {1080.0f, 170.0f}, kShade);
  AddLabel(world, root, "TapToPlay", "TAP TO PLAY", {0.5f, 0.0f}, {0.0f, 330.0f}, {1000.0f, 150.0f}, 96.0f, kInk);
}

}  // namespace game
