/*
 * Turns game events into GUI calls: showing or hiding screens, feeding values to the gameplay HUD
 * and updating the crowd label. Route pairs a finder with an action and runs the finder anew for
 * every event, so no pointer to a manager or label is kept between events. ConnectScreenEvents
 * makes all the subscriptions, and the first of them doubles as the mark that the World is
 * connected.
 */
#include "game/ui/ScreenEvents.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "game/core/GameEvents.h"
#include "game/core/QB_Manager.h"
#include "game/ui/QB_GUIManager.h"
#include "game/ui/QB_NumberCharUI.h"
#include "game/ui/screens/UIGameplay.h"

#include <any>
#include <functional>

namespace game {

namespace {

namespace GUI = DUroreduvi::GUI;
using GUI::GUIParams;
using GUI::QB_GUIManager;

// Looks the listener up when the event happens, so the order the parts come
// up in does not matter and a part that is gone is simply not told.
template <class E, class Find, class Act>
void Route(engine::World& world, Find find, Act act) {
  // The subscription holds the World by reference and its own copies of find and act, so the World
  // must outlive it.
  GameEvents::Of(world).Subscribe<E>([&world, find, act](const E& event) {
    if (auto* listener = find(world)) act(*listener, event);
  });
}

QB_GUIManager* GuiOf(engine::World& world) { return QB_GUIManager::Instance(world); }

// The manager, its node or the component on that node may each be absent; any of these yields
// null, and Route then drops the event.
QB_NumberCharUI* CrowdLabelOf(engine::World& world) {
  QB_Manager* manager = QB_Manager::Instance(world);
  engine::Node* node = manager != nullptr ? manager->uiShowNumberChar : nullptr;
  return node != nullptr ? node->GetComponent<QB_NumberCharUI>() : nullptr;
}

}  // namespace

void ConnectScreenEvents(engine::World& world) {
  GameEvents& channels = GameEvents::Of(world);
  // A second scene build in the same World must not show every screen twice.
  if (channels.SubscriberCount<events::ShowMainMenu>() > 0) return;

  // The guard above counts listeners of this event, so without this route a second call would
  // subscribe all the others again.
  Route<events::ShowMainMenu>(world, GuiOf, [](QB_GUIManager& gui, const auto&) {
    gui.ShowGUI(GUI::GUI_UIMainMenuHandler);
  });
  Route<events::ShowGameplayScreen>(world, GuiOf, [](QB_GUIManager& gui, const auto& e) {
    // Parameters go by position as std::any, so the screen must read them in this order and cast
    // to the exact type of the event's field.
    gui.ShowGUI(GUI::GUI_UIGameplayHandler, GUIParams{e.onSetting});
  });
  Route<events::GameplayProgress>(world, GuiOf, [](QB_GUIManager& gui, const auto& e) {
    // GetGUI gives null until the screen object exists, so progress sent before then is dropped,
    // not queued.
    if (UIGameplay* hud = gui.GetGUI<UIGameplay>(GUI::GUI_UIGameplayHandler)) hud->UpdateProgress(e.percent);
  });
  Route<events::ShowSettingScreen>(world, GuiOf, [](QB_GUIManager& gui, const auto& e) {
    gui.ShowGUI(GUI::GUI_UISettingHandler, GUIParams{e.paused, e.onClose});
  });
  Route<events::HideSettingScreen>(world, GuiOf,
                                   [](QB_GUIManager& gui, const auto&) { gui.HideGUI(GUI::GUI_UISettingHandler); });
  Route<events::ShowEndScreen>(world, GuiOf, [](QB_GUIManager& gui, const auto& e) {
    gui.HideGUI(GUI::GUI_UIGameplayHandler);
    gui.ShowGUI(GUI::GUI_UIEndGameHandler, GUIParams{e.onHome, e.win, e.coins});
  });
  Route<events::BossHealthShown>(world, GuiOf, [](QB_GUIManager& gui, const auto& e) {
    if (UIGameplay* hud = gui.GetGUI<UIGameplay>(GUI::GUI_UIGameplayHandler)) hud->UpdateProgressHealth(e.percent);
  });
  Route<events::BossCountDownShown>(world, GuiOf, [](QB_GUIManager& gui, const auto& e) {
    if (UIGameplay* hud = gui.GetGUI<UIGameplay>(GUI::GUI_UIGameplayHandler)) hud->UpdateProgressCountDown(e.percent);
  });
  Route<events::HideEndScreen>(world, GuiOf,
                               [](QB_GUIManager& gui, const auto&) { gui.HideGUI(GUI::GUI_UIEndGameHandler); });

  Route<events::CrowdLabelShown>(world, CrowdLabelOf,
                                 [](QB_NumberCharUI& label, const auto& e) { label.EnableUI(e.visible); });
  // The one-argument SetData changes only the text; the colour and id from the last
  // CrowdColorChanged stay.
  Route<events::CrowdCountChanged>(world, CrowdLabelOf,
                                   [](QB_NumberCharUI& label, const auto& e) { label.SetData(e.count); });
  Route<events::CrowdColorChanged>(world, CrowdLabelOf, [](QB_NumberCharUI& label, const auto& e) {
    label.SetData(e.colorId, e.color, e.count);
  });
}

}  // namespace game
