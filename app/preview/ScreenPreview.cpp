/*
 * Builds the complete game in a world and then opens one chosen screen in it, so the screen runs
 * on real services and data. A static table pairs each screen name with a function that brings it
 * up. BuildScreenPreview looks the name up, adds a component holding a copy of that function,
 * installs the game and adjusts the player's record. Nothing is shown by then: the component
 * counts its own updates and calls the function once, after the world has been running for a few
 * frames.
 */
#include "app/preview/ScreenPreview.h"

#include "app/run/GameRun.h"
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "game/content/GameScene.h"
#include "game/core/QB_Manager.h"
#include "game/data/GSystem.h"
#include "game/data/UserData.h"
#include "game/ui/QB_GUIManager.h"
#include "game/ui/screens/LoadingController.h"
#include "game/ui/screens/RewardedGuard.h"
#include "game/ui/screens/UIEndGame.h"

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <vector>
#include <utility>

namespace app {

namespace {

namespace GUI = DUroreduvi::GUI;

// How a screen is brought up: what to do once the game has settled on its menu.
struct ScreenStage {
  const char* name;
  std::function<void(engine::World&)> bringUp;
};

// Does nothing when the world has no GUI manager. The parameters are matched by position, so each
// caller must list them in the order its screen reads them.
void Show(engine::World& world, int id, GUI::GUIParams parameter = {}) {
  if (auto* gui = GUI::QB_GUIManager::Instance(world)) gui->ShowGUI(id, std::move(parameter));
}

void ShowEndScreen(engine::World& world, bool win) {
  // The stager fires while the main menu is up, so the menu is hidden first or it would stay open
  // along with the end screen.
  if (auto* gui = GUI::QB_GUIManager::Instance(world)) gui->HideGUI(GUI::GUI_UIMainMenuHandler);
  Show(world, GUI::GUI_UIEndGameHandler, GUI::GUIParams{std::function<void()>(), win, 120.0f});
}

// The first weapon the progression board offers.
const game::GunConfig* FirstProgressionWeapon(engine::World& world) {
  // Iterates by reference because the address of the record is returned; a copy would be gone once
  // the loop ends. The result points into the world's own tables.
  for (const game::GunConfig& config : game::GameTables::Of(world).tables.gunConfigs.records) {
    if (config.unlockType == game::UnlockType::Progression) return &config;
  }
  return nullptr;
}

// Built on first use and kept for the whole process, so pointers to its entries stay valid. The
// functions take the world as an argument and capture nothing, which lets one table serve any
// world.
const std::vector<ScreenStage>& Stages() {
  static const std::vector<ScreenStage> stages = {
      {"UIMainMenu", [](engine::World&) {}},
      {"UIGameplay",
       [](engine::World& world) {
         if (auto* manager = game::QB_Manager::Instance(world)) manager->TapToPlay();
         if (auto* gui = GUI::QB_GUIManager::Instance(world)) gui->HideGUI(GUI::GUI_UIMainMenuHandler);
       }},
      {"UIEndGame", [](engine::World& world) { ShowEndScreen(world, true); }},
      {"UIEndGame:lose", [](engine::World& world) { ShowEndScreen(world, false); }},
      {"UIEndGame:claim",
       [](engine::World& world) {
         ShowEndScreen(world, true);
         // The player pressed continue on the result panel.
         if (auto* gui = GUI::QB_GUIManager::Instance(world)) {
           // OnContinue is called directly, without a pointer press, and needs the end screen
           // opened just above.
           if (auto* screen = gui->GetGUI<game::UIEndGame>(GUI::GUI_UIEndGameHandler)) screen->OnContinue();
         }
       }},
      {"UISetting",
       [](engine::World& world) {
         Show(world, GUI::GUI_UISettingHandler, GUI::GUIParams{false, std::function<void()>()});
       }},
      {"UIDialog", [](engine::World& world) { game::ShowNotice(world, game::kNoAdsMessage); }},
      {"UIInventory",
       [](engine::World& world) {
         // One weapon earned and equipped, one ready to unlock by an ad.
         if (game::GSystem* system = game::GSystem::Instance(world); system != nullptr && system->userData) {
           game::UserData& record = *system->userData;
           record.unlockedItem = {"G01"};
           // G06 is listed here but not in unlockedItem, which sets it apart from G01, present in
           // both.
           record.doneProgressionItem = {"G01", "G06"};
           record.currentGunID = "G01";
         }
         // Comes after the record is filled in, so the screen opens on these weapons.
         Show(world, GUI::GUI_UIInventoryHandler);
       }},
      {"UIProgressionComplete",
       [](engine::World& world) {
         Show(world, GUI::GUI_UIProgressionCompleteHandler, GUI::GUIParams{FirstProgressionWeapon(world)});
       }},
      {"UIRating", [](engine::World& world) { Show(world, GUI::GUI_UIRatingHandler); }},
      {"UIBonusLevel", [](engine::World& world) { Show(world, GUI::GUI_UIBonusLevelHandler); }},
      {"UIGenericOverlay", [](engine::World& world) { Show(world, GUI::GUI_UIGenericOverlayHandler); }},
      {"LoadingScreen",
       [](engine::World& world) {
         // A slow load of empty steps, caught about a third of the way.
         engine::Node& loading = world.Instantiate(engine::Prefab("LoadingScreen", &game::LoadingController::Build));
         auto* controller = loading.GetComponent<game::LoadingController>();
         controller->delayLoadingScene = 0.0f;
         // Ignores the requested scene name and hands back 60 steps that do nothing, so no real
         // scene is loaded behind the screen.
         controller->startLoad = [](const std::string&) {
           return std::make_unique<game::StepwiseSceneLoad>(std::vector<std::function<void()>>(60, [] {}));
         };
       }},
  };
  return stages;
}

// Waits for the game to reach its menu, then brings the screen up once.
class ScreenStager : public engine::Component {
 public:
  std::function<void(engine::World&)> bringUp;
  int levelsFinished = 0;  // the run's counter; nothing here finishes a level

 protected:
  void Update() override {
    if (done) return;
    // The count is raised before the test: updates 1 to 7 return here and the 8th goes on.
    if (++frames < kSettleFrames) return;
    // Set before the call, so the screen is never brought up a second time, even if the function
    // is entered again or fails.
    done = true;
    if (bringUp) bringUp(GetWorld());
  }

 private:
  static constexpr int kSettleFrames = 8;
  int frames = 0;
  bool done = false;
};

}  // namespace

std::vector<std::string> PreviewScreenNames() {
  std::vector<std::string> names;
  for (const ScreenStage& stage : Stages()) names.emplace_back(stage.name);
  return names;
}

bool BuildScreenPreview(engine::World& world, const std::string& screen, GameServices& services, std::string& error) {
  const ScreenStage* found = nullptr;
  for (const ScreenStage& stage : Stages()) {
    // The whole name must match, suffix and case included: "UIEndGame" and "UIEndGame:lose" are
    // separate entries.
    if (screen == stage.name) found = &stage;
  }
  if (found == nullptr) {
    error = fmt::format("no screen \"{}\"; the screens are: {}", screen, fmt::join(PreviewScreenNames(), ", "));
    return false;
  }
  // An unknown name has already returned, leaving the world untouched. The node is made before the
  // game is installed because InstallGame is given the counter stored in this component, which
  // outlasts this function.
  ScreenStager& stager = world.CreateNode("[ScreenPreview]").AddComponent<ScreenStager>();
  stager.bringUp = found->bringUp;
  ShippedGameOptions options;
  options.contentRoot = world.GetOptions().contentRoot;
  InstallGame(world, options, services, stager.levelsFinished);
  // A player some levels in, with coins to spend, so the menu shows its upgrades.
  if (game::GSystem* system = game::GSystem::Instance(world); system != nullptr && system->userData) {
    // Edited after InstallGame but before the stager's first update, so a stage that changes the
    // same record, such as UIInventory, has the last word.
    game::UserData& record = *system->userData;
    record.CanShowUpgradeUI = true;
    record.sessionData.CanShowUpgradeUI = true;
    record.Coins = 250;
  }
  return true;
}

}  // namespace app
