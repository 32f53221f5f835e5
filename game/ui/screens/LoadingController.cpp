/*
 * Runs the loading screen: a routine waits, starts the load and reports its progress, while Update
 * advances the operation by one tick a frame. The two meet only in the operation, which reports up
 * to kHeldProgress and then waits for the routine to allow activation. StepwiseSceneLoad is an
 * operation that spreads its work over ticks. Build creates the widgets and hands them to the
 * controller, and a separate component animates the label.
 */
#include "game/ui/screens/LoadingController.h"

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ui/screens/ScreenKit.h"

#include <cmath>

namespace game {

using namespace screens;

// ---- StepwiseSceneLoad ----

StepwiseSceneLoad::StepwiseSceneLoad(std::vector<std::function<void()>> steps, std::function<void()> activate)
    : steps(std::move(steps)), activate(std::move(activate)) {}

// With 4 steps and 2 of them run this gives 0.9 x 0.5 = 0.45. An empty step list reports the held
// value at once, which also keeps the division below away from zero.
float StepwiseSceneLoad::Progress() const {
  if (done) return 1.0f;
  // Exactly the held value once every step ran: the screen waits for it.
  if (next >= steps.size()) return kHeldProgress;
  // Both counts are cast because an integer division would give 0 until the last step.
  return kHeldProgress * (static_cast<float>(next) / static_cast<float>(steps.size()));
}

// A call either runs one step or tries to activate, never both. With 3 steps, calls 1 to 3 run
// them and call 4 is the earliest that can activate.
void StepwiseSceneLoad::Tick() {
  if (done) return;
  if (next < steps.size()) {
    // The counter moves on before the step runs, so StepsRun already includes the current step. An
    // empty function still uses up its tick.
    const size_t step = next++;
    if (steps[step]) steps[step]();
    return;
  }
  if (!activationAllowed) return;
  if (activate) activate();
  // Set only after activate has returned, so IsDone stays false while the scene is being
  // activated.
  done = true;
}

// ---- LoadingController ----

std::string LoadingController::PercentText(float progress) {
  // Scaled in float, so a progress like 0.125 or 0.555 lands on its half.
  const float scaled = progress * 100.0f;
  // Rounding is done by hand on the fraction. For 0.375 the scaled value is 37.5: whole is 37,
  // which is odd, so the half goes up to 38%. For 0.625 it is 62.5, and the even 62 stays.
  float whole = std::floor(scaled);
  const float rest = scaled - whole;
  if (rest > 0.5f || (rest == 0.5f && std::fmod(whole, 2.0f) != 0.0f)) whole += 1.0f;
  return std::to_string(static_cast<int>(whole)) + "%";
}

void LoadingController::ShowProgress(float progress) {
  if (loadingSlider != nullptr) loadingSlider->SetValue(progress);
  if (loadingPercentTxt != nullptr) loadingPercentTxt->text = PercentText(progress);
}

void LoadingController::Start() {
  // The engine has no pointer hiding or screen-sleep control: the window
  // keeps the desktop awake while it is open and the pointer is the player's
  // finger, so only the frame rate is set here.
  GetWorld().GetTime().targetFrameRate = 60;
  if (loadingSlider != nullptr) loadingSlider->GetNode().SetActive(false);
  StartRoutine(LoadScene());
}

// LoadScene only watches the operation; this is what moves it. Without the tick, a stepwise load
// would stay at 0 and the routine would wait forever.
void LoadingController::Update() {
  if (operation != nullptr && !operation->IsDone()) operation->Tick();
}

// A missing startLoad or a null operation is logged and ends the routine, so IsLoaded stays false
// and the loading screen remains.
engine::Routine LoadingController::LoadScene() {
  co_await engine::WaitSeconds{delayLoadingScene};
  co_await engine::NextFrame{};
  if (loadingSlider != nullptr) loadingSlider->GetNode().SetActive(true);
  if (!startLoad) {
    GetWorld().GetLog().Error("LoadingController: nothing can load \"{}\"", playSceneName);
    co_return;
  }
  operation = startLoad(playSceneName);
  if (operation == nullptr) {
    GetWorld().GetLog().Error("LoadingController: \"{}\" could not be loaded", playSceneName);
    co_return;
  }
  while (!operation->IsDone()) {
    // Held progress counts as full for the player. A two-step load seen at its halfway point shows
    // 45%, and reaching 0.9 shows 100%.
    if (operation->Progress() >= SceneLoadOperation::kHeldProgress) {
      ShowProgress(1.0f);
      co_await engine::WaitSeconds{kActivationDelay};
      // Allowing activation does not activate anything by itself: a later tick does that, so the
      // routine keeps waiting for IsDone.
      operation->AllowActivation();
      while (!operation->IsDone()) co_await engine::NextFrame{};
      break;
    }
    ShowProgress(operation->Progress());
    co_await engine::NextFrame{};
  }
}

// startLoad is not set here. It has to be in place before LoadScene gets past its delay, or the
// load ends with an error.
void LoadingController::Build(engine::Node& root) {
  engine::World& world = root.GetWorld();
  root.AddComponent<engine::Canvas>().sortingOrder = 100;
  LoadingController& controller = root.AddComponent<LoadingController>();

  AddBackdrop(world, root, "Background", {0.08f, 0.1f, 0.22f, 1.0f});
  AddPanel(world, root, "Band", {0.5f, 0.5f}, {0.0f, 420.0f}, {1080.0f, 320.0f}, kCardBody);
  AddLabel(world, root, "Title", "MARCH FIRE", {0.5f, 0.5f}, {0.0f, 420.0f}, {1000.0f, 220.0f}, 150.0f, kGold);

  engine::Text& label = AddLabel(world, root, "LoadingLabel", LoadingAnimation::kFrames[0], {0.5f, 0.0f},
                                 {0.0f, 470.0f}, {640.0f, 110.0f}, 72.0f, kInk);
  // Left-aligned, so the word stays put while the dots grow.
  label.alignment = engine::TextAnchor::MiddleLeft;
  LoadingAnimation& animation = label.GetNode().AddComponent<LoadingAnimation>();
  animation.text = &label;

  // The bar: a rim, a dark track and a filled image that the slider drives.
  AddPanel(world, root, "BarRim", {0.5f, 0.0f}, {0.0f, 330.0f}, {860.0f, 86.0f}, kCardRim);
  engine::Image& track = AddPanel(world, root, "Bar", {0.5f, 0.0f}, {0.0f, 330.0f}, {844.0f, 70.0f},
                                  {0.05f, 0.06f, 0.14f, 1.0f});
  // The fill is a child of the track with the same size, so a fill amount of 1 covers the track
  // exactly.
  engine::Image& fill = AddPanel(world, track.GetNode(), "Fill", {0.5f, 0.5f}, {0.0f, 0.0f}, {844.0f, 70.0f}, kGold);
  fill.type = engine::ImageType::Filled;
  fill.fillMethod = engine::FillMethod::Horizontal;
  fill.fillAmount = 0.0f;
  engine::Slider& slider = track.GetNode().AddComponent<engine::Slider>();
  slider.fillRect = fill.GetNode().GetComponent<engine::RectTransform>();
  slider.interactable = false;  // a progress bar, not a control
  controller.loadingSlider = &slider;

  controller.loadingPercentTxt =
      &AddLabel(world, root, "Percent", "0%", {0.5f, 0.0f}, {0.0f, 220.0f}, {400.0f, 100.0f}, 64.0f, kInk);
}

// ---- LoadingAnimation ----

void LoadingAnimation::Start() {
  countTime = FrameTime;
  index = 0;
  if (text != nullptr) text->text = kFrames[0];
}

// The countdown restarts from FrameTime and drops any overshoot, so a long frame still advances
// the label by one step only. With 0.15 second frames and a FrameTime of 0.2, the label changes on
// the second frame, after 0.3 seconds.
void LoadingAnimation::Update() {
  countTime -= GetWorld().GetTime().deltaTime;
  if (countTime >= 0.0f) return;
  countTime = FrameTime;
  index = (index + 1) % static_cast<int>(kFrames.size());
  if (text != nullptr) text->text = kFrames[static_cast<size_t>(index)];
}

}  // namespace game
