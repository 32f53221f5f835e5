/*
 * Shows a rating popup with a row of stars. A tap lights the stars up to the one pressed and
 * starts a timer that closes the popup; the last star also starts the ShowRating request on the
 * player record's system. The closing handle ties this together: empty means that no close is
 * pending, and it guards both the request and the timer. Show and the close button stop the timer
 * and clear the handle, so each visit starts afresh.
 */
#include "game/ui/screens/UIRating.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/GSystem.h"
#include "game/ui/screens/ScreenKit.h"
#include "game/ui/screens/WeaponIcons.h"

#include <string>

namespace game {

using namespace screens;
namespace GUI = DUroreduvi::GUI;

namespace {

// One painted star, tinted by the image's colour.
engine::Image& AddStarShape(engine::World& world, engine::Node& parent, const std::string& name, float size,
                            glm::vec4 color) {
  engine::Image& star = AddPanel(world, parent, name, {0.5f, 0.5f}, {0.0f, 0.0f}, {size, size}, color);
  star.sprite = StarIcon(world);
  star.preserveAspect = true;
  // The shape is one picture: taps go to the star's button.
  star.raycastTarget = false;
  return star;
}

}  // namespace

bool UIRating::Show(const GUI::GUIParams& parameter) {
  // A close still pending from an earlier show would otherwise hide the popup soon after it
  // reopens.
  StopRoutine(closing);
  closing = {};
  LightStars(-1);
  return GUIBase::Show(parameter);
}

// Lights every star up to and including lastLit and darkens the rest: 2 lights the first three, -1
// none.
void UIRating::LightStars(int lastLit) {
  for (int i = 0; i < static_cast<int>(activeStars.size()); ++i) {
    if (activeStars[i] != nullptr) activeStars[i]->GetNode().SetActive(i <= lastLit);
  }
}

// Pressing the fourth star and then the fifth during the delay asks for no review, because the
// first tap has already filled the closing handle.
void UIRating::OnStarPressed(int index) {
  if (index < 0 || index >= kStarCount) {
    GetWorld().GetLog().Error("UIRating: no star {}", index);
    return;
  }
  LightStars(index);
  // Once closing, a tap only relights the stars: five stars ask the store once.
  if (index == kStarCount - 1 && closing == engine::RoutineHandle{}) {
    // Runs on the player record's system, so closing the popup does not cut it short.
    if (GSystem* system = GSystem::Instance(GetWorld())) {
      system->StartRoutine(system->ShowRating(kStoreReviewDelay, {}));
    }
  }
  // One close per popup: a later tap does not push it back.
  if (closing == engine::RoutineHandle{}) closing = StartRoutine(CloseLater());
}

void UIRating::OnCloseBtn() {
  // Stopped before hiding, so the timer cannot hide the popup a second time.
  StopRoutine(closing);
  closing = {};
  Hide({});
}

engine::Routine UIRating::CloseLater() {
  co_await engine::WaitRealSeconds{kCloseDelay};
  // Cleared before Hide: a handle left from a finished routine would make the next tap believe
  // that a close is still pending.
  closing = {};
  Hide({});
}

void UIRating::Build(engine::Node& root) {
  engine::World& world = root.GetWorld();
  root.AddComponent<engine::Canvas>().sortingOrder = 40;
  UIRating& screen = root.AddComponent<UIRating>();

  AddBackdrop(world, root, "Shade", kShade);
  engine::Node& card = AddCard(world, root, "Card", {0.0f, 0.0f}, {900.0f, 700.0f}, 170.0f).GetNode();
  AddLabel(world, card, "Title", "RATE US", {0.5f, 1.0f}, {0.0f, -85.0f}, {600.0f, 140.0f}, 88.0f, kInk);
  engine::Button& close =
      AddButton(world, card, "Close", "X", {1.0f, 1.0f}, {-85.0f, -85.0f}, {110.0f, 110.0f}, kRed, 64.0f);
  close.onClick.AddListener([&screen] { screen.OnCloseBtn(); });
  screen.closeButton = &close;

  AddLabel(world, card, "Question", "Enjoying March Fire?", {0.5f, 0.5f}, {0.0f, 120.0f}, {800.0f, 100.0f}, 64.0f,
           kInk);
  const glm::vec4 dark{0.26f, 0.29f, 0.42f, 1.0f};
  for (int i = 0; i < kStarCount; ++i) {
    // Centred on the third star: the five sit at -320, -160, 0, 160 and 320, and slots 150 wide
    // leave gaps of 10.
    const float x = (static_cast<float>(i) - 2.0f) * 160.0f;
    engine::Image& slot = AddPanel(world, card, "Star" + std::to_string(i + 1), {0.5f, 0.5f}, {x, -50.0f},
                                   {150.0f, 150.0f}, {1.0f, 1.0f, 1.0f, 0.0f});
    // The slot's image is fully transparent but serves as the tap area, since both star pictures
    // ignore raycasts.
    engine::Button& button = slot.GetNode().AddComponent<engine::Button>();
    // The index is captured by value, because the loop variable is gone by the time of a tap.
    button.onClick.AddListener([&screen, i] { screen.OnStarPressed(i); });
    screen.starButtons[static_cast<size_t>(i)] = &button;
    AddStarShape(world, slot.GetNode(), "Dark", 136.0f, dark);
    // Same size and place as the dark star and added after it, so switching this node on covers
    // the dark one.
    engine::Image& lit = AddStarShape(world, slot.GetNode(), "Lit", 136.0f, kGold);
    lit.GetNode().SetActive(false);
    // Pushed in slot order, which makes the position in the list the index that LightStars
    // compares.
    screen.activeStars.push_back(&lit);
  }
  AddLabel(world, card, "Hint", "Tap a star to rate", {0.5f, 0.0f}, {0.0f, 90.0f}, {800.0f, 90.0f}, 52.0f, kMuted,
           false);
}

}  // namespace game
