#pragma once

#include "engine/core/Component.h"
#include "engine/routines/Routine.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Node;
class Slider;
class Text;
}  // namespace engine

namespace game {

// A scene being brought up behind the loading screen. Its progress climbs to
// kHeldProgress and waits there until activation is allowed; it reads 1 once
// the scene is up.
class SceneLoadOperation {
 public:
  static constexpr float kHeldProgress = 0.9f;

  virtual ~SceneLoadOperation() = default;
  virtual float Progress() const = 0;
  virtual bool IsDone() const = 0;
  virtual void AllowActivation() = 0;
  // One frame's share of the work; the loading screen calls it once a frame
  // (operations that advance on their own leave it empty).
  virtual void Tick() {}
};

// Brings a scene up one build step per frame: progress is the share of steps
// run, scaled to 0..0.9; once every step ran and activation is allowed, the
// next frame runs `activate` and the operation is done.
class StepwiseSceneLoad : public SceneLoadOperation {
 public:
  explicit StepwiseSceneLoad(std::vector<std::function<void()>> steps, std::function<void()> activate = {});

  float Progress() const override;
  bool IsDone() const override { return done; }
  void AllowActivation() override { activationAllowed = true; }
  void Tick() override;

  size_t StepsRun() const { return next; }

 private:
  std::vector<std::function<void()>> steps;
  std::function<void()> activate;
  size_t next = 0;
  bool activationAllowed = false;
  bool done = false;
};

// The loading screen's driver: after a short delay it starts loading the game
// scene through `startLoad`, shows the progress on the slider and as a
// percentage, and lets the scene activate a moment after the bar is full.
class LoadingController : public engine::Component {
 public:
  using LoadStarter = std::function<std::unique_ptr<SceneLoadOperation>(const std::string& sceneName)>;

  // ---- authored ----
  engine::Slider* loadingSlider = nullptr;  // hidden until loading starts
  engine::Text* loadingPercentTxt = nullptr;
  std::string playSceneName = "GameScene";
  float delayLoadingScene = 0.5f;  // seconds
  // Starts loading a scene by name; the app sets it.
  LoadStarter startLoad;

  // Game seconds between the bar showing full and the scene activating.
  static constexpr float kActivationDelay = 0.1f;

  // p x 100 rounded to the nearest whole number, halves to the even one, and "%".
  static std::string PercentText(float progress);
  void ShowProgress(float progress);
  // The running load, null before it starts.
  SceneLoadOperation* Operation() const { return operation.get(); }
  bool IsLoaded() const { return operation != nullptr && operation->IsDone(); }

  // The loading screen: a canvas with the title, the animated label, the
  // slider and the percentage, driven by a LoadingController on the root.
  static void Build(engine::Node& root);

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Routine LoadScene();

  std::unique_ptr<SceneLoadOperation> operation;
};

// The "Loading ..." label: one more dot every FrameTime seconds, back to none
// after three.
class LoadingAnimation : public engine::Component {
 public:
  static constexpr std::array<const char*, 4> kFrames = {"Loading ", "Loading .", "Loading ..", "Loading ..."};

  engine::Text* text = nullptr;
  float FrameTime = 0.2f;
  float countTime = 0.0f;
  int index = 0;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace game
